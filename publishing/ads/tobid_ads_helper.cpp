/*
 * Drives rewarded, interstitial and banner ads of the ToBid SDK by scene key. A scene resolves to
 * an ad unit through PlatformAdsSettings, and a unit has one ad object in a map, created on the
 * first fetch and reused afterwards. A rewarded or interstitial show attaches a new listener with
 * the caller's actions, while a banner keeps the one from its creation; each show then asks for
 * the next load. Listeners log, report revenue when an ad starts, and run the actions through
 * pubads::RunFinishAction. The unit maps must be filled before InitToBid, or it preloads nothing.
 */
#include "publishing/ads/tobid_ads_helper.h"

#include <cstdio>

#include "engine/dispatch.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/ads/ad_revenue.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/core/pub_data_track.h"
#include "publishing/core/publish_settings.h"

namespace {
using namespace platform::tobid;

void Debug(const std::string& callback, const std::string& placementId, const std::string& more = "") {
    eng::Log::Info("[Pub_ToBid] " + callback + " placementId:" + placementId + more);
}
std::string ErrorText(const Error& e) {
    return " error:" + std::to_string(e.code) + " " + e.message;
}

// eCPM is divided by 100.0, so a value of 250 is reported as 2.5 with its fraction kept. The two
// type texts are separate parameters because interstitials pass a different one for each.
void Revenue(const std::string& placementId, const AdInfo& info, const std::string& trackerType,
             const std::string& eventType) {
    AdRevenue r;
    r.ecpm = info.eCPM / 100.0;
    r.placementId = placementId;
    r.sourceId = NetworkIdName(info.networkId);
    r.adnType = info.networkName;
    r.trackerAdType = trackerType;
    r.eventAdType = eventType;
    ReportAdRevenue(r);
}
}  // namespace

// --- listeners -----------------------------------------------------------------------------------

namespace tobidsdk {

void RewardVideoAdListener::OnVideoAdLoadSuccess(const std::string& p) {
    Debug("OnVideoAdLoadSuccess", p);
}
void RewardVideoAdListener::OnVideoAdLoadError(const std::string& p, const Error& e) {
    Debug("OnVideoAdLoadError", p, ErrorText(e));
}
// Revenue is reported when playback starts, so it counts even if the user then skips and gets no
// reward.
void RewardVideoAdListener::OnVideoAdPlayStart(const std::string& p, const AdInfo& info) {
    Debug("OnVideoAdPlayStart", p, " adInfo:" + info.json + " loadId:" + info.loadId);
    Revenue(p, info, "reward", "reward");
}
void RewardVideoAdListener::OnVideoAdPlayEnd(const std::string& p) {
    Debug("OnVideoAdPlayEnd", p);
}
void RewardVideoAdListener::OnVideoAdPlayError(const std::string& p, const Error& e) {
    Debug("OnVideoAdPlayError", p, ErrorText(e));
}
void RewardVideoAdListener::OnVideoAdClicked(const std::string& p) {
    Debug("OnVideoAdClicked", p);
}
// The action set by HandleRewardedAdsShow is a check of the time since the show, so this callback
// can still end in the caller's cancel action.
void RewardVideoAdListener::OnVideoAdRewarded(const std::string& p, const RewardInfo& r) {
    Debug("OnVideoAdRewarded", p,
          std::string(" isReward:") + (r.isReward ? "True" : "False") + " transId:" + r.transId +
              " userId:" + r.userId);
    pubads::RunFinishAction(rewardAction, isCallBackMainThread);
}
void RewardVideoAdListener::OnVideoAdSkipped(const std::string& p) {
    Debug("OnVideoAdSkipped", p);
    // A skip goes straight to the cancel action, with no time check.
    pubads::RunFinishAction(cancelAction, isCallBackMainThread);
}
// Closing runs no action: a rewarded show is settled by OnVideoAdRewarded or OnVideoAdSkipped.
void RewardVideoAdListener::OnVideoAdClosed(const std::string& p) {
    Debug("OnVideoAdClosed", p);
}

// exchange sets the flag and returns its old value in one step, so if both a play error and a
// close arrive, only the first runs the action. Nothing here clears the flag again, so each show
// needs a new listener.
void IntersititialAdListener::Complete() {
    if (completed_.exchange(true)) return;
    pubads::RunFinishAction(completeAction, isCallBackMainThread);
}
void IntersititialAdListener::OnInterstitialAdLoadSuccess(const std::string& p) {
    Debug("OnInterstitialAdLoadSuccess", p);
}
// A failed load completes nothing, as loads also run when no caller is waiting for a show.
void IntersititialAdListener::OnInterstitialAdLoadError(const std::string& p, const Error& e) {
    Debug("OnInterstitialAdLoadError", p, ErrorText(e));
}
void IntersititialAdListener::OnInterstitialAdPlayStart(const std::string& p, const AdInfo& info) {
    Debug("OnInterstitialAdPlayStart", p, " adInfo:" + info.json);
    Revenue(p, info, "interstitial", "intersititial");
}
// The end of playback does not complete the show; the caller goes on when the ad is closed.
void IntersititialAdListener::OnInterstitialAdPlayEnd(const std::string& p) {
    Debug("OnInterstitialAdPlayEnd", p);
}
void IntersititialAdListener::OnInterstitialAdPlayError(const std::string& p, const Error& e) {
    Debug("OnInterstitialAdPlayError", p, ErrorText(e));
    Complete();
}
void IntersititialAdListener::OnInterstitialAdClicked(const std::string& p) {
    Debug("OnInterstitialAdClicked", p);
}
void IntersititialAdListener::OnInterstitialAdClosed(const std::string& p) {
    Debug("OnInterstitialAdClosed", p);
    Complete();
}

void BannerAdListener::OnBannerAdLoadSuccess(const std::string& p) {
    Debug("OnBannerAdLoadSuccess", p);
}
void BannerAdListener::OnBannerAdLoadError(const std::string& p, const Error& e) {
    Debug("OnBannerAdLoadError", p, ErrorText(e));
}
void BannerAdListener::OnBannerAdShown(const std::string& p, const AdInfo& info) {
    Debug("OnBannerAdShown", p, " adInfo:" + info.json);
    Revenue(p, info, "banner", "banner");
}
void BannerAdListener::OnBannerAdClicked(const std::string& p) {
    Debug("OnBannerAdClicked", p);
}
void BannerAdListener::OnBannerAdClosed(const std::string& p) {
    Debug("OnBannerAdClosed", p);
    // The listener holds its banner weakly and so does not keep it alive. If the banner is already
    // gone, there is nothing left to dispose of.
    auto banner = ad.lock();
    if (!banner) return;
    banner->Destroy();
    // A disposed banner cannot be shown again: the adapter lets go of it on
    // the main thread, so the next fetch makes a new one.
    std::weak_ptr<BannerAd> gone = banner;
    eng::MainThreadDispatcher::Enqueue([p, gone] {
        // The task runs later from the queue, when the helper may no longer exist, hence the check
        // before Instance().
        if (ToBidAdsHelper::HasInstance()) ToBidAdsHelper::Instance().ForgetBanner(p, gone);
    });
}

}  // namespace tobidsdk

// --- the adapter ---------------------------------------------------------------------------------

void ToBidAdsHelper::InvokeCallBack(const std::function<void()>& callback, bool isCallBackMainThread) {
    pubads::RunFinishAction(callback, isCallBackMainThread);
}

// The channel group is set before Init, so it is in place when the SDK starts. The fetches need
// the initialised plugin and therefore follow Init; they cover the scenes that have a unit of
// their own in the maps.
void ToBidAdsHelper::InitToBid(const std::string& channel) {
    std::string appId = PublishSettings::ToBidAppId();
    eng::Log::Info("[Pub_ToBid] init tobidId :" + appId);
    auto plugin = GetToBidPlugin();
    plugin->SetCustomGroup({{"channel", channel}});
    plugin->Init(appId);
    FetchEveryScene(*this);
    plugin->SetBiddingInfoCallback(
        [](const std::string& info) { eng::Log::Info("[Pub_ToBid] OnBidding " + info); });
}

// --- rewarded ---

void ToBidAdsHelper::HandleRewardedAdsFetch(const std::string& sceneKey) {
    eng::Log::Info("[Pub_ToBid] HandleRewardedAdsFetch");
    std::string unit = PlatformAdsSettings::GetRewardId(sceneKey);
    if (unit.empty()) {
        eng::Log::Info("[Pub_ToBid] reward scene key does not exist");
        return;
    }
    eng::Log::Info("[Pub_ToBid] the reward id :" + unit);
    // Keyed by unit, not by scene: if "shop" and "revive" both fall back to the unit of "default",
    // they share one ad object, one ready state and one listener. operator[] adds an empty slot
    // for a new unit, which is filled just below.
    auto& ad = _rewardMap[unit];
    if (!ad) {
        ad = GetToBidPlugin()->NewRewardVideoAd(AdRequest{unit});
        // This listener has no actions, so the callbacks of a preload only write to the log. A
        // show replaces it.
        ad->SetListener(std::make_shared<tobidsdk::RewardVideoAdListener>());
    }
    ad->LoadAd();
}

bool ToBidAdsHelper::IsRewardedAdsReady(const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetRewardId(sceneKey);
    // end() stands both for a scene without a unit and for a unit not fetched yet; in either case
    // no load starts and no event is sent.
    auto it = unit.empty() ? _rewardMap.end() : _rewardMap.find(unit);
    if (it == _rewardMap.end()) return false;
    bool ready = it->second->IsReady();
    // Asking about an ad that is not ready starts a load, so a later query can succeed. `ready`
    // keeps the answer from before that load.
    if (!ready) it->second->LoadAd();
    PubDataTrack::Instance().SendTrackEvent("REWARDED_READY_QUERY",
                                            TrackProps{{"scene", sceneKey}, {"ready", ready}});
    return ready;
}

void ToBidAdsHelper::HandleRewardedAdsShow(std::function<void()> finishAc, const std::string& sceneKey,
                                           bool isCallBackMainThread, std::function<void()> cancelAc) {
    eng::Log::Info("[Pub_ToBid] HandleRewardedAdsShow");
    std::string unit = PlatformAdsSettings::GetRewardId(sceneKey);
    // When nothing can be shown, here or in the not-ready branch below, neither finishAc nor
    // cancelAc runs. The interstitial show differs: it runs its callback in that case.
    if (unit.empty()) return;
    auto it = _rewardMap.find(unit);
    if (it != _rewardMap.end() && it->second->IsReady()) {
        eng::Log::Info("[Pub_ToBid] reward ready and show");
        {
            // The time is stored before Show, so a reward callback finds it however early it
            // comes. The lock ends with this block because CheckRewardTime takes the same mutex,
            // possibly from within Show or on another thread.
            std::lock_guard lock(showTimeMutex_);
            _rewardShowTimeMap[sceneKey] = eng::Time::realtimeSinceStartup();
        }
        auto listener = std::make_shared<tobidsdk::RewardVideoAdListener>();
        // Captured by value because the listener outlives this call. If the helper is gone when
        // the reward arrives, neither action runs.
        listener->rewardAction = [sceneKey, finishAc, cancelAc] {
            if (ToBidAdsHelper::HasInstance())
                ToBidAdsHelper::Instance().CheckRewardTime(sceneKey, finishAc, cancelAc);
        };
        listener->cancelAction = cancelAc;
        listener->isCallBackMainThread = isCallBackMainThread;
        // Attached before Show so that this show's callbacks reach this caller. It replaces the
        // listener of an earlier show of the same unit.
        it->second->SetListener(listener);
        it->second->Show();
    } else {
        PubDataTrack::Instance().SendTrackEvent("REWARDED_SHOW_NOT_READY", TrackProps{{"scene", sceneKey}});
        eng::Log::Info("[Pub_ToBid] reward not ready");
    }
    // Loads the ad for the next show, or tries again when none was ready. After a show the ad
    // object already exists, so the fetch leaves the listener just attached in place.
    HandleRewardedAdsFetch(sceneKey);
}

// Decides by the time between show and reward: for an ad shown at 100.0 s, a reward at 101.2 s
// gives 1.2 s and runs cancelAc, while one at 102.0 s runs finishAc. It is called from inside the
// listener's action, so the callbacks run directly on the thread chosen there.
void ToBidAdsHelper::CheckRewardTime(const std::string& sceneKey, const std::function<void()>& finishAc,
                                     const std::function<void()>& cancelAc) {
    // Without a stored show time this stays 0 and elapsed is the whole running time, which passes
    // the check once the app has run for 2 s.
    double shownAt = 0;
    {
        std::lock_guard lock(showTimeMutex_);
        auto it = _rewardShowTimeMap.find(sceneKey);
        if (it != _rewardShowTimeMap.end()) shownAt = it->second;
    }
    double elapsed = eng::Time::realtimeSinceStartup() - shownAt;
    // The clock's sums may fall short of a whole 2 s by the last bits.
    if (elapsed + eng::Time::kEpsilon < kMinRewardSeconds) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "[Pub_ToBid] Reward ad finished too quickly (%.2fs < 2s), treating as invalid",
                      elapsed);
        eng::Log::Info(buf);
        if (cancelAc) cancelAc();
        return;
    }
    if (finishAc) finishAc();
}

// --- interstitial ---

void ToBidAdsHelper::HandleInterstitialAdsFetch(const std::string& sceneKey) {
    eng::Log::Info("[Pub_ToBid] HandleInterstitialAdsFetch");
    std::string unit = PlatformAdsSettings::GetInterstitialId(sceneKey);
    if (unit.empty()) {
        eng::Log::Info("[Pub_ToBid] interstitial scene key does not exist");
        return;
    }
    // One object per unit, as for rewarded ads, so scenes that resolve to the same unit share it.
    auto& ad = _interstitialMap[unit];
    if (!ad) {
        ad = GetToBidPlugin()->NewInterstitialAd(AdRequest{unit});
        ad->SetListener(std::make_shared<tobidsdk::IntersititialAdListener>());
    }
    ad->LoadAd();
}

bool ToBidAdsHelper::IsInterstitialAdsReady(const std::string& sceneKey) {
    std::string unit = PlatformAdsSettings::GetInterstitialId(sceneKey);
    auto it = unit.empty() ? _interstitialMap.end() : _interstitialMap.find(unit);
    if (it == _interstitialMap.end()) return false;
    if (it->second->IsReady()) return true;
    // Starts a load for a later query. Unlike the rewarded query, this one sends no tracking
    // event.
    it->second->LoadAd();
    return false;
}

// onComplete is handed on in each path: to the listener when an ad is shown, or straight to
// InvokeCallBack when there is no unit or no ready ad. A caller can therefore continue its flow
// from this callback alone.
void ToBidAdsHelper::HandleInterstitialAdsShow(const std::string& sceneKey, std::function<void()> onComplete,
                                               bool isCallBackMainThread) {
    eng::Log::Info("[Pub_ToBid] HandleInterstitialAdsShow");
    std::string unit = PlatformAdsSettings::GetInterstitialId(sceneKey);
    if (!unit.empty()) {
        auto it = _interstitialMap.find(unit);
        if (it != _interstitialMap.end() && it->second->IsReady()) {
            eng::Log::Info("[Pub_ToBid] interstitial ready and show");
            // A new listener brings a fresh completed_ flag; with a reused one, Complete() would
            // swallow the second show's completion.
            auto listener = std::make_shared<tobidsdk::IntersititialAdListener>();
            listener->completeAction = onComplete;
            listener->isCallBackMainThread = isCallBackMainThread;
            it->second->SetListener(listener);
            it->second->Show();
            HandleInterstitialAdsFetch(sceneKey);
            // Leaves onComplete to the listener. Falling through would run it while the ad is
            // still up, and again when it closes.
            return;
        }
        PubDataTrack::Instance().SendTrackEvent("INTERSTITIAL_SHOW_NOT_READY",
                                                TrackProps{{"scene", sceneKey}});
        eng::Log::Info("[Pub_ToBid] interstitial not ready");
        // The load is requested before the callback runs, so it is already under way when the
        // caller goes on.
        HandleInterstitialAdsFetch(sceneKey);
    }
    // Nothing was shown: the caller goes on.
    InvokeCallBack(onComplete, isCallBackMainThread);
}

// --- banner ---

void ToBidAdsHelper::HandleBannerAdsFetch(const std::string& sceneKey) {
    eng::Log::Info("[Pub_ToBid] HandleBannerAdsFetch");
    std::string unit = PlatformAdsSettings::GetBannerId(sceneKey);
    if (unit.empty()) {
        eng::Log::Info("[Pub_ToBid] banner scene key does not exist");
        return;
    }
    auto& ad = _bannerMap[unit];
    if (!ad) {
        ad = GetToBidPlugin()->NewBannerAd(AdRequest{unit});
        auto listener = std::make_shared<tobidsdk::BannerAdListener>();
        // Lets OnBannerAdClosed reach the banner to destroy it; it is set before the listener is
        // attached, so no callback finds it unset. A banner show takes no caller actions, so this
        // listener is not replaced later.
        listener->ad = ad;
        ad->SetListener(listener);
    }
    ad->LoadAd();
}

void ToBidAdsHelper::HandleBannerAdsShow(const std::string& sceneKey) {
    eng::Log::Info("[Pub_ToBid] HandleBannerAdsShow");
    std::string unit = PlatformAdsSettings::GetBannerId(sceneKey);
    if (unit.empty()) return;
    auto it = _bannerMap.find(unit);
    if (it != _bannerMap.end() && it->second->IsReady()) {
        eng::Log::Info("[Pub_ToBid] banner ready and show");
        int w = eng::Screen::width();
        // Full width in a 6.4 to 1 shape. On a screen of 1080 by 1920, h is 168 (168.75 cut to an
        // integer) and y is 1920 - 168 - 50 = 1702, so y + h ends 50 short of the screen height.
        int h = static_cast<int>(w / 6.4);
        it->second->Show(Rect{0, eng::Screen::height() - h - 50, w, h});
    } else {
        eng::Log::Info("[Pub_ToBid] banner not ready");
    }
    HandleBannerAdsFetch(sceneKey);
}

void ToBidAdsHelper::HandleBannerAdsClose(const std::string& sceneKey) {
    eng::Log::Info("[Pub_ToBid] HandleBannerAdsClose");
    std::string unit = PlatformAdsSettings::GetBannerId(sceneKey);
    if (unit.empty()) return;
    auto it = _bannerMap.find(unit);
    // Hide needs no ready check and leaves the object in the map for a later show, whereas
    // OnBannerAdClosed destroys the banner and has it forgotten.
    if (it != _bannerMap.end())
        it->second->Hide();
    else
        eng::Log::Info("[Pub_ToBid] banner not ready");
    HandleBannerAdsFetch(sceneKey);
}

// Has to run on the main thread, as the map is used without a lock. owner_before compares
// ownership and not pointers, so it works even when `ad` has expired. If two closes queue two
// tasks, the first erases the banner, a fetch may then create a new one, and the second task finds
// a different owner and leaves it.
void ToBidAdsHelper::ForgetBanner(const std::string& unit, const std::weak_ptr<BannerAd>& ad) {
    auto it = _bannerMap.find(unit);
    if (it == _bannerMap.end()) return;
    // Only the very object that was disposed of (a newer one stays).
    if (!ad.owner_before(it->second) && !it->second.owner_before(ad)) _bannerMap.erase(it);
}
