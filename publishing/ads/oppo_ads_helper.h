#pragma once
// The OPPO channel's ad adapter over OPPO's mobile ad SDK: starts the SDK,
// loads a rewarded video for "default" once it has started, shows it with a
// one-shot reward hook per show, reloads at once after a close and 5 s after
// a failed load (with the last scene key that found a unit), and shows a
// banner at the bottom of the screen as soon as the SDK reports it ready.
// Unit ids come straight from the ad-unit table's maps, without the
// "default" fallback. Nothing in the vivo build drives it.
//
// A driver calls InitOppoAds then EnableOppo on the main thread, asks
// IsRewardVideoAdReady before ShowRewardVideoAd, and DestroyOppoAds last.
// The SDK's answers run on its Java threads; view work on the UI thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/ads/channel_ads.h"
#include "publishing/core/java_proxy.h"

namespace oppo {
// The SDK's listener interfaces as events, raised on the calling Java thread.
class IInitListener : public JavaListenerProxy {
  public:
    IInitListener() : JavaListenerProxy("com.heytap.msp.mobad.api.listener.IInitListener") {}
    pubads::AdEvent<> OnSuccess;
    pubads::AdEvent<std::string> OnFailed;

  protected:
    Methods JavaMethods() override;
};
class IRewardVideoAdListener : public JavaListenerProxy {
  public:
    IRewardVideoAdListener()
        : JavaListenerProxy("com.heytap.msp.mobad.api.listener.IRewardVideoAdListener") {}
    pubads::AdEvent<eng::java::Value::Array> OnReward;
    pubads::AdEvent<> OnAdSuccess;
    pubads::AdEvent<int32_t, std::string> OnAdFailed;
    pubads::AdEvent<int64_t> OnVideoPlayClose;

  protected:
    Methods JavaMethods() override;
};
class IBannerAdListener : public JavaListenerProxy {
  public:
    IBannerAdListener() : JavaListenerProxy("com.heytap.msp.mobad.api.listener.IBannerAdListener") {}
    pubads::AdEvent<> OnAdReady;
    pubads::AdEvent<> OnAdClose;
    pubads::AdEvent<> OnAdShow;
    pubads::AdEvent<> OnAdClick;
    pubads::AdEvent<int32_t, std::string> OnFailed;

  protected:
    Methods JavaMethods() override;
};
}  // namespace oppo

class OppoAdsHelper : public Singleton<OppoAdsHelper>, public pubads::ChannelAds {
  public:
    void InitOppoAds();
    void EnableOppo();
    void LoadRewardVideoAd(const std::string& sceneKey);
    // False before any load, else the SDK's "isReady".
    bool IsRewardVideoAdReady();
    // Not ready: "not ready" and a reload of the remembered key 5 s later;
    // `finish` is dropped. Otherwise one more reward hook joins the shared
    // listener: at the next reward every hook still waiting runs its own
    // show's action once, oldest first.
    void ShowRewardVideoAd(std::function<void()> finish, bool mainThread);
    void LoadBannerAd(const std::string& sceneKey);
    bool IsBannerAdReady() const { return _bannerAdReady; }
    void ShowBannerAd();
    void DestroyOppoAds();

    // The listeners InitOppoAds made (tests play the SDK on them).
    std::shared_ptr<oppo::IRewardVideoAdListener> videoAdListener() const;
    std::shared_ptr<oppo::IBannerAdListener> bannerAdListener() const;

  private:
    friend class Singleton<OppoAdsHelper>;
    OppoAdsHelper() : ChannelAds("[Pub_OPPO]") {}

    void OnInitSuccess();
    void OnInitFailed(const std::string& message);
    void OnVideoSuccess();
    void OnVideoFailed(int32_t code, const std::string& message);
    void OnVideoPlayClose(int64_t);
    void OnBannerAdReady();
    void OnBannerAdFailed(int32_t code, const std::string& message);
    void DelayLoadRewardAds(const std::string& sceneKey);

    eng::java::Value _rewardVideoAd;
    eng::java::Value _bannerAd;
    std::atomic<bool> _bannerAdReady{false};
    std::shared_ptr<oppo::IRewardVideoAdListener> _videoAdListener;
    std::shared_ptr<oppo::IBannerAdListener> _bannerAdListener;
};
