/*
 * Turns scene keys into unit ids and drives the plug-in through load, ready test and show, while
 * answers come back through named hooks on its events. A standing table of hooks is added and
 * removed as a whole by EnableTradplus and DestroyTradplus; the other hooks are added by the
 * start, a banner load or a show, under names of their own. InitTradplus leads through the
 * init-finish hook to a load for the scenes. Revenue meets in TrackImpression: standing hooks feed
 * it interstitials and banners, the show's own hook feeds it rewarded videos. The helper's own
 * state is one log prefix behind a mutex.
 */
#include "publishing/ads/tradplus_ads_helper.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "engine/log.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/ads/ad_revenue.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/core/pub_data_track.h"
#include "publishing/core/publish_settings.h"

namespace tradplussdk {

namespace {
using platform::tradplus::Download;
using platform::tradplus::Events;
using platform::tradplus::InfoMap;
using platform::tradplus::TradplusPlugin;

// Fetched anew by each caller and not kept in a field; the returned shared_ptr holds the plug-in
// for as long as the caller works with it.
std::shared_ptr<TradplusPlugin> Plugin() {
    return platform::tradplus::GetTradplusPlugin();
}
// Compact JSON with line breaks inside strings escaped, so a whole ad-info map stays on one log
// line.
std::string J(const InfoMap& m) {
    return m.dump();
}
void Warn(const std::string& line) {
    eng::Log::Warning(line);
}
const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}
// Starts with a separator because callers append it straight after the unit id.
std::string DownloadFields(const Download& d) {
    return "; totalBytes: " + std::to_string(d.totalBytes) + "; currBytes: " + std::to_string(d.currBytes) +
           "; fileName: " + d.fileName + "; appName: " + d.appName;
}

// The hooks of one rewarded show.
struct RewardShow {
    // One record is shared by all hooks of the show, which capture it by shared_ptr, so it lives
    // until the last of them is dropped.
    std::function<void()> finish;
    bool mainThread = false;
    std::string scene;
    // Set by the first reward event; a repeated one finds it true and does not run the finish
    // action again.
    std::atomic<bool> rewarded{false};
    // What Add returned for each hook, handed back to Remove together with the name. Atomic
    // because the showing thread writes them and the plug-in's callback thread reads them; 0 until
    // Add has returned.
    std::atomic<uint64_t> reward{0}, closed{0}, failed{0}, impression{0};
};
// The hooks of one interstitial show with a completion action.
struct InterstitialShow {
    std::function<void()> complete;
    bool mainThread = false;
    // Shared by the close and failure hooks: whichever comes first turns it true and runs the
    // completion.
    std::atomic<bool> done{false};
    std::atomic<uint64_t> closed{0}, failed{0};
};

// The names of the per-show hooks. The "show." prefix keeps them apart from the standing hooks on
// the same event: "show.OnImpression" and "OnImpression" both sit on rewardImpression and must not
// displace each other.
constexpr const char* kShowReward = "show.OnReward";
constexpr const char* kShowClosed = "show.OnClosed";
constexpr const char* kShowFailed = "show.OnShowFailed";
constexpr const char* kShowImpression = "show.OnImpression";
constexpr const char* kInterstitialClosed = "show.OnInterstitialClosed";
constexpr const char* kInterstitialFailed = "show.OnInterstitialShowFailed";

// A standing hook that only logs "<prefix><unit>; adInfo: <info>".
void LogInfoHook(platform::tradplus::UnitEvent& ev, const char* name, const std::string& prefix) {
    // The prefix is captured by value because the hook outlives this call.
    ev.Add(name,
           [prefix](const std::string& u, const InfoMap& i) { Warn(prefix + u + "; adInfo: " + J(i)); });
}
void LogErrorHook(platform::tradplus::UnitErrorEvent& ev, const char* name, const std::string& prefix) {
    ev.Add(name, [prefix](const std::string& u, const InfoMap& i, const InfoMap& e) {
        Warn(prefix + u + "; adInfo: " + J(i) + "; error: " + J(e));
    });
}
void LogDownloadHook(platform::tradplus::DownloadEvent& ev, const char* name, const std::string& prefix) {
    ev.Add(name, [prefix](const std::string& u, const InfoMap&, const Download& d) {
        Warn(prefix + u + DownloadFields(d));
    });
}

// The standing hooks by name, in the order they are subscribed, each with
// the event it hears.
struct Standing {
    // The one name serves both add and remove, so the two must use the same text or the hook would
    // stay after DestroyTradplus.
    const char* name;
    std::function<void(Events&)> add;
    std::function<void(Events&)> remove;
};
// Gives Enable and Destroy one common table, so a hook added here is also taken off without a
// second list to maintain. To add a hook, push an entry with both halves.
const std::vector<Standing>& StandingHooks() {
    using Kind = TradplusAdsHelper::Impression;
    // Built once, on the first call, and constant afterwards; the language makes this
    // initialisation thread-safe.
    static const std::vector<Standing> hooks = [] {
        std::vector<Standing> v;
        // Makes an entry from a pointer to an event member, so the table needs no live plug-in:
        // the event is picked only when add or remove gets an Events object. The [=] copies the
        // prefix text itself, while v is used by reference only during the build.
        auto unit = [&v](const char* name, platform::tradplus::UnitEvent Events::*ev,
                         const std::string& prefix) {
            v.push_back({name, [=](Events& e) { LogInfoHook(e.*ev, name, prefix); },
                         [=](Events& e) { (e.*ev).Remove(name); }});
        };
        auto withError = [&v](const char* name, platform::tradplus::UnitErrorEvent Events::*ev,
                              const std::string& prefix) {
            v.push_back({name, [=](Events& e) { LogErrorHook(e.*ev, name, prefix); },
                         [=](Events& e) { (e.*ev).Remove(name); }});
        };
        auto download = [&v](const char* name, platform::tradplus::DownloadEvent Events::*ev,
                             const std::string& prefix) {
            v.push_back({name, [=](Events& e) { LogDownloadHook(e.*ev, name, prefix); },
                         [=](Events& e) { (e.*ev).Remove(name); }});
        };
        // Written out in full because this hook reports revenue besides logging. No scene is
        // passed: the event gives only the unit, and several scene keys may share one.
        v.push_back({"OnInterstitialImpression",
                     [](Events& e) {
                         e.interstitialImpression.Add(
                             "OnInterstitialImpression", [](const std::string& u, const InfoMap& i) {
                                 Warn("Interstitial OnImpression ------ adunit:" + u + "; adInfo: " + J(i));
                                 TradplusAdsHelper::TrackImpression(Kind::Interstitial, i);
                             });
                     },
                     [](Events& e) { e.interstitialImpression.Remove("OnInterstitialImpression"); }});
        v.push_back({"OnBannerImpression",
                     [](Events& e) {
                         e.bannerImpression.Add(
                             "OnBannerImpression", [](const std::string& u, const InfoMap& i) {
                                 Warn("Banner OnImpression ------ adunit:" + u + "; adInfo: " + J(i));
                                 TradplusAdsHelper::TrackImpression(Kind::Banner, i);
                             });
                     },
                     [](Events& e) { e.bannerImpression.Remove("OnBannerImpression"); }});
        v.push_back({"OnlLoaded",
                     [](Events& e) {
                         e.rewardLoaded.Add("OnlLoaded", [](const std::string& u, const InfoMap& i) {
                             // With no helper alive there is no prefix to set or read, so the
                             // event is dropped without a log line.
                             if (!TradplusAdsHelper::HasInstance()) return;
                             auto& self = TradplusAdsHelper::Instance();
                             // The prefix is set before it is read for the log line, so the line
                             // carries this answer's state and not the one before it.
                             self.SetInfoStrForHooks(TradplusAdsHelper::kLoaded);
                             Warn(self.InfoStr() + "RewardVideoUI OnlLoaded ------ adunit:" + u +
                                  "; adInfo: " + J(i));
                             eng::Log::Info("Umeng loaded");
                         });
                     },
                     [](Events& e) { e.rewardLoaded.Remove("OnlLoaded"); }});
        v.push_back({"OnLoadFailed",
                     [](Events& e) {
                         e.rewardLoadFailed.Add("OnLoadFailed", [](const std::string& u, const InfoMap& err) {
                             if (!TradplusAdsHelper::HasInstance()) return;
                             auto& self = TradplusAdsHelper::Instance();
                             self.SetInfoStrForHooks(TradplusAdsHelper::kLoadFailed);
                             Warn(self.InfoStr() + "RewardVideoUI OnLoadFailed ------ adunit:" + u +
                                  "; error: " + J(err));
                         });
                     },
                     [](Events& e) { e.rewardLoadFailed.Remove("OnLoadFailed"); }});
        // Log only: the revenue of a rewarded impression is tracked by the hook a show adds, which
        // knows the scene key. Tracking here as well would count it twice.
        unit("OnImpression", &Events::rewardImpression, "RewardVideoUI OnImpression ------ adunit:");
        unit("OnClicked", &Events::rewardClicked, "RewardVideoUI OnClicked ------ adunit:");
        withError("OnOneLayerLoadFailed", &Events::rewardOneLayerLoadFailed,
                  "RewardVideoUI OnOneLayerLoadFailed ------ adunit:");
        unit("OnStartLoad", &Events::rewardStartLoad, "RewardVideoUI OnStartLoad ------ adunit:");
        unit("OnBiddingStart", &Events::rewardBiddingStart, "RewardVideoUI OnBiddingStart ------ adunit:");
        withError("OnBiddingEnd", &Events::rewardBiddingEnd, "RewardVideoUI OnBiddingEnd ------ adunit:");
        unit("OnOneLayerStartLoad", &Events::rewardOneLayerStartLoad,
             "RewardVideoUI OnOneLayerStartLoad ------ adunit:");
        unit("OnOneLayerLoaded", &Events::rewardOneLayerLoaded,
             "RewardVideoUI OnOneLayerLoaded ------ adunit:");
        unit("OnVideoPlayStart", &Events::rewardPlayStart, "RewardVideoUI OnVideoPlayStart ------ adunit:");
        unit("OnVideoPlayEnd", &Events::rewardPlayEnd, "RewardVideoUI OnVideoPlayEnd ------ adunit:");
        // Its event passes a success flag in place of an info map, so none of the three helpers
        // above fits.
        v.push_back({"OnAllLoaded",
                     [](Events& e) {
                         e.rewardAllLoaded.Add("OnAllLoaded", [](const std::string& u, bool ok) {
                             Warn("RewardVideoUI OnAllLoaded ------ adunit:" + u +
                                  "; isSuccess: " + TrueFalse(ok));
                         });
                     },
                     [](Events& e) { e.rewardAllLoaded.Remove("OnAllLoaded"); }});
        unit("OnPlayAgainImpression", &Events::rewardPlayAgainImpression,
             "RewardVideoUI OnPlayAgainImpression ------ adunit:");
        unit("OnPlayAgainReward", &Events::rewardPlayAgainReward,
             "RewardVideoUI OnPlayAgainReward ------ adunit:");
        unit("OnPlayAgainClicked", &Events::rewardPlayAgainClicked,
             "RewardVideoUI OnPlayAgainClicked ------ adunit:");
        unit("OnPlayAgainVideoPlayStart", &Events::rewardPlayAgainPlayStart,
             "RewardVideoUI OnPlayAgainVideoPlayStart ------ adunit:");
        unit("OnPlayAgainVideoPlayEnd", &Events::rewardPlayAgainPlayEnd,
             "RewardVideoUI OnPlayAgainVideoPlayEnd ------ adunit:");
        download("OnDownloadStart", &Events::downloadStart, "RewardVideoUI OnDownloadStart ------ adunit:");
        // Written out because this event carries a progress number after the download record.
        v.push_back({"OnDownloadUpdate",
                     [](Events& e) {
                         e.downloadUpdate.Add("OnDownloadUpdate", [](const std::string& u, const InfoMap&,
                                                                     const Download& d, int progress) {
                             Warn("RewardVideoUI OnDownloadUpdate ------ adunit:" + u + DownloadFields(d) +
                                  "; progress:" + std::to_string(progress));
                         });
                     },
                     [](Events& e) { e.downloadUpdate.Remove("OnDownloadUpdate"); }});
        download("OnDownloadFinish", &Events::downloadFinish,
                 "RewardVideoUI OnDownloadFinish ------ adunit:");
        download("OnDownloadFailed", &Events::downloadFailed,
                 "RewardVideoUI OnDownloadFailed ------ adunit:");
        download("OnDownloadPause", &Events::downloadPause, "RewardVideoUI OnDownloadPause ------ adunit:");
        download("OnInstallled", &Events::installed, "RewardVideoUI OnInstallled ------ adunit:");
        return v;
    }();
    return hooks;
}
}  // namespace

// The common way out for the show methods' callbacks, so the choice of thread is made in one
// place.
void TradplusAdsHelper::InvokeCallBack(const std::function<void()>& action, bool isCallBackMainThread) {
    pubads::RunFinishAction(action, isCallBackMainThread);
}

// Returns a copy made under the lock; a reference would let the caller read the text while a load
// hook replaces it.
std::string TradplusAdsHelper::InfoStr() const {
    std::lock_guard lock(infoMutex_);
    return infoStr;
}
// Public because the load hooks are free lambdas outside the class. The text must not be null, as
// it is assigned to a std::string.
void TradplusAdsHelper::SetInfoStrForHooks(const char* text) {
    std::lock_guard lock(infoMutex_);
    infoStr = text;
}

// --- start ---

void TradplusAdsHelper::InitTradplus(const std::string& channel) {
    eng::Log::Info("HandleAdsInit");
    auto plugin = Plugin();
    // Hooked up before InitSdk so that an answer given during that call is heard too.
    plugin->events().initFinish.Add("OnAdsInitFinish", [](bool ok) {
        if (TradplusAdsHelper::HasInstance()) TradplusAdsHelper::Instance().OnAdsInitFinish(ok);
    });
    // The channel is handed over before the SDK starts, so it is in place when initialisation
    // begins.
    plugin->SetCustomMap({{"channel", channel}});
    plugin->InitSdk(PublishSettings::TPAppId());
    eng::Log::Info("Tradplus IPU " + std::to_string(PublishSettings::OceanAcquisitionShow()) + " ecpm " +
                   FloatText(PublishSettings::OceanAcquisitionEcpm()));
}

void TradplusAdsHelper::OnAdsInitFinish(bool success) {
    eng::Log::Info(std::string("OnInitFinish ") + TrueFalse(success));
    // Taken off after the first answer, so a later one does not load every scene again.
    Plugin()->events().initFinish.Remove("OnAdsInitFinish");
    // A failed start still loads: the SDK may come up later.
    FetchEveryScene(*this);
}

void TradplusAdsHelper::InitGroMore(const eng::java::Value& context, const std::string& id) {
    using eng::java::Class;
    eng::Log::Info("GroMoreAdsInit");
    // This chain comes first: if OrThrow raises here, the result below is not sent.
    Class(platform::tradplus::GroMoreStandIn::kInitManager)
        .CallStatic("getInstance")
        .Call("initSDKwithMixCSJ", context, id)
        .OrThrow();
    // The success flag is a constant true, sent as soon as the init call above has returned.
    Class(platform::tradplus::GroMoreStandIn::kToutiaoInitManager)
        .CallStatic("getInstance")
        .Call("sendResult", id, true)
        .OrThrow();
}

void TradplusAdsHelper::EnableTradplus() {
    auto plugin = Plugin();
    // Needed for interstitial and banner revenue, as InitTradplus does not call it; the shows work
    // without these hooks.
    for (const auto& h : StandingHooks()) h.add(plugin->events());
}

void TradplusAdsHelper::DestroyTradplus() {
    auto plugin = Plugin();
    Events& e = plugin->events();
    // Covers the standing hooks only; those of a running show, of the banner loads and of the
    // start stay in place.
    for (const auto& h : StandingHooks()) h.remove(e);
    // Two more log hooks of the rewarded kind leave too (nothing adds them).
    e.rewardShowFailed.Remove("OnShowFailed");
    e.rewardClosed.Remove("OnClosed");
}

// --- loads and tests ---

void TradplusAdsHelper::HandleRewardedAdsFetch(const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetRewardId(sceneKey);
    // An empty id means the table gave no unit even after its fallback, so there is nothing to
    // load.
    if (unit.empty()) {
        eng::Log::Info("the scene key does not exist");
        return;
    }
    platform::tradplus::RewardLoadSettings s;
    s.simpleListener = true;
    s.autoReloadCallback = false;
    // An empty JSON object, {} rather than null.
    s.localParams = InfoMap::object();
    Plugin()->LoadRewardVideo(unit, s);
}

void TradplusAdsHelper::HandleInterstitialAdsFetch(const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetInterstitialId(sceneKey);
    if (unit.empty()) {
        eng::Log::Info("the scene key does not exist");
        return;
    }
    platform::tradplus::InterstitialLoadSettings s;
    s.autoReloadCallback = false;
    s.localParams = InfoMap::object();
    Plugin()->LoadInterstitial(unit, s);
}

void TradplusAdsHelper::HandleBannerAdsFetch(const std::string& sceneKey) {
    eng::Log::Info("HandleBannerAdsFetch");
    std::string unit = PlatformAdsSettings::GetBannerId(sceneKey);
    if (unit.empty()) {
        eng::Log::Info("the scene key does not exist");
        return;
    }
    auto plugin = Plugin();
    // These two hooks are added on each banner load under fixed names, so a later load takes over
    // the earlier hook instead of stacking a second one.
    plugin->events().bannerLoaded.Add(
        "OnBannerLoaded", [](const std::string&, const InfoMap&) { eng::Log::Info("OnBannerLoaded"); });
    plugin->events().bannerClosed.Add("OnBannerClosed", [](const std::string&, const InfoMap&) {
        eng::Log::Info("OnBannerClosed");
        // Loads the "default" scene whatever scene the closed banner was shown for, since the
        // event does not carry the scene key.
        if (TradplusAdsHelper::HasInstance()) TradplusAdsHelper::Instance().HandleBannerAdsFetch("default");
    });
    platform::tradplus::BannerLoadSettings s;
    // The load only prepares the banner; it appears when HandleBannerAdsShow calls ShowBanner.
    s.autoShow = false;
    // No offset from the anchor: a 320 by 50 banner sits in the middle of the bottom edge.
    s.x = 0;
    s.y = 0;
    s.width = 320;
    s.height = 50;
    s.anchor = platform::tradplus::BannerAnchor::BottomCenter;
    s.nativeLayoutClass = "tp_native_banner_ad_unit";
    plugin->LoadBanner(unit, sceneKey, s);
}

bool TradplusAdsHelper::IsRewardedAdsReady(const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetRewardId(sceneKey);
    // The empty test comes first, so the plug-in is not asked about an empty id. A false answer
    // starts no load; the caller must fetch.
    return !unit.empty() && Plugin()->RewardVideoReady(unit);
}
bool TradplusAdsHelper::IsInterstitialAdsReady(const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetInterstitialId(sceneKey);
    return !unit.empty() && Plugin()->InterstitialReady(unit);
}
void TradplusAdsHelper::EntryRewardedAdsScenario(const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetRewardId(sceneKey);
    // Tells the plug-in that the scene was entered; it neither loads nor shows. A scene without a
    // unit is passed over silently.
    if (!unit.empty()) Plugin()->EntryRewardVideoScenario(unit, sceneKey);
}
void TradplusAdsHelper::EntryInterstitialAdsScenario(const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetInterstitialId(sceneKey);
    if (!unit.empty()) Plugin()->EntryInterstitialScenario(unit, sceneKey);
}

// --- shows ---

void TradplusAdsHelper::HandleRewardedAdsShow(std::function<void()> finishAc, bool isCallBackMainThread,
                                              const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetRewardId(sceneKey);
    // Returns without a load or a callback, so a caller waiting on finishAc hears nothing.
    if (unit.empty()) return;
    auto plugin = Plugin();
    if (plugin->RewardVideoReady(unit)) {
        eng::Log::Info("ready and show");
        auto show = std::make_shared<RewardShow>();
        show->finish = std::move(finishAc);
        show->mainThread = isCallBackMainThread;
        show->scene = sceneKey;
        // Weak because the hooks are stored in the plug-in's own events: a shared_ptr there would
        // make the plug-in keep itself alive.
        std::weak_ptr<TradplusPlugin> weak = plugin;
        Events& e = plugin->events();
        // Each in place of the hook an earlier show left.
        show->reward = e.reward.Add(kShowReward, [show, weak](const std::string& u, const InfoMap& info) {
            // Takes itself off before the caller's action runs, so an action that starts another
            // show does not have that show's new hook removed afterwards.
            if (auto p = weak.lock()) p->events().reward.Remove(kShowReward, show->reward);
            if (show->rewarded.exchange(true)) return;
            InvokeCallBack(show->finish, show->mainThread);
            Warn("RewardVideoUI OnReward ------ adunit:" + u + "; adInfo: " + J(info));
            eng::Log::Info("Umeng rewarded");
        });
        // Builds the hook for either end of the show. It removes the reward hook and itself; the
        // hook of the end that did not happen stays under its name until a later show replaces it.
        // The key may be kept as a bare pointer because the names are constants.
        auto endHook = [show, weak](const char* key, bool closed) {
            return [show, weak, key, closed](const std::string&, const InfoMap&) {
                auto p = weak.lock();
                if (!p) return;
                p->events().reward.Remove(kShowReward, show->reward);
                if (closed)
                    p->events().rewardClosed.Remove(key, show->closed);
                else
                    p->events().rewardShowFailed.Remove(key, show->failed);
            };
        };
        show->closed = e.rewardClosed.Add(kShowClosed, endHook(kShowClosed, true));
        auto failed = endHook(kShowFailed, false);
        // The failure event has a third argument, the error map; the wrapper drops it so that both
        // ends share one hook body.
        show->failed = e.rewardShowFailed.Add(
            kShowFailed, [failed](const std::string& u, const InfoMap& i, const InfoMap&) { failed(u, i); });
        show->impression =
            e.rewardImpression.Add(kShowImpression, [show, weak](const std::string&, const InfoMap& i) {
                // Removes itself on the first impression, so one show reports its revenue once.
                if (auto p = weak.lock())
                    p->events().rewardImpression.Remove(kShowImpression, show->impression);
                // Without a Gravity token a rewarded impression is neither logged here nor
                // tracked.
                if (PublishSettings::GravityToken().empty()) return;
                eng::Log::Info("[Pub_Gravity_AdInfo] " + J(i));
                TrackImpression(Impression::Reward, i, show->scene);
            });
        // Called after all hooks are in place, so an event raised during the call is not missed.
        plugin->ShowRewardVideo(unit, sceneKey);
    } else {
        eng::Log::Info("not ready");
    }
    // Runs after a show and after "not ready" alike: the first prepares the next ad, the second
    // makes up for the missing one.
    HandleRewardedAdsFetch(sceneKey);
}

void TradplusAdsHelper::HandleInterstitialAdsShow(const std::string& sceneKey,
                                                  std::function<void()> onComplete,
                                                  bool isCallBackMainThread) {
    std::string unit = PlatformAdsSettings::GetInterstitialId(sceneKey);
    if (unit.empty()) {
        // The caller's flow waits on onComplete, so it must run on the paths that show nothing as
        // well.
        InvokeCallBack(onComplete, isCallBackMainThread);
        return;
    }
    auto plugin = Plugin();
    // Entered before the ready test, so the scenario is reported even when no ad can be shown.
    plugin->EntryInterstitialScenario(unit, sceneKey);
    if (!plugin->InterstitialReady(unit)) {
        eng::Log::Info("not ready");
        // The load is asked for before the callback, so it is already under way if the caller
        // tries again from there.
        HandleInterstitialAdsFetch(sceneKey);
        InvokeCallBack(onComplete, isCallBackMainThread);
        return;
    }
    eng::Log::Info("ready and show");
    // Without an action nobody waits for the end, so no hooks are added and the ad is simply
    // shown.
    if (onComplete) {
        auto show = std::make_shared<InterstitialShow>();
        show->complete = std::move(onComplete);
        show->mainThread = isCallBackMainThread;
        std::weak_ptr<TradplusPlugin> weak = plugin;
        // Both hooks hold a copy of this lambda but the same show record, so either end removes
        // both hooks and sees the same done flag. If the plug-in is gone, the removal is skipped
        // and the completion still runs.
        auto finish = [show, weak] {
            if (auto p = weak.lock()) {
                p->events().interstitialClosed.Remove(kInterstitialClosed, show->closed);
                p->events().interstitialShowFailed.Remove(kInterstitialFailed, show->failed);
            }
            // The close and the failure may both come: the caller goes on once.
            if (!show->done.exchange(true)) InvokeCallBack(show->complete, show->mainThread);
        };
        Events& e = plugin->events();
        show->closed = e.interstitialClosed.Add(kInterstitialClosed,
                                                [finish](const std::string&, const InfoMap&) { finish(); });
        show->failed = e.interstitialShowFailed.Add(
            kInterstitialFailed, [finish](const std::string&, const InfoMap&, const InfoMap&) {
                eng::Log::Info("OnInterstitialShowFailed");
                finish();
            });
    }
    // Comes after the hooks, as an early failure would otherwise leave the caller waiting.
    plugin->ShowInterstitial(unit, sceneKey);
    HandleInterstitialAdsFetch(sceneKey);
}

void TradplusAdsHelper::HandleBannerAdsShow(const std::string& sceneKey) {
    eng::Log::Info("HandleBannerAdsShow");
    std::string unit = PlatformAdsSettings::GetBannerId(sceneKey);
    if (unit.empty()) return;
    auto plugin = Plugin();
    // A banner that is not ready is not shown later by itself: the load below only prepares it,
    // and the caller must ask again.
    if (plugin->BannerReady(unit)) plugin->ShowBanner(unit, sceneKey);
    HandleBannerAdsFetch(sceneKey);
}

void TradplusAdsHelper::HandleBannerAdsClose(const std::string& sceneKey) {
    eng::Log::Info("HandleBannerAdsClose");
    std::string unit = PlatformAdsSettings::GetBannerId(sceneKey);
    if (unit.empty()) return;
    // Destroyed before the new load, since the other order would destroy the banner just asked
    // for. After a close the unit is thus being loaded for the next show.
    Plugin()->DestroyBanner(unit);
    HandleBannerAdsFetch(sceneKey);
}

// --- revenue ---

float TradplusAdsHelper::ParseEcpm(const std::string& text) {
    // Trims blanks at both ends, because from_chars skips none and a trailing one would fail the
    // full-length test below: " 1.5\n" becomes "1.5".
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return 0;
    size_t e = text.find_last_not_of(" \t\r\n") + 1;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // from_chars does not accept a leading plus. "+2.5" gives 2.5; a lone "+" leaves an empty
    // range, which fails and gives 0.
    if (*first == '+') ++first;
    float v = 0;
    auto r = std::from_chars(first, last, v);
    // The whole text must be used, so "1.5x" gives 0 and not 1.5. "1e50" is out of a float's
    // range, and "inf" parses but is not finite; both give 0.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return 0;
    return v;
}

void TradplusAdsHelper::TrackImpression(Impression kind, const InfoMap& adInfo, const std::string& sceneKey) {
    for (const char* key : {"ecpmcny", "adUnitId", "adSourceId", "adSourceName"}) {
        // A null value counts as missing. The test must come before the reads below, because
        // operator[] on a const JSON object has undefined behaviour for an absent key.
        if (!adInfo.is_object() || !adInfo.contains(key) || adInfo[key].is_null()) {
            eng::Log::Error(std::string("[Pub_Gravity] impression not tracked, the ad info has no \"") + key +
                            "\": " + J(adInfo));
            return;
        }
    }
    // Accepts a string or a number: "1.5" is taken without its quotes, and 1.5 is dumped to the
    // same text. Dumping a string would keep the quotes, and ParseEcpm would return 0.
    auto text = [&](const char* key) {
        const auto& v = adInfo[key];
        return v.is_string() ? v.get<std::string>() : v.dump();
    };
    AdRevenue r;
    // Only a rewarded impression carries a scene; for the other kinds a passed key is ignored.
    if (kind == Impression::Reward) r.scene = sceneKey;
    r.ecpm = FloatValue(ParseEcpm(text("ecpmcny")));
    r.placementId = text("adUnitId");
    r.sourceId = text("adSourceId");
    r.adnType = text("adSourceName");
    switch (kind) {
        case Impression::Reward:
            r.trackerAdType = r.eventAdType = "reward";
            break;
        case Impression::Interstitial:
            r.trackerAdType = "interstitial";
            r.eventAdType = "intersititial";
            break;
        case Impression::Banner:
            r.trackerAdType = r.eventAdType = "banner";
            break;
    }
    ReportAdRevenue(r);
}

}  // namespace tradplussdk
