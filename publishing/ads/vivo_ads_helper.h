#pragma once
// The vivo build's ad adapter over the vivo ad SDK (through the Java
// bridge): it starts the SDK, keeps one rewarded video loaded for the scene
// key "default", shows it when the game asks, hands the reward to the caller
// once, loads the next video as soon as one is shown and tries a failed load
// again every 5 s. It can also load a banner (30 s refresh) and place it in
// a container at the bottom of the host activity's content view.
//
// Threads: the facade calls on the main thread. The SDK's callbacks arrive
// on its own threads through the listener proxies and run the handlers
// there (the ready flag, the held ad objects, the banner view and the next
// load); everything they share with the main thread is swapped whole
// atomically. Game work leaves the SDK threads only through the main-thread
// queue; views change only on the Android UI thread.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/ads/listener_proxy.h"

// The SDK's error object.
class VivoAdError {
  public:
    explicit VivoAdError(eng::java::Value error) : _vivoAdError(std::move(error)) {}
    int32_t getCode() const;
    std::string getMsg() const;
    eng::java::Value _vivoAdError;
};
using VivoAdErrorPtr = std::shared_ptr<const VivoAdError>;  // null: none given

// The listener proxies: each Java method raises its event on the SDK's
// thread. Made with Make(); the proxy holds the events, not the listener.
struct VInitListener {
    static constexpr const char* kInterface = "com.vivo.mobilead.manager.VInitCallback";
    struct Events {
        pubads::AdEvent<> OnSuccess;
        pubads::AdEvent<VivoAdErrorPtr> OnFailed;
    };
    std::shared_ptr<Events> events;
    eng::java::ObjectRef proxy;
    static std::shared_ptr<VInitListener> Make();
};

struct VRewardVideoAdListener {
    static constexpr const char* kInterface =
        "com.vivo.mobilead.unified.reward.UnifiedVivoRewardVideoAdListener";
    struct Events {
        pubads::AdEvent<> OnAdReady;
        pubads::AdEvent<VivoAdErrorPtr> OnAdFailed;
        pubads::AdEvent<> OnAdClick;
        pubads::AdEvent<> OnAdShow;
        pubads::AdEvent<> OnAdClose;
        pubads::AdEvent<> OnRewardVerify;
    };
    std::shared_ptr<Events> events;
    eng::java::ObjectRef proxy;
    static std::shared_ptr<VRewardVideoAdListener> Make();
};

struct VMediaListener {
    static constexpr const char* kInterface = "com.vivo.mobilead.unified.base.callback.MediaListener";
    struct Events {
        pubads::AdEvent<> OnVideoStart;
        pubads::AdEvent<> OnVideoPause;
        pubads::AdEvent<> OnVideoPlay;
        pubads::AdEvent<VivoAdErrorPtr> OnVideoError;
        pubads::AdEvent<> OnVideoCompletion;
        pubads::AdEvent<> OnVideoCached;
    };
    std::shared_ptr<Events> events;
    eng::java::ObjectRef proxy;
    static std::shared_ptr<VMediaListener> Make();
};

struct VBannerAdListener {
    static constexpr const char* kInterface = "com.vivo.mobilead.unified.banner.UnifiedVivoBannerAdListener";
    struct Events {
        pubads::AdEvent<eng::java::ObjectRef> OnAdReady;  // the banner view
        pubads::AdEvent<VivoAdErrorPtr> OnAdFailed;
        pubads::AdEvent<> OnAdClick;
        pubads::AdEvent<> OnAdShow;
        pubads::AdEvent<> OnAdClose;
    };
    std::shared_ptr<Events> events;
    eng::java::ObjectRef proxy;
    static std::shared_ptr<VBannerAdListener> Make();
};

class VivoAdsHelper : public Singleton<VivoAdsHelper> {
  public:
    static constexpr double kReloadDelaySeconds = 5;
    static constexpr int32_t kBannerRefreshSeconds = 30;

    void InitVivoAds();
    // Requests a video for the unit of the scene key in the table's rewarded
    // map (no "default" fallback). Main thread or an SDK thread.
    void LoadRewardVideoAd(const std::string& sceneKey);
    // Not ready: logs and reloads the remembered key 5 s later; `finishAc`
    // is never called for this request. Otherwise shows the video; the
    // reward runs `finishAc` once, through the main-thread queue when
    // `isCallBackMainThread`, else on the SDK's thread.
    void ShowRewardVideoAd(std::function<void()> finishAc, bool isCallBackMainThread);
    // Set by the SDK's ready callback, cleared only by a failed load.
    bool IsRewardVideoAdReady() const { return _isVideoReady.load(); }

    void LoadBannerAd(const std::string& sceneKey);
    void ShowBannerAd();
    bool IsBannerAdReady() const { return _adView.load() != nullptr; }

    // Detaches the handlers (the proxies stay, so later SDK callbacks reach
    // nothing here), drops the pending reloads and empties the banner
    // container on the UI thread.
    void DestroyVivoAds();

    // For tests.
    std::string rewardVideoSceneKey() const;
    eng::java::ObjectRef rewardVideoAd() const { return _rewardVideoAd.load(); }
    eng::java::ObjectRef bannerContainer() const { return _bannerContainer.load(); }
    bool rewardPending() const { return reward_.IsPending(); }

  private:
    friend class Singleton<VivoAdsHelper>;
    VivoAdsHelper() = default;
    ~VivoAdsHelper() override;

    void OnInitSuccess();
    void OnInitFailed(const VivoAdErrorPtr& error);
    void OnVideoAdReady();
    void OnVideoAdFailed(const VivoAdErrorPtr& error);
    void OnVideoAdShow();
    void OnVideoError(const VivoAdErrorPtr& error);
    void OnRewardVerified();
    void OnBannerAdReady(const eng::java::ObjectRef& view);
    void OnBannerAdFailed(const VivoAdErrorPtr& error);
    void OnBannerAdClick();
    void OnBannerAdShow();
    void OnBannerAdClose();
    void InitListener();
    void EnableVivo();
    void DelayLoadRewardVideoAd(const std::string& sceneKey);
    void AddContainerView(const eng::java::ObjectRef& bannerView);

    std::atomic<bool> _isVideoReady{false};
    std::atomic<eng::java::ObjectRef> _rewardVideoAd;
    std::atomic<std::shared_ptr<VRewardVideoAdListener>> _videoAdListener;
    std::atomic<std::shared_ptr<VMediaListener>> _mediaListener;
    std::atomic<std::shared_ptr<VBannerAdListener>> _bannerAdListener;
    std::atomic<eng::java::ObjectRef> _bannerAd;
    std::atomic<eng::java::ObjectRef> _adView;
    std::atomic<eng::java::ObjectRef> _bannerContainer;
    std::atomic<eng::java::ObjectRef> _rootView;
    std::atomic<bool> containerAttached_{false};
    std::atomic<std::shared_ptr<const std::string>> _rewardVideoSceneKey{
        std::make_shared<const std::string>()};
    pubads::RewardHook reward_;
    pubads::DelayedCalls reloads_;
    // The handlers EnableVivo attached, to detach them again.
    std::vector<std::function<void()>> detach_;
    std::vector<std::function<void()>> initDetach_;  // the start's own listener
};
