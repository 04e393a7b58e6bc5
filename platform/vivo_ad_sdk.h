#pragma once
// Stand-in of the vivo ad SDK behind the Java bridge, over the stand-in
// video SDK (video_ads.h: its "ads" settings, the script's "ad-state" and
// the full-screen overlay of a playing video). The classes:
//   "com.vivo.mobilead.model.VAdConfig$Builder"      setMediaId, setDebug, build
//   "com.vivo.mobilead.manager.VivoAdManager"        static getInstance;
//        setAgreePrivacyStrategy, init(application, config, VInitCallback)
//   "com.vivo.mobilead.unified.base.AdParams$Builder" (unit id);
//        setRefreshIntervalSeconds, build
//   "com.vivo.mobilead.unified.reward.UnifiedVivoRewardVideoAd"
//        (activity, params, listener): setMediaListener, loadAd, showAd(activity)
//   "com.vivo.mobilead.unified.banner.UnifiedVivoBannerAd"
//        (activity, params, listener): loadAd, destroy
//   "com.vivo.mobilead.unified.base.VivoAdError"     getCode, getMsg
// Every callback comes on a Java thread of its own:
//  - init: "suceess", or "failed" (error) when "ads.init" is "fail" or the
//    media id is empty;
//  - a rewarded load: "onAdReady" (and the media listener's
//    "onVideoCached") when a video fills, "onAdFailed" (error) when it
//    fails or expires; before a successful init every load fails;
//  - a show: "onAdShow" (and "onVideoStart"), then after the video's
//    seconds "onVideoCompletion", "onRewardVerify" and "onAdClose"; a show
//    without a loaded video answers "onAdFailed"; each ad object counts
//    its shows in its field "shows";
//  - a banner load: "onAdReady" (a view) when "ads.state" is "ready",
//    "onAdFailed" when it is "fail", nothing while "not-ready".
#include <string>

#include "engine/java_bridge.h"

namespace platform {

class VivoAdSdk {
  public:
    static constexpr const char* kConfigBuilder = "com.vivo.mobilead.model.VAdConfig$Builder";
    static constexpr const char* kManager = "com.vivo.mobilead.manager.VivoAdManager";
    static constexpr const char* kParamsBuilder = "com.vivo.mobilead.unified.base.AdParams$Builder";
    static constexpr const char* kRewardVideoAd = "com.vivo.mobilead.unified.reward.UnifiedVivoRewardVideoAd";
    static constexpr const char* kBannerAd = "com.vivo.mobilead.unified.banner.UnifiedVivoBannerAd";
    static constexpr const char* kError = "com.vivo.mobilead.unified.base.VivoAdError";

    // Registers the classes (once per process).
    static void Install();

    // What the SDK was asked (for tests).
    struct Journal {
        int inits = 0;
        std::string mediaId;
        bool debug = true;
        bool privacyAgreed = false;
        int rewardLoads = 0;
        int showCalls = 0;
        std::string lastRewardUnit;
        int bannerLoads = 0;
        int bannerDestroys = 0;
        std::string lastBannerUnit;
        int bannerRefreshSeconds = 0;
    };
    static Journal Seen();
    // The listener proxies given to the latest rewarded ad and banner, so
    // that a test can call them as the SDK does, from threads of its own.
    static eng::java::ObjectRef LastRewardListener();
    static eng::java::ObjectRef LastMediaListener();
    static eng::java::ObjectRef LastBannerListener();
    // A VivoAdError as the SDK hands it out.
    static eng::java::ObjectRef MakeError(int32_t code, const std::string& message);
    static void Reset();
};

}  // namespace platform
