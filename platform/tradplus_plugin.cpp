/*
 * Plays an ad plug-in from a script and records what it was asked. A load takes its fill setting
 * at once, but readiness and the load event follow from the main-thread queue; a show uses up the
 * ready ad and raises its event on a Java thread during the call. Script, call list and readiness
 * sit in one Shared block under one mutex, which is released before events are raised so that
 * handlers can call back in. The last part registers two Java classes that only check and record
 * their calls.
 */
#include "platform/tradplus_plugin.h"

#include <mutex>

#include "engine/dispatch.h"
#include "engine/java_bridge.h"
#include "engine/scene_dump.h"
#include "engine/seam.h"

namespace platform::tradplus {

using Slot = eng::Seam<TradplusPlugin, TradplusStandIn>;
std::shared_ptr<TradplusPlugin> GetTradplusPlugin() {
    return Slot::Get();
}
void SetTradplusPlugin(std::shared_ptr<TradplusPlugin> plugin) {
    Slot::Set(std::move(plugin));
}

namespace {
using Kind = TradplusStandIn::Kind;
}  // namespace

struct TradplusStandIn::Shared {
    mutable std::mutex m;
    std::vector<std::string> calls;
    bool initOk = true;
    // By unit, for all kinds alike; a unit without an entry fills.
    std::map<std::string, bool> fill;
    // A unit without an entry shows normally. Banner shows do not look here.
    std::map<std::string, bool> showFails;
    std::map<std::string, InfoMap> info;
    // The key includes the kind, so one unit id can be ready as a reward video and not as an
    // interstitial.
    std::map<std::pair<Kind, std::string>, bool> ready;
    std::map<std::string, RewardLoadSettings> rewardSettings;
    std::map<std::string, InterstitialLoadSettings> interstitialSettings;
    std::map<std::string, BannerLoadSettings> bannerSettings;

    void Call(std::string text) {
        std::lock_guard lock(m);
        calls.push_back(std::move(text));
    }
    // Uses find because [] would add an entry, which a const method cannot do.
    bool ShowFails(const std::string& u) const {
        std::lock_guard lock(m);
        auto it = showFails.find(u);
        return it != showFails.end() && it->second;
    }
    bool Ready(Kind k, const std::string& u) const {
        std::lock_guard lock(m);
        auto it = ready.find({k, u});
        return it != ready.end() && it->second;
    }
    // Takes the loaded ad of the unit for a show.
    bool Take(Kind k, const std::string& u) {
        // Test and clear happen under one lock, so two shows cannot both get the same ad. After
        // one load that filled, the first Take gives true and the next false until another load is
        // answered.
        std::lock_guard lock(m);
        auto it = ready.find({k, u});
        if (it == ready.end() || !it->second) return false;
        it->second = false;
        return true;
    }
};

TradplusStandIn::TradplusStandIn() : s_(std::make_shared<Shared>()) {}

void TradplusStandIn::SetCustomMap(const std::map<std::string, std::string>& map) {
    std::string text = "custom";
    // The map is walked in key order, whatever order the caller filled it in: b=2 and a=1 give
    // "custom a=1 b=2".
    for (auto& [k, v] : map) text += " " + k + "=" + v;
    s_->Call(text);
}

void TradplusStandIn::InitSdk(const std::string& appId) {
    s_->Call("init " + appId);
    bool ok;
    {
        std::lock_guard lock(s_->m);
        // Read at the call, so a later SetInitSucceeds does not change an answer already queued.
        ok = s_->initOk;
    }
    // The events live in this object; the queued answer must not outlive it.
    std::weak_ptr<Shared> alive = s_;
    // A raw pointer into this object, usable only after the check of alive in the lambda.
    Events* ev = &events_;
    eng::MainThreadDispatcher::RunAfter(0, [alive, ev, ok] {
        if (alive.expired()) return;
        eng::java::RunOnJavaThread([&] { ev->initFinish.Raise(ok); });
    });
}

// Common path of the three loads. Until the queue is drained, the Ready methods still give the
// state from before the load.
void TradplusStandIn::Load(Kind kind, const std::string& unit) {
    bool fills;
    {
        std::lock_guard lock(s_->m);
        auto it = s_->fill.find(unit);
        fills = it == s_->fill.end() || it->second;
    }
    std::weak_ptr<Shared> alive = s_;
    TradplusStandIn* self = this;
    eng::MainThreadDispatcher::RunAfter(0, [alive, self, kind, unit, fills] {
        auto s = alive.lock();
        if (!s) return;
        {
            std::lock_guard lock(s->m);
            // Written on a failed load too, so a load without fill takes away an ad that was ready
            // before. The lock ends here because AdInfoOf locks the same mutex.
            s->ready[{kind, unit}] = fills;
        }
        // Read when the answer is due, so a SetAdInfo made after the load call still counts,
        // unlike a late SetFill.
        InfoMap info = self->AdInfoOf(unit);
        InfoMap error = {{"code", -1}, {"msg", "no fill"}};
        eng::java::RunOnJavaThread([&] {
            Events& e = self->events_;
            switch (kind) {
                case Kind::Reward:
                    if (fills)
                        e.rewardLoaded.Raise(unit, info);
                    else
                        e.rewardLoadFailed.Raise(unit, error);
                    break;
                case Kind::Banner:
                    // A banner that does not fill raises nothing; BannerReady just stays false.
                    if (fills) e.bannerLoaded.Raise(unit, info);
                    break;
                // Interstitial loads raise no event either way, so the result is seen through
                // InterstitialReady.
                case Kind::Interstitial:
                    break;
            }
        });
    });
}

void TradplusStandIn::LoadRewardVideo(const std::string& unit, const RewardLoadSettings& settings) {
    s_->Call("load reward " + unit);
    {
        std::lock_guard lock(s_->m);
        // Keeps the latest settings of each unit for LastRewardSettings. The lock has to end
        // before Load, which takes it again.
        s_->rewardSettings[unit] = settings;
    }
    Load(Kind::Reward, unit);
}
bool TradplusStandIn::RewardVideoReady(const std::string& unit) {
    return s_->Ready(Kind::Reward, unit);
}
void TradplusStandIn::EntryRewardVideoScenario(const std::string& unit, const std::string& sceneId) {
    s_->Call("entry reward " + unit + " " + sceneId);
}
void TradplusStandIn::ShowRewardVideo(const std::string& unit, const std::string& sceneId) {
    s_->Call("show reward " + unit + " " + sceneId);
    // Take runs first, so a show scripted to fail still uses up the ad. Without a ready ad
    // ShowFails is not asked; both cases report code -2.
    bool shown = s_->Take(Kind::Reward, unit) && !s_->ShowFails(unit);
    InfoMap info = AdInfoOf(unit);
    eng::java::RunOnJavaThread([&] {
        if (shown)
            events_.rewardImpression.Raise(unit, info);
        else
            events_.rewardShowFailed.Raise(unit, info, InfoMap{{"code", -2}, {"msg", "not ready"}});
    });
}

void TradplusStandIn::LoadInterstitial(const std::string& unit, const InterstitialLoadSettings& settings) {
    s_->Call("load interstitial " + unit);
    {
        std::lock_guard lock(s_->m);
        s_->interstitialSettings[unit] = settings;
    }
    Load(Kind::Interstitial, unit);
}
bool TradplusStandIn::InterstitialReady(const std::string& unit) {
    return s_->Ready(Kind::Interstitial, unit);
}
void TradplusStandIn::EntryInterstitialScenario(const std::string& unit, const std::string& sceneId) {
    s_->Call("entry interstitial " + unit + " " + sceneId);
}
void TradplusStandIn::ShowInterstitial(const std::string& unit, const std::string& sceneId) {
    s_->Call("show interstitial " + unit + " " + sceneId);
    // Same order as for reward videos: a scripted failure also costs the loaded ad.
    bool shown = s_->Take(Kind::Interstitial, unit) && !s_->ShowFails(unit);
    InfoMap info = AdInfoOf(unit);
    eng::java::RunOnJavaThread([&] {
        if (shown)
            events_.interstitialImpression.Raise(unit, info);
        else
            events_.interstitialShowFailed.Raise(unit, info, InfoMap{{"code", -2}, {"msg", "not ready"}});
    });
}

void TradplusStandIn::LoadBanner(const std::string& unit, const std::string& sceneId,
                                 const BannerLoadSettings& settings) {
    s_->Call("load banner " + unit + " " + sceneId);
    {
        std::lock_guard lock(s_->m);
        s_->bannerSettings[unit] = settings;
    }
    Load(Kind::Banner, unit);
}
bool TradplusStandIn::BannerReady(const std::string& unit) {
    return s_->Ready(Kind::Banner, unit);
}
void TradplusStandIn::ShowBanner(const std::string& unit, const std::string& sceneId) {
    s_->Call("show banner " + unit + " " + sceneId);
    // Without a ready banner the call is recorded and nothing is raised. A successful show clears
    // readiness, so BannerReady is false while the banner is up.
    if (!s_->Take(Kind::Banner, unit)) return;
    InfoMap info = AdInfoOf(unit);
    eng::java::RunOnJavaThread([&] { events_.bannerImpression.Raise(unit, info); });
}
void TradplusStandIn::DestroyBanner(const std::string& unit) {
    s_->Call("destroy banner " + unit);
    std::lock_guard lock(s_->m);
    s_->ready[{Kind::Banner, unit}] = false;
}

void TradplusStandIn::SetInitSucceeds(bool ok) {
    std::lock_guard lock(s_->m);
    s_->initOk = ok;
}
void TradplusStandIn::SetFill(const std::string& unit, bool fill) {
    std::lock_guard lock(s_->m);
    s_->fill[unit] = fill;
}
void TradplusStandIn::SetShowFails(const std::string& unit, bool fails) {
    std::lock_guard lock(s_->m);
    s_->showFails[unit] = fails;
}
void TradplusStandIn::SetAdInfo(const std::string& unit, const InfoMap& info) {
    std::lock_guard lock(s_->m);
    s_->info[unit] = info;
}
// A scripted map replaces the default as a whole and is not merged with it: one that holds only
// "ecpmcny" reports no "adUnitId".
InfoMap TradplusStandIn::AdInfoOf(const std::string& unit) const {
    std::lock_guard lock(s_->m);
    auto it = s_->info.find(unit);
    if (it != s_->info.end()) return it->second;
    return InfoMap{
        {"ecpmcny", "1.5"}, {"adUnitId", unit}, {"adSourceId", "src-1"}, {"adSourceName", "StandInNet"}};
}
// Lets a test raise events that loads and shows do not. It records no call and leaves readiness
// alone.
void TradplusStandIn::Raise(const std::function<void(Events&)>& raise) {
    eng::java::RunOnJavaThread([&] { raise(events_); });
}

std::vector<std::string> TradplusStandIn::Calls() const {
    std::lock_guard lock(s_->m);
    return s_->calls;
}
// Gives default settings for a unit that was never loaded, so a caller cannot tell that apart from
// a load with defaults.
RewardLoadSettings TradplusStandIn::LastRewardSettings(const std::string& unit) const {
    std::lock_guard lock(s_->m);
    auto it = s_->rewardSettings.find(unit);
    return it == s_->rewardSettings.end() ? RewardLoadSettings{} : it->second;
}
InterstitialLoadSettings TradplusStandIn::LastInterstitialSettings(const std::string& unit) const {
    std::lock_guard lock(s_->m);
    auto it = s_->interstitialSettings.find(unit);
    return it == s_->interstitialSettings.end() ? InterstitialLoadSettings{} : it->second;
}
BannerLoadSettings TradplusStandIn::LastBannerSettings(const std::string& unit) const {
    std::lock_guard lock(s_->m);
    auto it = s_->bannerSettings.find(unit);
    return it == s_->bannerSettings.end() ? BannerLoadSettings{} : it->second;
}

// --- the GroMore start's Java classes ---------------------------------------------------------

namespace {
struct GroMoreState {
    std::mutex m;
    std::vector<std::string> calls;
};
// Built at first use, so it is ready however early a call comes in.
GroMoreState& G() {
    static GroMoreState g;
    return g;
}
void Record(std::string text) {
    std::lock_guard lock(G().m);
    G().calls.push_back(std::move(text));
}
}  // namespace

void GroMoreStandIn::Install() {
    using namespace eng::java;
    // Once per process: Reset clears the recorded calls but not this flag, so the classes stay
    // registered. The flag has no lock, so calls to Install must not overlap.
    static bool done = false;
    if (done) return;
    done = true;
    // Each class hands out one instance, as a Java singleton does.
    auto singleton = [](const char* cls) {
        return [cls](const Args&) -> Value {
            static std::mutex m;
            // Both classes' lambdas come from the same expression and share this map, so the class
            // name is needed as the key. The instances live until the process ends and survive
            // Reset.
            static std::map<std::string, ObjectRef> held;
            std::lock_guard lock(m);
            auto& o = held[cls];
            if (!o) o = std::make_shared<Instance>(cls);
            return Value(o);
        };
    };
    ClassDef init;
    init.name = kInitManager;
    init.staticMethods["getInstance"] = singleton(kInitManager);
    init.methods["initSDKwithMixCSJ"] = [](const ObjectRef&, const Args& a) -> Value {
        // A wrong argument count or type throws as a Java exception and records nothing. The
        // context may be null: with app id "500" that is recorded as "initSDKwithMixCSJ null 500".
        if (a.size() != 2 || !a[1].IsString())
            throw JavaException("IllegalArgumentException: initSDKwithMixCSJ");
        auto ctx = a[0].AsObject();
        Record("initSDKwithMixCSJ " + (ctx ? ctx->className() : std::string("null")) + " " + a[1].AsString());
        return Value();
    };
    Registry::Register(std::move(init));

    ClassDef toutiao;
    toutiao.name = kToutiaoInitManager;
    toutiao.staticMethods["getInstance"] = singleton(kToutiaoInitManager);
    toutiao.methods["sendResult"] = [](const ObjectRef&, const Args& a) -> Value {
        if (a.size() != 2 || !a[0].IsString() || !a[1].IsBool())
            throw JavaException("IllegalArgumentException: sendResult");
        Record("sendResult " + a[0].AsString() + " " + (a[1].AsBool() ? "true" : "false"));
        return Value();
    };
    Registry::Register(std::move(toutiao));
    // Drops the recorded calls at an engine reset, so one run does not see those of the run
    // before. The done flag keeps the hook from being added twice.
    eng::AddEngineResetHook(&GroMoreStandIn::Reset);
}

std::vector<std::string> GroMoreStandIn::Calls() {
    std::lock_guard lock(G().m);
    return G().calls;
}
void GroMoreStandIn::Reset() {
    std::lock_guard lock(G().m);
    G().calls.clear();
}

}  // namespace platform::tradplus
