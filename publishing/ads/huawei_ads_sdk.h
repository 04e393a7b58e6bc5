#pragma once
// The thin bridge to Huawei's ad kit: each call forwards to one static method
// of the publisher's own Android class "com.qorv.pub.huawei.HuaweiAdsService"
// with the host activity first, and the caller's listener proxies get the
// answers as events, raised on the Java thread that calls. It looks up no
// unit, keeps no readiness and neither reloads nor retries: units, sizes,
// colours and containers are the caller's. Nothing in the vivo build calls it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "publishing/core/java_proxy.h"

namespace huawei {

// The codes of the failure events.
struct ErrorCode {
    static constexpr int32_t INTERNAL = 0, REUSED = 1, NOT_LOADED = 2, BACKGROUND = 3;
};

// Values a caller passes: Android ARGB colours, screen orientations and
// video autoplay settings.
struct Constants {
    static constexpr int32_t BLACK = -16777216, BLUE = -16776961, CYAN = -16711681, DKGRAY = -12303292,
                             GRAY = -7829368, GREEN = -16711936, LTGRAY = -3355444, MAGENTA = -65281,
                             RED = -65536, TRANSPARENT = 0, WHITE = -1, YELLOW = -256;
    static constexpr int32_t SCREEN_ORIENTATION_LANDSCAPE = 0, SCREEN_ORIENTATION_PORTRAIT = 1,
                             SCREEN_ORIENTATION_LOCKED = 14;
    static constexpr int32_t WIFI_ONLY = 0, BOTH_WIFI_AND_DATA = 1, FORBID_AUTO_PLAY = 2, INVALID = -1;
};

namespace datamodel {
// Each holds one Java object and calls its methods by name; a failing call
// is thrown on as JavaException.
class InterstitialAd {
  public:
    explicit InterstitialAd(eng::java::Value ad) : _ad(std::move(ad)) {}
    std::string getAdId() const;
    bool isLoaded() const;
    bool isLoading() const;
    void setAdId(const std::string& id);
    void show();
    void show(const eng::java::Value& activity);
    void setVideoConfiguration(const eng::java::Value& configuration);
    const eng::java::Value& java() const { return _ad; }

  private:
    eng::java::Value _ad;
};

class RewardAd {
  public:
    explicit RewardAd(eng::java::Value ad) : _ad(std::move(ad)) {}
    eng::java::Value getReward() const;
    bool isLoaded() const;
    std::string getData() const;
    std::string getUserId() const;
    void setVideoConfiguration(const eng::java::Value& configuration);
    const eng::java::Value& java() const { return _ad; }

  private:
    eng::java::Value _ad;
};

class Reward {
  public:
    explicit Reward(eng::java::Value reward) : _reward(std::move(reward)) {}
    std::string getName() const;
    int32_t getAmount() const;

  private:
    eng::java::Value _reward;
};

class BannerAdSize {
  public:
    static constexpr const char* kClass = "com.huawei.hms.ads.BannerAdSize";
    static constexpr const char* BANNER_SIZE_360_57 = "BANNER_SIZE_360_57";
    static constexpr const char* BANNER_SIZE_360_144 = "BANNER_SIZE_360_144";
    BannerAdSize() : _sizeClass(kClass) {}
    // The class's static field of that name.
    eng::java::Value getBannerSize(const std::string& name) const;

  private:
    eng::java::Class _sizeClass;
};
}  // namespace datamodel

namespace listener {
class AdListener : public JavaListenerProxy {
  public:
    AdListener() : JavaListenerProxy("com.qorv.pub.huawei.listener.IAdListener") {}
    pubads::AdEvent<std::shared_ptr<datamodel::InterstitialAd>> OnAdLoaded;
    pubads::AdEvent<> OnAdClicked;
    pubads::AdEvent<> OnAdClosed;
    pubads::AdEvent<int32_t> OnAdFailed;
    pubads::AdEvent<> OnAdImpression;
    pubads::AdEvent<> OnAdLeave;
    pubads::AdEvent<> OnAdOpened;

  protected:
    Methods JavaMethods() override;
};
class RewardAdLoadListener : public JavaListenerProxy {
  public:
    RewardAdLoadListener() : JavaListenerProxy("com.qorv.pub.huawei.listener.IRewardAdLoadListener") {}
    pubads::AdEvent<int32_t> OnRewardAdFailedToLoad;
    pubads::AdEvent<std::shared_ptr<datamodel::RewardAd>> OnRewardedLoaded;

  protected:
    Methods JavaMethods() override;
};
class RewardAdStatusListener : public JavaListenerProxy {
  public:
    RewardAdStatusListener() : JavaListenerProxy("com.qorv.pub.huawei.listener.IRewardAdStatusListener") {}
    pubads::AdEvent<> OnRewardAdClosed;
    pubads::AdEvent<int32_t> OnRewardAdFailedToShow;
    pubads::AdEvent<> OnRewardAdOpened;
    pubads::AdEvent<std::shared_ptr<datamodel::Reward>> OnRewarded;

  protected:
    Methods JavaMethods() override;
};
class SplashAdDisplayListener : public JavaListenerProxy {
  public:
    SplashAdDisplayListener() : JavaListenerProxy("com.qorv.pub.huawei.listener.ISplashAdDisplayListener") {}
    pubads::AdEvent<> OnAdShowed;
    pubads::AdEvent<> OnAdClick;

  protected:
    Methods JavaMethods() override;
};
class SplashAdLoadListener : public JavaListenerProxy {
  public:
    SplashAdLoadListener() : JavaListenerProxy("com.qorv.pub.huawei.listener.ISplashAdLoadListener") {}
    pubads::AdEvent<int32_t> OnAdFailedToLoad;
    pubads::AdEvent<> OnAdLoaded;
    pubads::AdEvent<> OnAdDismissed;

  protected:
    Methods JavaMethods() override;
};
}  // namespace listener

class HuaweiAdsSDK : public Singleton<HuaweiAdsSDK> {
  public:
    static constexpr const char* kServiceClass = "com.qorv.pub.huawei.HuaweiAdsService";

    // Made on the first call and kept.
    const eng::java::Class& GetHuaweiAdsClass();

    // A failing Java call is thrown on as JavaException.
    void LoadInterstitialAd(const std::string& unitId, const std::shared_ptr<listener::AdListener>& l);
    void LoadRewardAd(const std::string& unitId, const std::shared_ptr<listener::RewardAdLoadListener>& l);
    void ShowRewardAd(const datamodel::RewardAd& ad,
                      const std::shared_ptr<listener::RewardAdStatusListener>& l);
    void LoadBannerAd(const std::string& unitId, const eng::java::Value& size, int32_t colour,
                      const eng::java::Value& frameLayout, int32_t refreshTime,
                      const std::shared_ptr<listener::AdListener>& l);
    void StartLoadSplashAd(const std::string& unitId, int32_t orientation, bool video,
                           const std::shared_ptr<listener::SplashAdDisplayListener>& display,
                           const std::shared_ptr<listener::SplashAdLoadListener>& load);

  private:
    friend class Singleton<HuaweiAdsSDK>;
    HuaweiAdsSDK() = default;
    std::mutex m_;
    std::unique_ptr<eng::java::Class> _huaweiAdsClass;
};

}  // namespace huawei
