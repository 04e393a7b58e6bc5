/*
 * Wraps the SDK's ad flow in two groups of types that refer to each other: loaders and loaded ads
 * on one side, callback listeners on the other. A caller fills an MMAdConfig, passes it with a
 * load listener to a loader's Load, and gets the loaded ad or an MMAdError through that listener's
 * events. A rewarded video or full-screen interstitial then takes an interaction listener and
 * ShowAd, while a banner takes its listener in Show. Splash has no loaded-ad type, so one listener
 * covers its display and its failure. The config, ad and loader wrappers hold a single Java handle
 * and no other state.
 */
#pragma once
// Typed access to the Java side of Xiaomi's ad mediation SDK: the class names,
// the listener proxies (each Java callback raises one event, on the calling
// Java thread, with its Java objects wrapped) and the data models (handles
// of the SDK's objects that forward calls, and two copied records). Nothing
// here decides anything; a failing Java call is thrown on as JavaException.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/java_bridge.h"
#include "publishing/core/java_proxy.h"

namespace xiaomi {

// The names are in the form a Java class lookup expects: a dollar sign joins a nested class to its
// outer one, so MMAdConfig$Orientation is Orientation declared inside MMAdConfig. A wrong name
// still compiles and shows up only when the class is looked up. Where a name spans two literals
// they join with nothing between, so the dollar sign at the end of the first must stay.
struct Constants {
    static constexpr const char* MiMoNewSdk = "com.xiaomi.ad.mediation.mimonew.MiMoNewSdk";
    static constexpr const char* MIMOAdSdkConfig = "com.xiaomi.ad.mediation.mimonew.MIMOAdSdkConfig";
    static constexpr const char* MIMOAdSdkConfigBuilder =
        "com.xiaomi.ad.mediation.mimonew.MIMOAdSdkConfig$Builder";
    static constexpr const char* MMAdConfig = "com.xiaomi.ad.mediation.MMAdConfig";
    static constexpr const char* Orientation = "com.xiaomi.ad.mediation.MMAdConfig$Orientation";
    static constexpr const char* MediationConfigInitListener =
        "com.xiaomi.ad.mediation.internal.config.IMediationConfigInitListener";
    static constexpr const char* MMAdReward = "com.xiaomi.ad.mediation.rewardvideoad.MMAdReward";
    static constexpr const char* MMAdRewardVideo = "com.xiaomi.ad.mediation.rewardvideoad.MMAdRewardVideo";
    static constexpr const char* MMRewardVideoAd = "com.xiaomi.ad.mediation.rewardvideoad.MMRewardVideoAd";
    static constexpr const char* RewardVideoAdListener =
        "com.xiaomi.ad.mediation.rewardvideoad.MMAdRewardVideo$RewardVideoAdListener";
    static constexpr const char* RewardVideoAdInteractionListener =
        "com.xiaomi.ad.mediation.rewardvideoad.MMRewardVideoAd$RewardVideoAdInteractionListener";
    static constexpr const char* MMAdBanner = "com.xiaomi.ad.mediation.bannermimo.MMAdBanner";
    static constexpr const char* BannerAdListener =
        "com.xiaomi.ad.mediation.bannermimo.MMAdBanner$BannerAdListener";
    static constexpr const char* AdBannerActionListener =
        "com.xiaomi.ad.mediation.bannermimo.MMBannerAd$AdBannerActionListener";
    static constexpr const char* MMAdFullScreenInterstitial =
        "com.xiaomi.ad.mediation.fullscreeninterstitial.MMAdFullScreenInterstitial";
    static constexpr const char* FullScreenInterstitialAdListener =
        "com.xiaomi.ad.mediation.fullscreeninterstitial.MMAdFullScreenInterstitial$"
        "FullScreenInterstitialAdListener";
    static constexpr const char* MMFullScreenInterstitialAd =
        "com.xiaomi.ad.mediation.fullscreeninterstitial.MMFullScreenInterstitialAd";
    static constexpr const char* FullScreenInterstitialAdInteractionListener =
        "com.xiaomi.ad.mediation.fullscreeninterstitial.MMFullScreenInterstitialAd$"
        "FullScreenInterstitialAdInteractionListener";
    static constexpr const char* MMAdSplash = "com.xiaomi.ad.mediation.splashad.MMAdSplash";
    static constexpr const char* SplashAdInteractionListener =
        "com.xiaomi.ad.mediation.splashad.MMAdSplash$SplashAdInteractionListener";
};

namespace listener {
// The loaders and ads take listeners, and the listeners' events carry ads, so one side has to be
// declared ahead. Names alone are enough here because the data models mention listeners only as
// shared_ptr references in parameters. MediationConfigInitListener is left out since no data model
// takes it.
class RewardVideoAdListener;
class RewardVideoAdInteractionListener;
class FullScreenInterstitialAdListener;
class FullScreenInterstitialAdInteractionListener;
class BannerAdListener;
class AdBannerActionListener;
class SplashAdInteractionListener;
}  // namespace listener

namespace datamodel {

// Copied records: the Java object's public fields read once, in order; the
// handle is let go afterwards, also when a read fails.
struct MMAdError {
    // The number alone does not tell a load failure from a show failure: LOAD_RENDER_ERROR (-2300)
    // and LOAD_SDK_INIT_FAIL (-9000) lie below the SHOW_ codes (-2000 to -2200). Compare with the
    // constants rather than testing a range.
    static constexpr int32_t LOAD_NO_AD = -100, LOAD_TIMEOUT = -200, LOAD_REQUEST_ERROR = -300,
                             LOAD_NO_SDK_CONFIG = -400, LOAD_NO_AD_CONFIG = -500, LOAD_NO_IMAGE_SIZE = -600,
                             LOAD_NO_AD_ADAPTER = -700, LOAD_GENERATE_ERROR = -800, LOAD_TAG_ID_CLOSED = -900,
                             LOAD_CREATE_LOADER_ERROR = -1000, LOAD_REQUEST_AD_EXISTS = -1100,
                             LOAD_NO_VIEW_SIZE = -1200, SHOW_AD_ERROR = -2000, SHOW_AD_EXPIRED = -2100,
                             SHOW_AD_ALREADY_SHOWN = -2200, LOAD_RENDER_ERROR = -2300,
                             LOAD_SDK_INIT_FAIL = -9000;
    // The starting value 0 equals none of the constants above.
    int32_t ErrorCode = 0;
    std::string ExternalErrorCode;
    std::string ErrorMessage;
    // Taking the Value by value gives the constructor its own handle to drop. After that the
    // record is plain C++ data and can be kept or passed between threads without touching Java.
    explicit MMAdError(eng::java::Value java);
};
// Carries a reward and an error side by side, so a handler has to look at IsValid and not just at
// the record's arrival. There is no default constructor: a record exists only when its reads have
// succeeded, and the initial values below never stand in for a failed one.
struct MMAdReward {
    bool IsValid = false;
    int32_t RewardCount = 0;
    std::string RewardName;
    int32_t ErrorCode = 0;
    std::string ErrorMsg;
    explicit MMAdReward(eng::java::Value java);
};

// The request settings: public fields of the Java object.
class MMAdConfig {
  public:
    enum class Orientation { ORIENTATION_HORIZONTAL = 0, ORIENTATION_VERTICAL = 1 };
    // The int32_t setters accept other numbers too, as these are plain constants and no enum. Zero
    // means automatic play for the VIDEO_OPTION group, but it is no member of the container or
    // TYPE groups, which both start at 1.
    static constexpr int32_t VIDEO_OPTION_AUTO_PLAY = 0, VIDEO_OPTION_AUTO_PLAY_WIFI = 1,
                             VIDEO_OPTION_AUTO_PLAY_NEVER = 2, VIDEO_CONTAINER_RENDER_SDK = 1,
                             VIDEO_CONTAINER_RENDER_DEV = 2, TYPE_BANNER = 1, TYPE_INTERACTION_AD = 2;

    MMAdConfig();  // a new Java object
    // Wraps an existing Java object instead of making one, so the setters then change the object
    // the handle refers to.
    explicit MMAdConfig(eng::java::ObjectRef handle) : _joMMAdConfig(std::move(handle)) {}

    // The getters go to the Java object at the time of the call; nothing is cached, so a value
    // changed on the Java side is seen. The quoted names must match the Java fields letter for
    // letter, since the compiler cannot check them. The ad count has a getter but no setter here.
    int32_t AdCount() const { return Int("adCount"); }
    int32_t ImageWidth() const { return Int("imageWidth"); }
    // The argument becomes a Value on the way into Put, so its C++ type decides which Java type is
    // written. Keep int32_t, bool and string matched to the field when adding a setter.
    void SetImageWidth(int32_t v) { Put("imageWidth", v); }
    int32_t ImageHeight() const { return Int("imageHeight"); }
    void SetImageHeight(int32_t v) { Put("imageHeight", v); }
    int32_t ViewWidth() const { return Int("viewWidth"); }
    void SetViewWidth(int32_t v) { Put("viewWidth", v); }
    int32_t ViewHeight() const { return Int("viewHeight"); }
    void SetViewHeight(int32_t v) { Put("viewHeight", v); }
    Orientation VideoOrientation() const { return ReadOrientation("videoOrientation"); }
    // Not a one-line Put like its neighbours, because the enumerator first has to become the name
    // of a Java constant for WriteOrientation.
    void SetVideoOrientation(Orientation v);
    bool SupportDeeplink() const { return Bool("supportDeeplink"); }
    void SetSupportDeeplink(bool v) { Put("supportDeeplink", v); }
    int32_t VideoAutoPlayPolicy() const { return Int("videoAutoPlayPolicy"); }
    void SetVideoAutoPlayPolicy(int32_t v) { Put("videoAutoPlayPolicy", v); }
    bool VideoAutoPlayMuted() const { return Bool("videoAutoPlayMuted"); }
    void SetVideoAutoPlayMuted(bool v) { Put("videoAutoPlayMuted", v); }
    bool VideoNeedCoverImage() const { return Bool("videoNeedCoverImage"); }
    void SetVideoNeedCoverImage(bool v) { Put("videoNeedCoverImage", v); }
    bool VideoNeedProgressBar() const { return Bool("videoNeedProgressBar"); }
    void SetVideoNeedProgressBar(bool v) { Put("videoNeedProgressBar", v); }
    bool VideoEnableDetailPage() const { return Bool("videoEnableDetailPage"); }
    void SetVideoEnableDetailPage(bool v) { Put("videoEnableDetailPage", v); }
    bool VideoEnableUserControl() const { return Bool("videoEnableUserControl"); }
    void SetVideoEnableUserControl(bool v) { Put("videoEnableUserControl", v); }
    bool VideoEnableLoop() const { return Bool("videoEnableLoop"); }
    void SetVideoEnableLoop(bool v) { Put("videoEnableLoop", v); }
    int32_t VideoADContainerRender() const { return Int("videoADContainerRender"); }
    void SetVideoADContainerRender(int32_t v) { Put("videoADContainerRender", v); }
    int32_t NativeAdType() const { return Int("nativeAdType"); }
    void SetNativeAdType(int32_t v) { Put("nativeAdType", v); }
    int32_t RewardCount() const { return Int("rewardCount"); }
    void SetRewardCount(int32_t v) { Put("rewardCount", v); }
    std::string RewardName() const { return Text("rewardName"); }
    void SetRewardName(const std::string& v) { Put("rewardName", v); }
    std::string UserId() const { return Text("userId"); }
    void SetUserId(const std::string& v) { Put("userId", v); }
    int32_t SplashAdTimeOut() const { return Int("splashAdTimeOut"); }
    void SetSplashAdTimeOut(int32_t v) { Put("splashAdTimeOut", v); }
    int32_t SloganColor() const { return Int("sloganColor"); }
    void SetSloganColor(int32_t v) { Put("sloganColor", v); }
    std::string ChannelId() const { return Text("channelId"); }
    void SetChannelId(const std::string& v) { Put("channelId", v); }
    bool PreRoll() const { return Bool("preRoll"); }
    void SetPreRoll(bool v) { Put("preRoll", v); }
    Orientation InterstitialOrientation() const { return ReadOrientation("interstitialOrientation"); }
    void SetInterstitialOrientation(Orientation v);
    std::string InterstitialType() const { return Text("interstitialType"); }
    void SetInterstitialType(const std::string& v) { Put("interstitialType", v); }

    // The activities and containers are passed as bare Java handles and have no getters here.
    // There is one setter per ad format, so a config used for a banner needs the banner pair, and
    // one for a splash needs the splash pair.
    void SetRewardVideoActivity(const eng::java::Value& activity);
    void SetInsertActivity(const eng::java::Value& activity);
    void SetBannerActivity(const eng::java::Value& activity);
    void SetSplashActivity(const eng::java::Value& activity);
    void SetBannerContainer(const eng::java::Value& view);
    void SetSplashContainer(const eng::java::Value& view);

    // Returns a reference into this wrapper, good only while the wrapper lives. Copy the Value to
    // keep the handle longer; the same holds for the other GetJava getters below.
    const eng::java::Value& GetJavaMMAdConfig() const { return _joMMAdConfig; }

  private:
    int32_t Int(const char* f) const;
    bool Bool(const char* f) const;
    std::string Text(const char* f) const;
    // Shared by the number, flag and text setters, which is why it takes a Value and has no
    // overload per type.
    void Put(const char* f, eng::java::Value v);
    Orientation ReadOrientation(const char* f) const;
    // Takes the Java constant by its name, so the mapping does not depend on the numbers given to
    // the C++ enumerators.
    void WriteOrientation(const char* f, const char* constant);
    eng::java::Value _joMMAdConfig;
};

// The loaded ads the SDK hands over.
class MMRewardVideoAd {
  public:
    // Made around the object that a load callback delivers; there is no constructor that creates
    // an ad, as ads come from a loader.
    explicit MMRewardVideoAd(eng::java::ObjectRef handle) : _joMMRewardVideoAd(std::move(handle)) {}
    // Belongs before ShowAd: what happens during the show is reported through this listener, so
    // its handlers should be in place by then.
    void SetInteractionListener(const std::shared_ptr<listener::RewardVideoAdInteractionListener>& l);
    void ShowAd(const eng::java::Value& activity);
    std::string GetAdType() const;
    int32_t GetInteractionType() const;
    // Ends the Java ad, not this wrapper. The handle stays a member until the wrapper itself is
    // destroyed, so dropping the wrapper is no replacement for calling this.
    void Destroy();
    // The loaded video's getter bears the loader's name.
    const eng::java::Value& GetJavaMMAdRewardVideo() const { return _joMMRewardVideoAd; }

  private:
    eng::java::Value _joMMRewardVideoAd;
};

// Same shape as MMRewardVideoAd, but its listener has no reward event, so code waiting for a
// reward cannot be moved over to this type unchanged.
class MMFullScreenInterstitialAd {
  public:
    explicit MMFullScreenInterstitialAd(eng::java::ObjectRef handle)
        : _joMMFullScreenInterstitialAd(std::move(handle)) {}
    void SetInteractionListener(
        const std::shared_ptr<listener::FullScreenInterstitialAdInteractionListener>& l);
    void ShowAd(const eng::java::Value& activity);
    std::string GetAdType() const;
    int32_t GetInteractionType() const;
    void Destroy();  // "onDestroy"
    const eng::java::Value& GetJavaMMFullScreenInterstitialAd() const {
        return _joMMFullScreenInterstitialAd;
    }

  private:
    eng::java::Value _joMMFullScreenInterstitialAd;
};

// Differs from the two full-screen ads: the listener is handed over in Show itself, and no
// activity is passed. The activity and the container view are settings of MMAdConfig instead, so
// they have to be chosen before the load.
class MMBannerAd {
  public:
    explicit MMBannerAd(eng::java::ObjectRef handle) : _joMMBannerAd(std::move(handle)) {}
    void Show(const std::shared_ptr<listener::AdBannerActionListener>& l);
    std::string GetAdType() const;
    void Destroy();
    const eng::java::Value& GetJavaMMBannerAd() const { return _joMMBannerAd; }

  private:
    eng::java::Value _joMMBannerAd;
};

// The loaders: made with a context and the unit (the SDK's tag id).
class MMAdRewardVideo {
  public:
    // The tag id is fixed for the loader's lifetime; another unit needs another loader. This form
    // lets the caller choose the context, the next one supplies it.
    MMAdRewardVideo(const eng::java::Value& context, const std::string& tagId);
    explicit MMAdRewardVideo(const std::string& tagId);  // the application context
    explicit MMAdRewardVideo(eng::java::ObjectRef handle) : _joMMAdRewardVideo(std::move(handle)) {}
    void OnCreate();
    // Throws std::invalid_argument naming "adConfig" without a config.
    void Load(const MMAdConfig* config, const std::shared_ptr<listener::RewardVideoAdListener>& l);
    const eng::java::Value& GetJavaMMAdRewardVideo() const { return _joMMAdRewardVideo; }

  private:
    eng::java::Value _joMMAdRewardVideo;
};

// Follows MMAdRewardVideo step for step, with its own listener type, so the compiler refuses a
// rewarded video's listener here.
class MMAdFullScreenInterstitial {
  public:
    MMAdFullScreenInterstitial(const eng::java::Value& context, const std::string& tagId);
    explicit MMAdFullScreenInterstitial(const std::string& tagId);  // the application context
    explicit MMAdFullScreenInterstitial(eng::java::ObjectRef handle)
        : _joMMAdFullScreenInterstitial(std::move(handle)) {}
    void OnCreate();
    // Returns nothing: success and failure arrive later as events of the listener. Add the
    // handlers before calling, because the answer may come on another thread.
    void Load(const MMAdConfig* config, const std::shared_ptr<listener::FullScreenInterstitialAdListener>& l);
    const eng::java::Value& GetJavaMMAdFullScreenInterstitial() const {
        return _joMMAdFullScreenInterstitial;
    }

  private:
    eng::java::Value _joMMAdFullScreenInterstitial;
};

// Its success event delivers a list, unlike the single ad of the two loaders above, so one Load
// can yield several MMBannerAd objects or none.
class MMAdBanner {
  public:
    MMAdBanner(const eng::java::Value& context, const std::string& tagId);
    // The short form uses an activity here and in MMAdSplash, where the video and interstitial
    // loaders use the application context. It therefore needs a current activity at the time of
    // construction.
    explicit MMAdBanner(const std::string& tagId);  // the current activity
    explicit MMAdBanner(eng::java::ObjectRef handle) : _joMMAdBanner(std::move(handle)) {}
    void OnCreate();
    void Load(const MMAdConfig* config, const std::shared_ptr<listener::BannerAdListener>& l);
    const eng::java::Value& GetJavaMMAdBanner() const { return _joMMAdBanner; }

  private:
    eng::java::Value _joMMAdBanner;
};

// Load is the last step a caller takes for a splash: no ad object comes back to be shown or
// destroyed. The activity, the container and the timeout are read from the config, so they must be
// set before it.
class MMAdSplash {
  public:
    MMAdSplash(const eng::java::Value& context, const std::string& tagId);
    explicit MMAdSplash(const std::string& tagId);  // the current activity
    explicit MMAdSplash(eng::java::ObjectRef handle) : _joMMAdSplash(std::move(handle)) {}
    void OnCreate();
    void Load(const MMAdConfig* config, const std::shared_ptr<listener::SplashAdInteractionListener>& l);
    const eng::java::Value& GetJavaMMAdSplash() const { return _joMMAdSplash; }

  private:
    eng::java::Value _joMMAdSplash;
};

}  // namespace datamodel

namespace listener {
using datamodel::MMAdError;
using datamodel::MMAdReward;
using datamodel::MMBannerAd;
using datamodel::MMFullScreenInterstitialAd;
using datamodel::MMRewardVideoAd;

// Reports the outcome of starting the SDK. A failure brings a bare number and no MMAdError.
class MediationConfigInitListener : public JavaListenerProxy {
  public:
    MediationConfigInitListener() : JavaListenerProxy(Constants::MediationConfigInitListener) {}
    pubads::AdEvent<> OnSuccess;
    pubads::AdEvent<int32_t> OnFailed;

  protected:
    // Supplies the table from Java method names to handlers that the base class dispatches by. An
    // event declared above stays silent unless an entry in this table raises it.
    Methods JavaMethods() override;
};

class RewardVideoAdListener : public JavaListenerProxy {
  public:
    RewardVideoAdListener() : JavaListenerProxy(Constants::RewardVideoAdListener) {}
    // The handler receives shared ownership. Store the pointer to show the ad later; once the last
    // copy is gone, the wrapper and its handle go with it.
    pubads::AdEvent<std::shared_ptr<MMRewardVideoAd>> OnRewardVideoAdLoaded;
    pubads::AdEvent<std::shared_ptr<MMAdError>> OnRewardVideoAdLoadError;

  protected:
    Methods JavaMethods() override;
};

// Reports one show of a rewarded video. The events carry the ad, so a listener set on several ads
// can tell which one is meant.
class RewardVideoAdInteractionListener : public JavaListenerProxy {
  public:
    RewardVideoAdInteractionListener() : JavaListenerProxy(Constants::RewardVideoAdInteractionListener) {}
    pubads::AdEvent<std::shared_ptr<MMRewardVideoAd>> OnAdShown;
    pubads::AdEvent<std::shared_ptr<MMRewardVideoAd>> OnAdClicked;
    pubads::AdEvent<std::shared_ptr<MMRewardVideoAd>, std::shared_ptr<MMAdError>> OnAdError;
    pubads::AdEvent<std::shared_ptr<MMRewardVideoAd>> OnAdVideoComplete;
    pubads::AdEvent<std::shared_ptr<MMRewardVideoAd>> OnAdClosed;
    // The one event that carries the reward record. Completion and closing are separate events
    // without it, so granting belongs here, after a look at IsValid.
    pubads::AdEvent<std::shared_ptr<MMRewardVideoAd>, std::shared_ptr<MMAdReward>> OnAdReward;
    pubads::AdEvent<std::shared_ptr<MMRewardVideoAd>> OnAdVideoSkipped;

  protected:
    Methods JavaMethods() override;
};

class FullScreenInterstitialAdListener : public JavaListenerProxy {
  public:
    FullScreenInterstitialAdListener() : JavaListenerProxy(Constants::FullScreenInterstitialAdListener) {}
    pubads::AdEvent<std::shared_ptr<MMFullScreenInterstitialAd>> OnFullScreenInterstitialAdLoaded;
    pubads::AdEvent<std::shared_ptr<MMAdError>> OnFullScreenInterstitialAdLoadError;

  protected:
    Methods JavaMethods() override;
};

// Has no reward event and no MMAdError: a failed rendering passes its code and text as two
// separate arguments.
class FullScreenInterstitialAdInteractionListener : public JavaListenerProxy {
  public:
    FullScreenInterstitialAdInteractionListener()
        : JavaListenerProxy(Constants::FullScreenInterstitialAdInteractionListener) {}
    pubads::AdEvent<std::shared_ptr<MMFullScreenInterstitialAd>> OnAdShown;
    pubads::AdEvent<std::shared_ptr<MMFullScreenInterstitialAd>> OnAdClicked;
    pubads::AdEvent<std::shared_ptr<MMFullScreenInterstitialAd>> OnAdVideoComplete;
    pubads::AdEvent<std::shared_ptr<MMFullScreenInterstitialAd>> OnAdClosed;
    pubads::AdEvent<std::shared_ptr<MMFullScreenInterstitialAd>> OnAdVideoSkipped;
    pubads::AdEvent<std::shared_ptr<MMFullScreenInterstitialAd>, int32_t, std::string> OnAdRenderFail;

  protected:
    Methods JavaMethods() override;
};

class BannerAdListener : public JavaListenerProxy {
  public:
    BannerAdListener() : JavaListenerProxy(Constants::BannerAdListener) {}
    // Never an absent list: an absent Java list raises an empty one.
    pubads::AdEvent<std::vector<std::shared_ptr<MMBannerAd>>> OnBannerAdLoaded;
    pubads::AdEvent<std::shared_ptr<MMAdError>> OnBannerAdLoadError;

  protected:
    Methods JavaMethods() override;
};

// None of these events names its ad. A listener shared by two banners could not tell them apart,
// so give each banner its own.
class AdBannerActionListener : public JavaListenerProxy {
  public:
    AdBannerActionListener() : JavaListenerProxy(Constants::AdBannerActionListener) {}
    pubads::AdEvent<> OnAdShow;
    pubads::AdEvent<> OnAdClicked;
    pubads::AdEvent<> OnAdDismissed;
    pubads::AdEvent<int32_t, std::string> OnAdRenderFail;

  protected:
    Methods JavaMethods() override;
};

// Combines what the other formats split into a load listener and an interaction listener, because
// Load also leads to the display. There is no event for a finished load; OnAdShow is the first
// sign of success.
class SplashAdInteractionListener : public JavaListenerProxy {
  public:
    SplashAdInteractionListener() : JavaListenerProxy(Constants::SplashAdInteractionListener) {}
    pubads::AdEvent<> OnAdSkip;
    pubads::AdEvent<> OnAdShow;
    pubads::AdEvent<> OnAdClicked;
    pubads::AdEvent<> OnAdDismissed;
    // The single failure event, so its ErrorCode is what separates a failed load from a failed
    // display.
    pubads::AdEvent<std::shared_ptr<MMAdError>> OnError;

  protected:
    Methods JavaMethods() override;
};

}  // namespace listener
}  // namespace xiaomi
