#pragma once
// The Xiaomi channel's ad adapter over Xiaomi's ad mediation SDK: starts the
// SDK with the channel's app id and name, loads and shows rewarded videos,
// full-screen interstitials and bottom banners by the ad-unit table's maps
// (no "default" fallback), reloads a video or interstitial right after each
// show and retries a failed or empty load of either after 5 s, always for
// "default". Nothing in the vivo build drives it.
//
// Threads: the public calls run on the caller's (main) thread; the SDK's
// answers arrive on its Java threads and update the held ads there; the
// delayed reloads run on the main thread; the banner container is made on
// the Android UI thread. Every held reference is read and replaced whole.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/ads/mi_ads_models.h"

namespace xiaomi {

class MiAds {
  public:
    static void Init(const std::string& appId, const std::string& appName, bool debug,
                     const std::shared_ptr<listener::MediationConfigInitListener>& proxy);
    // The SDK's handles are let go also when a Java call fails; the failure
    // is thrown on.
    static void Init(const std::string& appId, const std::string& appName, const eng::java::Value& config,
                     const std::shared_ptr<listener::MediationConfigInitListener>& proxy);
    static eng::java::Value CreateMIMOAdSdkConfig(bool debug);
    static void SetPersonalizedAdEnabled(bool enabled);
};

class MiAdsHelper : public Singleton<MiAdsHelper> {
  public:
    static constexpr double kRetrySeconds = 5;

    void InitMiAds();
    void RequestRewardAds(const std::string& sceneKey);
    // Without a loaded video: "not ready", a reload 5 s later, and `finish`
    // is dropped. Otherwise shows it and asks for the next one at once; each
    // reward runs `finish` once (through the main-thread queue when
    // `mainThread`, else on the SDK's thread).
    void ShowRewardAd(std::function<void()> finish, bool mainThread);
    bool IsRewardedAdsReady() const { return _rewardVideoAd.load() != nullptr; }
    void RequestFullScreenInterstitialAd(const std::string& sceneKey);
    void ShowFullScreenInterstitialAd(bool mainThread);
    bool IsFullScreenInterstitialAdsReady() const { return _fullScreenInterstitialAd.load() != nullptr; }
    void RequestBannerAd(const std::string& sceneKey);
    void ShowBannerAd();
    bool IsBannerAdsReady() const { return _bannerAd.load() != nullptr; }
    // Destroys the held ads on the Android main thread; the references stay.
    void DestoryMiAds();

    // The container of the latest banner request (tests).
    eng::java::Value bannerContainer() const;

  private:
    friend class Singleton<MiAdsHelper>;
    MiAdsHelper() = default;

    void InitSuccess();
    void InitFailed(int32_t code);
    void OnRewardVideoAdLoaded(const std::shared_ptr<datamodel::MMRewardVideoAd>& ad);
    void OnRewardVideoAdLoadError(const std::shared_ptr<datamodel::MMAdError>& error);
    void OnFullScreenInterstitialAdLoaded(const std::shared_ptr<datamodel::MMFullScreenInterstitialAd>& ad);
    void OnFullScreenInterstitialAdLoadError(const std::shared_ptr<datamodel::MMAdError>& error);
    void OnBannerAdLoaded(const std::vector<std::shared_ptr<datamodel::MMBannerAd>>& ads);
    void OnBannerAdLoadError(const std::shared_ptr<datamodel::MMAdError>& error);
    static void OnRewardVideoRewardHandler(const std::function<void()>& finish, bool mainThread,
                                           const std::shared_ptr<datamodel::MMRewardVideoAd>& ad,
                                           const std::shared_ptr<datamodel::MMAdReward>& reward);
    static void OnFullScreenInterstitialAdShowHandler(
        const std::shared_ptr<datamodel::MMFullScreenInterstitialAd>& ad);
    void AddContainerView();
    void DestoryAds();
    void DelayRequestRewardAds();
    void DelayRequestFullScreenInterstitialAd();

    template <class T>
    using Slot = std::atomic<std::shared_ptr<T>>;
    Slot<listener::MediationConfigInitListener> _mediationConfigInitListener;
    Slot<listener::RewardVideoAdListener> _rewardVideoAdListener;
    Slot<datamodel::MMRewardVideoAd> _rewardVideoAd;
    Slot<listener::RewardVideoAdInteractionListener> _rewardVideoAdInteractionListener;
    Slot<listener::FullScreenInterstitialAdInteractionListener> _fullScreenInterstitialAdInteractionListener;
    Slot<eng::java::Instance> _bannerContainer;
    Slot<datamodel::MMBannerAd> _bannerAd;
    Slot<datamodel::MMFullScreenInterstitialAd> _fullScreenInterstitialAd;
    Slot<listener::AdBannerActionListener> _adBannerActionListener;
    Slot<listener::BannerAdListener> _bannerAdListener;
    Slot<listener::FullScreenInterstitialAdListener> _fullScreenInterstitialAdListener;
    // The 5 s reloads; dropped with the adapter.
    pubads::DelayedCalls retries_;
};

}  // namespace xiaomi
