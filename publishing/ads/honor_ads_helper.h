#pragma once
// The Honor channel's ad adapter over Honor's ad SDK: starts the SDK with an
// app id and key and loads a rewarded video for "default", shows it with a
// one-shot reward hook per show, reloads at once when the player closes a
// video and 5 s after a failed load (with the last scene key that reached
// the SDK), and loads a 1280 x 720 banner that it places at the bottom of
// the host activity's content view as soon as it loads, taking it away when
// the player picks a reason in its dislike menu. Unit ids come straight from
// the ad-unit table's maps. Nothing in the vivo build drives it.
//
// A driver calls InitHonorAds, then EnableHonor, and DestroyHonor last, on
// the main thread. The SDK's answers run on its threads; view work on the
// Android UI thread; game work reaches the main thread through the queue.
#include <atomic>
#include <cstdint>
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

namespace honor {

namespace datamodel {
class RewardExpressAd {
  public:
    explicit RewardExpressAd(eng::java::Value ad) : _ad(std::move(ad)) {}
    void show(const eng::java::Value& activity, const std::shared_ptr<JavaListenerProxy>& statusListener);
    void release();

  private:
    eng::java::Value _ad;
};
class BannerExpressAd {
  public:
    explicit BannerExpressAd(eng::java::Value ad) : _ad(std::move(ad)) {}
    void setDislikeClickListener(const std::shared_ptr<JavaListenerProxy>& listener);
    eng::java::Value getExpressAdView();
    void release();
    void setWidth(int32_t width);
    void setHeight(int32_t height);
    void setIntervalTime(int64_t millis);
    void refresh();

  private:
    eng::java::Value _ad;
};
class RewardItem {
  public:
    explicit RewardItem(eng::java::Value item) : _item(std::move(item)) {}
    std::string getType() const;
    double getAmount() const;

  private:
    eng::java::Value _item;
};
class RewardBundle {
  public:
    explicit RewardBundle(eng::java::Value bundle) : _bundle(std::move(bundle)) {}
    int32_t getInt(const std::string& key) const;
    std::string getString(const std::string& key) const;

  private:
    eng::java::Value _bundle;
};
}  // namespace datamodel

namespace listener {
// The SDK's reward confirmation: only logs.
class HnRewardListener : public JavaListenerProxy {
  public:
    static constexpr const char* REWARD_ACTION = "reward_action";
    static constexpr const char* AD_ID = "ad_id";
    static constexpr const char* REQUEST_ID = "request_id";
    static constexpr const char* ADUNIT_ID = "adunit_id";
    static constexpr const char* APP_PACKAGE = "app_package";
    HnRewardListener() : JavaListenerProxy("com.hihonor.adsdk.base.init.HnRewardListener") {}

  protected:
    Methods JavaMethods() override;
};
class HnRewardAdLoadListener : public JavaListenerProxy {
  public:
    HnRewardAdLoadListener() : JavaListenerProxy("com.hihonor.adsdk.base.api.reward.RewardAdLoadListener") {}
    pubads::AdEvent<std::shared_ptr<datamodel::RewardExpressAd>> OnLoadSuccess;
    pubads::AdEvent<std::string, std::string> OnFailed;

  protected:
    Methods JavaMethods() override;
};
class HnRewardAdStatusListener : public JavaListenerProxy {
  public:
    HnRewardAdStatusListener()
        : JavaListenerProxy("com.hihonor.adsdk.base.api.reward.RewardExpressAd$RewardAdStatusListener") {}
    pubads::AdEvent<> OnRewardAdOpened;
    pubads::AdEvent<> OnRewardAdClosed;
    pubads::AdEvent<int32_t> OnVideoError;
    pubads::AdEvent<std::shared_ptr<datamodel::RewardItem>> OnRewarded;

  protected:
    Methods JavaMethods() override;
};
class HnBannerAdLoadListener : public JavaListenerProxy {
  public:
    HnBannerAdLoadListener() : JavaListenerProxy("com.hihonor.adsdk.base.api.banner.BannerAdLoadListener") {}
    pubads::AdEvent<std::shared_ptr<datamodel::BannerExpressAd>> OnLoadSuccess;
    pubads::AdEvent<std::string, std::string> OnFailed;

  protected:
    Methods JavaMethods() override;
};
class HnDislikeItemClickListener : public JavaListenerProxy {
  public:
    HnDislikeItemClickListener()
        : JavaListenerProxy("com.hihonor.adsdk.base.callback.DislikeItemClickListener") {}
    pubads::AdEvent<int32_t, eng::java::Value, eng::java::Value> OnFeedItemClick;
    pubads::AdEvent<> OnCancel;
    pubads::AdEvent<> OnShow;

  protected:
    Methods JavaMethods() override;
};
}  // namespace listener

class HonorAdsHelper : public Singleton<HonorAdsHelper>, public pubads::ChannelAds {
  public:
    void InitHonorAds(const std::string& appId, const std::string& appKey);
    void EnableHonor();
    void LoadRewardAds(const std::string& sceneKey);
    // Not ready: "not ready" and a reload of the remembered key 5 s later;
    // `finishAc` is dropped. Otherwise one more reward hook joins the status
    // listener: at the next reward every hook still waiting runs its own
    // show's action once, oldest first.
    void ShowRewardAd(std::function<void()> finishAc, bool isCallBackMainThread);
    bool IsRewardedAdsReady() const { return _rewardExpressAd.load() != nullptr; }
    void LoadBannerAds(const std::string& sceneKey);
    void ShowBannerAds();
    bool IsBannerAdsReady() const { return _bannerExpressAd.load() != nullptr; }
    void DestroyHonor();

    // Tests play the SDK on it.
    std::shared_ptr<listener::HnRewardAdStatusListener> statusListener() const;

  private:
    friend class Singleton<HonorAdsHelper>;
    HonorAdsHelper() : ChannelAds("[Pub_Honor]") {}

    void InitListener();
    void DelayLoadRewardAds(const std::string& sceneKey);
    void OnLoadSuccess(const std::shared_ptr<datamodel::RewardExpressAd>& ad);
    void OnFailed(const std::string& code, const std::string& message);
    void OnRewardAdClosed();
    void OnBannerLoadSuccess(const std::shared_ptr<datamodel::BannerExpressAd>& ad);
    void OnFeedItemClick();

    std::unique_ptr<eng::java::Class> _adsClass;
    std::atomic<std::shared_ptr<datamodel::RewardExpressAd>> _rewardExpressAd;
    std::atomic<std::shared_ptr<datamodel::BannerExpressAd>> _bannerExpressAd;
    std::shared_ptr<listener::HnRewardAdLoadListener> _rewardAdLoadListener;
    std::shared_ptr<listener::HnRewardAdStatusListener> _statusListener;
    std::shared_ptr<listener::HnBannerAdLoadListener> _adLoadListener;
    std::shared_ptr<listener::HnDislikeItemClickListener> _dislikeItemClickListener;
};

}  // namespace honor
