#include "platform/tobid_plugin.h"

#include "engine/dispatch.h"
#include "engine/java_bridge.h"
#include "engine/seam.h"

namespace platform::tobid {

const char* NetworkIdName(NetworkId id) {
    // There is no default branch, so a compiler can warn about an enumerator without a case.
    // Values outside the enum also end at "Unknown".
    switch (id) {
        case NetworkId::StandIn:
            return "StandIn";
        case NetworkId::Unknown:
            break;
    }
    return "Unknown";
}

using Slot = eng::Seam<ToBidPlugin, ToBidStandIn>;
std::shared_ptr<ToBidPlugin> GetToBidPlugin() {
    return Slot::Get();
}
void SetToBidPlugin(std::shared_ptr<ToBidPlugin> plugin) {
    Slot::Set(std::move(plugin));
}

namespace {
using Kind = ToBidStandIn::Kind;
// These words become part of the recorded calls, as in "load reward P1", so changing one changes
// what Calls returns.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::Reward:
            return "reward";
        case Kind::Interstitial:
            return "interstitial";
        case Kind::Banner:
            return "banner";
    }
    return "";
}

// One object of the stand-in. Its flags and listener are read on the
// plug-in's threads and set on the caller's: behind the object's lock.
struct ObjectState {
    // Also guards the listener kept in StandInAd. It is held just for reads and writes of these
    // members, not while a listener runs.
    std::mutex m;
    // A successful load sets `ready`; a show, an expiry, a failed load or a destroy clears it.
    // Once `destroyed` is set it stays set.
    bool ready = false, destroyed = false, visible = false;
};
}  // namespace

struct ToBidStandIn::Shared {
    mutable std::mutex m;
    std::vector<std::string> calls;
    std::map<std::string, bool> fill;
    std::map<std::string, AdInfo> info;
    std::function<void(const std::string&)> bidding;
    // Every object made, by kind and placement, oldest first.
    std::map<std::pair<Kind, std::string>, std::vector<std::weak_ptr<void>>> objects;

    // Takes `m` itself, so it must not be called while `m` is held.
    void Call(std::string text) {
        std::lock_guard lock(m);
        calls.push_back(std::move(text));
    }
    bool Fills(const std::string& p) const {
        std::lock_guard lock(m);
        auto it = fill.find(p);
        // A placement without an entry fills; just an explicit false makes its loads fail.
        return it == fill.end() || it->second;
    }
    AdInfo InfoOf(const std::string& p) const {
        std::lock_guard lock(m);
        auto it = info.find(p);
        // Details set for the placement win as a whole. Otherwise they are derived from its name:
        // P1 gives the load id load-P1 and the JSON {"placement":"P1"}.
        if (it != info.end()) return it->second;
        AdInfo a;
        a.eCPM = 150;
        a.networkId = NetworkId::StandIn;
        a.networkName = "StandInNet";
        a.json = R"({"placement":")" + p + "\"}";
        a.loadId = "load-" + p;
        return a;
    }
};

namespace {

// Holds what the three kinds of ad share. Base is the plug-in's interface and Listener its
// callback type; the derived classes supply Show and the load callbacks, whose names differ per
// kind. Objects must be owned by a shared_ptr, because LoadAd calls shared_from_this.
template <class Base, class Listener>
class StandInAd : public Base, public std::enable_shared_from_this<StandInAd<Base, Listener>> {
  public:
    StandInAd(std::shared_ptr<ToBidStandIn::Shared> s, Kind kind, std::string placement)
        : s_(std::move(s)), kind_(kind), placement_(std::move(placement)) {}

    const std::string& PlacementId() const override { return placement_; }
    // A load still waiting for its answer reports to whichever listener is set when the answer
    // arrives.
    void SetListener(std::shared_ptr<Listener> listener) override {
        std::lock_guard lock(st_.m);
        listener_ = std::move(listener);
    }
    void LoadAd() override {
        // Recorded before the destroyed check, so a load on a destroyed object still shows up in
        // the calls.
        s_->Call(std::string("load ") + KindName(kind_) + " " + placement_);
        {
            std::lock_guard lock(st_.m);
            if (st_.destroyed) return;
        }
        // A weak pointer, so a waiting answer does not keep the ad alive. If the owner drops the
        // ad first, no answer comes.
        std::weak_ptr<StandInAd> weak = this->shared_from_this();
        // The outcome is fixed at the time of the call: a SetFill made before the answer arrives
        // affects later loads, not this one.
        bool fills = s_->Fills(placement_);
        eng::MainThreadDispatcher::RunAfter(0, [weak, fills] {
            auto self = weak.lock();
            if (!self) return;
            // `self` keeps the object alive during the answer. The lambda captures by reference
            // and so relies on the call finishing before it returns.
            eng::java::RunOnJavaThread([&] { self->Answer(fills); });
        });
    }
    bool IsReady() override {
        std::lock_guard lock(st_.m);
        return st_.ready && !st_.destroyed;
    }

    // Hands out a shared pointer, so the listener stays alive through a callback even if
    // SetListener replaces it meanwhile.
    std::shared_ptr<Listener> TheListener() {
        std::lock_guard lock(st_.m);
        return listener_;
    }
    // Drops the loaded ad without telling the listener: IsReady turns false and the next show
    // finds nothing to take.
    void Expire() {
        std::lock_guard lock(st_.m);
        st_.ready = false;
    }

  protected:
    virtual void LoadSucceeded(Listener& l) = 0;
    virtual void LoadFailed(Listener& l, const Error& e) = 0;
    // Takes the loaded ad for a show: false when there is none.
    bool TakeReady() {
        // Testing and clearing happen under one lock, so two shows at once cannot both use the
        // same load.
        std::lock_guard lock(st_.m);
        if (!st_.ready || st_.destroyed) return false;
        st_.ready = false;
        return true;
    }
    void OnJavaThread(const std::function<void(Listener&)>& call) {
        auto l = TheListener();
        // Without a listener the event is dropped.
        if (!l) return;
        eng::java::RunOnJavaThread([&] { call(*l); });
    }

    std::shared_ptr<ToBidStandIn::Shared> s_;
    Kind kind_;
    std::string placement_;
    ObjectState st_;

  private:
    void Answer(bool fills) {
        {
            // Checked again because the ad may have been destroyed between LoadAd and this answer.
            std::lock_guard lock(st_.m);
            if (st_.destroyed) return;
            // Set before the listener hears of it, so a listener that calls IsReady or Show
            // straight away sees the new state. A failed load also clears an ad left from an
            // earlier one.
            st_.ready = fills;
        }
        auto l = TheListener();
        if (!l) return;
        if (fills)
            LoadSucceeded(*l);
        else
            LoadFailed(*l, Error{-1, "no fill"});
    }
    std::shared_ptr<Listener> listener_;
};

class StandInReward final : public StandInAd<RewardVideoAd, RewardVideoListener> {
  public:
    using StandInAd::StandInAd;
    // Reports just the start, or error -2 when no ad was loaded. The reward, the skip and the
    // close do not follow by themselves; they come from the Raise methods.
    void Show() override {
        s_->Call("show reward " + placement_);
        bool shown = TakeReady();
        AdInfo info = s_->InfoOf(placement_);
        OnJavaThread([&](RewardVideoListener& l) {
            if (shown)
                l.OnVideoAdPlayStart(placement_, info);
            else
                l.OnVideoAdPlayError(placement_, Error{-2, "not ready"});
        });
    }

  protected:
    void LoadSucceeded(RewardVideoListener& l) override { l.OnVideoAdLoadSuccess(placement_); }
    void LoadFailed(RewardVideoListener& l, const Error& e) override { l.OnVideoAdLoadError(placement_, e); }
};

class StandInInterstitial final : public StandInAd<InterstitialAd, InterstitialListener> {
  public:
    using StandInAd::StandInAd;
    // Works like the reward show, through the interstitial's own callbacks.
    void Show() override {
        s_->Call("show interstitial " + placement_);
        bool shown = TakeReady();
        AdInfo info = s_->InfoOf(placement_);
        OnJavaThread([&](InterstitialListener& l) {
            if (shown)
                l.OnInterstitialAdPlayStart(placement_, info);
            else
                l.OnInterstitialAdPlayError(placement_, Error{-2, "not ready"});
        });
    }

  protected:
    void LoadSucceeded(InterstitialListener& l) override { l.OnInterstitialAdLoadSuccess(placement_); }
    void LoadFailed(InterstitialListener& l, const Error& e) override {
        l.OnInterstitialAdLoadError(placement_, e);
    }
};

class StandInBanner final : public StandInAd<BannerAd, BannerListener> {
  public:
    using StandInAd::StandInAd;
    void Show(const Rect& r) override {
        s_->Call("show banner " + placement_ + " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                 std::to_string(r.width) + "," + std::to_string(r.height));
        // Unlike the other two kinds, a banner that is not ready returns without any callback.
        // Showing uses up the load, so showing again after Hide takes another LoadAd.
        if (!TakeReady()) return;
        {
            std::lock_guard lock(st_.m);
            st_.visible = true;
        }
        AdInfo info = s_->InfoOf(placement_);
        OnJavaThread([&](BannerListener& l) { l.OnBannerAdShown(placement_, info); });
    }
    void Hide() override {
        s_->Call("hide banner " + placement_);
        std::lock_guard lock(st_.m);
        st_.visible = false;
    }
    void Destroy() override {
        // Recorded before the object's lock is taken, so the shared lock is not acquired inside
        // it.
        s_->Call("destroy banner " + placement_);
        std::lock_guard lock(st_.m);
        st_.destroyed = true;
        // With `destroyed` set, later loads are recorded but not answered, and later shows find
        // nothing ready.
        st_.ready = st_.visible = false;
    }

  protected:
    void LoadSucceeded(BannerListener& l) override { l.OnBannerAdLoadSuccess(placement_); }
    void LoadFailed(BannerListener& l, const Error& e) override { l.OnBannerAdLoadError(placement_, e); }
};

// The list stores untyped pointers, so T must be exactly the class that Make used for this kind;
// the static cast does not check it.
template <class T>
std::shared_ptr<T> Newest(ToBidStandIn::Shared& s, Kind kind, const std::string& placement) {
    std::lock_guard lock(s.m);
    auto it = s.objects.find({kind, placement});
    if (it == s.objects.end()) return nullptr;
    // Walks from the newest back and skips objects already released. With A, B and C made in that
    // order and C gone, the answer is B.
    for (auto w = it->second.rbegin(); w != it->second.rend(); ++w)
        if (auto p = w->lock()) return std::static_pointer_cast<T>(p);
    return nullptr;
}

}  // namespace

ToBidStandIn::ToBidStandIn() : s_(std::make_shared<Shared>()) {}

void ToBidStandIn::SetCustomGroup(const std::map<std::string, std::string>& group) {
    std::string text = "group";
    // The map is sorted by key, so the recorded text does not depend on insertion order: b=2 and
    // a=1 give "group a=1 b=2".
    for (auto& [k, v] : group) text += " " + k + "=" + v;
    s_->Call(text);
}
void ToBidStandIn::Init(const std::string& appId) {
    s_->Call("init " + appId);
}
void ToBidStandIn::SetBiddingInfoCallback(std::function<void(const std::string&)> callback) {
    // Must come before the lock below, since Call locks the same mutex and would otherwise lock it
    // twice.
    s_->Call("bidding-callback");
    std::lock_guard lock(s_->m);
    s_->bidding = std::move(callback);
}

template <class T>
static std::shared_ptr<T> Make(const std::shared_ptr<ToBidStandIn::Shared>& s, Kind kind,
                               const std::string& p) {
    // Recorded first for the same reason: the lock is taken further down to add the object.
    s->Call(std::string("new ") + KindName(kind) + " " + p);
    auto ad = std::make_shared<T>(s, kind, p);
    std::lock_guard lock(s->m);
    // Stored as a weak pointer, so the list does not keep ads alive. Entries are not removed when
    // an ad goes away.
    s->objects[{kind, p}].push_back(ad);
    return ad;
}
std::shared_ptr<RewardVideoAd> ToBidStandIn::NewRewardVideoAd(const AdRequest& r) {
    return Make<StandInReward>(s_, Kind::Reward, r.placementId);
}
std::shared_ptr<InterstitialAd> ToBidStandIn::NewInterstitialAd(const AdRequest& r) {
    return Make<StandInInterstitial>(s_, Kind::Interstitial, r.placementId);
}
std::shared_ptr<BannerAd> ToBidStandIn::NewBannerAd(const AdRequest& r) {
    return Make<StandInBanner>(s_, Kind::Banner, r.placementId);
}

void ToBidStandIn::SetFill(const std::string& placementId, bool fill) {
    // The setting is kept by placement alone, so ads of different kinds with the same placement id
    // share it.
    std::lock_guard lock(s_->m);
    s_->fill[placementId] = fill;
}
void ToBidStandIn::SetAdInfo(const std::string& placementId, const AdInfo& info) {
    std::lock_guard lock(s_->m);
    s_->info[placementId] = info;
}
void ToBidStandIn::Expire(Kind kind, const std::string& p) {
    // Each kind needs its own case because Newest must be given the exact class. Without a living
    // object nothing happens.
    switch (kind) {
        case Kind::Reward:
            if (auto a = Newest<StandInReward>(*s_, kind, p)) a->Expire();
            break;
        case Kind::Interstitial:
            if (auto a = Newest<StandInInterstitial>(*s_, kind, p)) a->Expire();
            break;
        case Kind::Banner:
            if (auto a = Newest<StandInBanner>(*s_, kind, p)) a->Expire();
            break;
    }
}

// Works whether or not the ad was shown, so a test decides when the reward comes. With `isReward`
// false the callback still runs and carries that value. For P1 the transaction id is trans-P1.
bool ToBidStandIn::RaiseRewarded(const std::string& p, bool isReward) {
    auto a = Newest<StandInReward>(*s_, Kind::Reward, p);
    auto l = a ? a->TheListener() : nullptr;
    if (!l) return false;
    eng::java::RunOnJavaThread([&] {
        l->OnVideoAdRewarded(p, RewardInfo{isReward, "trans-" + p, "user-1"});
    });
    return true;
}
bool ToBidStandIn::RaiseSkipped(const std::string& p) {
    auto a = Newest<StandInReward>(*s_, Kind::Reward, p);
    // False covers both a placement without a living ad and an ad without a listener.
    auto l = a ? a->TheListener() : nullptr;
    if (!l) return false;
    eng::java::RunOnJavaThread([&] { l->OnVideoAdSkipped(p); });
    return true;
}
// Tells the listener and changes no flag of the ad; each kind has its own closing callback.
bool ToBidStandIn::RaiseClosed(Kind kind, const std::string& p) {
    switch (kind) {
        case Kind::Reward: {
            auto a = Newest<StandInReward>(*s_, kind, p);
            auto l = a ? a->TheListener() : nullptr;
            if (!l) return false;
            eng::java::RunOnJavaThread([&] { l->OnVideoAdClosed(p); });
            return true;
        }
        case Kind::Interstitial: {
            auto a = Newest<StandInInterstitial>(*s_, kind, p);
            auto l = a ? a->TheListener() : nullptr;
            if (!l) return false;
            eng::java::RunOnJavaThread([&] { l->OnInterstitialAdClosed(p); });
            return true;
        }
        case Kind::Banner: {
            auto a = Newest<StandInBanner>(*s_, kind, p);
            auto l = a ? a->TheListener() : nullptr;
            if (!l) return false;
            eng::java::RunOnJavaThread([&] { l->OnBannerAdClosed(p); });
            return true;
        }
    }
    return false;
}
bool ToBidStandIn::RaisePlayError(Kind kind, const std::string& p) {
    // -3 sets this error apart from the -1 of a failed load and the -2 of a show without an ad.
    Error e{-3, "video error"};
    if (kind == Kind::Reward) {
        auto a = Newest<StandInReward>(*s_, kind, p);
        auto l = a ? a->TheListener() : nullptr;
        if (!l) return false;
        eng::java::RunOnJavaThread([&] { l->OnVideoAdPlayError(p, e); });
        return true;
    }
    if (kind == Kind::Interstitial) {
        auto a = Newest<StandInInterstitial>(*s_, kind, p);
        auto l = a ? a->TheListener() : nullptr;
        if (!l) return false;
        eng::java::RunOnJavaThread([&] { l->OnInterstitialAdPlayError(p, e); });
        return true;
    }
    auto a = Newest<StandInBanner>(*s_, kind, p);
    auto l = a ? a->TheListener() : nullptr;
    if (!l) return false;
    // For a banner the error is delivered through its load error callback.
    eng::java::RunOnJavaThread([&] { l->OnBannerAdLoadError(p, e); });
    return true;
}
bool ToBidStandIn::RaiseBiddingInfo(const std::string& info) {
    std::function<void(const std::string&)> cb;
    {
        std::lock_guard lock(s_->m);
        cb = s_->bidding;
    }
    if (!cb) return false;
    eng::java::RunOnJavaThread([&] { cb(info); });
    return true;
}

std::vector<std::string> ToBidStandIn::Calls() const {
    std::lock_guard lock(s_->m);
    // Returns a copy, so the caller can read it while other threads go on recording.
    return s_->calls;
}
int ToBidStandIn::ObjectsMade(Kind kind, const std::string& placementId) const {
    std::lock_guard lock(s_->m);
    auto it = s_->objects.find({kind, placementId});
    // Counts each object ever made for this kind and placement, including those already released.
    return it == s_->objects.end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace platform::tobid
