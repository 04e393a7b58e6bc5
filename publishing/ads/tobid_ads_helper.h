#pragma once
// The ad adapter of the ToBid mediation network, over the ToBid plug-in
// (platform/tobid_plugin.h). One plug-in ad object per unit id and ad kind,
// so scene keys that resolve to one unit share it; every unit of the ad-unit
// table is loaded at start; units are looked up by scene key with the
// table's "default" fallback; every shown ad's revenue goes to analytics. A
// rewarded video counts only when at least 2 s of the engine's real clock
// passed between its show and its reward. Started by the iOS facade.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/singleton.h"
#include "platform/tobid_plugin.h"

namespace tobidsdk {

// A rewarded video's listener. Made by a fetch without actions; a show
// attaches a fresh one with the caller's.
class RewardVideoAdListener final : public platform::tobid::RewardVideoListener {
  public:
    std::function<void()> rewardAction;
    std::function<void()> cancelAction;
    bool isCallBackMainThread = false;

    void OnVideoAdLoadSuccess(const std::string& placementId) override;
    void OnVideoAdLoadError(const std::string& placementId, const platform::tobid::Error& error) override;
    void OnVideoAdPlayStart(const std::string& placementId, const platform::tobid::AdInfo& info) override;
    void OnVideoAdPlayEnd(const std::string& placementId) override;
    void OnVideoAdPlayError(const std::string& placementId, const platform::tobid::Error& error) override;
    void OnVideoAdClicked(const std::string& placementId) override;
    void OnVideoAdRewarded(const std::string& placementId,
                           const platform::tobid::RewardInfo& reward) override;
    void OnVideoAdSkipped(const std::string& placementId) override;
    void OnVideoAdClosed(const std::string& placementId) override;
};

class IntersititialAdListener final : public platform::tobid::InterstitialListener {
  public:
    std::function<void()> completeAction;
    bool isCallBackMainThread = false;

    void OnInterstitialAdLoadSuccess(const std::string& placementId) override;
    void OnInterstitialAdLoadError(const std::string& placementId,
                                   const platform::tobid::Error& error) override;
    void OnInterstitialAdPlayStart(const std::string& placementId,
                                   const platform::tobid::AdInfo& info) override;
    void OnInterstitialAdPlayEnd(const std::string& placementId) override;
    void OnInterstitialAdPlayError(const std::string& placementId,
                                   const platform::tobid::Error& error) override;
    void OnInterstitialAdClicked(const std::string& placementId) override;
    void OnInterstitialAdClosed(const std::string& placementId) override;

  private:
    // The close and a video error may both come: the caller goes on once.
    std::atomic<bool> completed_{false};
    void Complete();
};

class BannerAdListener final : public platform::tobid::BannerListener {
  public:
    // The banner this listener hears, disposed of when the plug-in closes it.
    std::weak_ptr<platform::tobid::BannerAd> ad;

    void OnBannerAdLoadSuccess(const std::string& placementId) override;
    void OnBannerAdLoadError(const std::string& placementId, const platform::tobid::Error& error) override;
    void OnBannerAdShown(const std::string& placementId, const platform::tobid::AdInfo& info) override;
    void OnBannerAdClicked(const std::string& placementId) override;
    void OnBannerAdClosed(const std::string& placementId) override;
};

}  // namespace tobidsdk

class ToBidAdsHelper : public Singleton<ToBidAdsHelper> {
  public:
    static constexpr double kMinRewardSeconds = 2;

    void InitToBid(const std::string& channel);

    void HandleRewardedAdsFetch(const std::string& sceneKey);
    // Loads a held object that is not ready again; tracks the answer.
    bool IsRewardedAdsReady(const std::string& sceneKey);
    // `finishAc` after a reward that came at least 2 s after the show,
    // `cancelAc` after a quicker one or a skip; neither when nothing is shown.
    void HandleRewardedAdsShow(std::function<void()> finishAc, const std::string& sceneKey,
                               bool isCallBackMainThread, std::function<void()> cancelAc);

    void HandleInterstitialAdsFetch(const std::string& sceneKey);
    bool IsInterstitialAdsReady(const std::string& sceneKey);
    // `onComplete` once the shown interstitial ends, or at once when nothing
    // is shown.
    void HandleInterstitialAdsShow(const std::string& sceneKey, std::function<void()> onComplete,
                                   bool isCallBackMainThread);

    void HandleBannerAdsFetch(const std::string& sceneKey);
    void HandleBannerAdsShow(const std::string& sceneKey);
    void HandleBannerAdsClose(const std::string& sceneKey);

    // A banner the plug-in closed (and that was disposed of) leaves the
    // adapter, so the next show or fetch makes a new one. Main thread.
    void ForgetBanner(const std::string& unit, const std::weak_ptr<platform::tobid::BannerAd>& ad);

  private:
    friend class Singleton<ToBidAdsHelper>;
    ToBidAdsHelper() = default;
    static void InvokeCallBack(const std::function<void()>& callback, bool isCallBackMainThread);
    // The reward action of a show: the minimum-time check.
    void CheckRewardTime(const std::string& sceneKey, const std::function<void()>& finishAc,
                         const std::function<void()>& cancelAc);

    std::map<std::string, std::shared_ptr<platform::tobid::InterstitialAd>> _interstitialMap;
    std::map<std::string, std::shared_ptr<platform::tobid::RewardVideoAd>> _rewardMap;
    std::map<std::string, std::shared_ptr<platform::tobid::BannerAd>> _bannerMap;
    // Written by shows on the main thread, read where the reward lands
    // (possibly the plug-in's thread).
    std::mutex showTimeMutex_;
    std::map<std::string, double> _rewardShowTimeMap;
};
