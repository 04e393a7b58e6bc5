#pragma once
// The ad adapter of the 233 channel's builds, over the 233 ad plug-in
// (platform/ad233_plugin.h): the SDK start with the store app key, and
// rewarded videos, interstitials and banners at the fixed position ids of the
// publishing settings. No ad-unit table, no scene keys, no loads ahead of a
// show and no retries; every callback is logged. Nothing in the vivo build
// makes it.
#include <atomic>
#include <functional>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"

namespace pub233 {

class _233AdsHelper : public Singleton<_233AdsHelper> {
  public:
    // The store app key, read when the adapter is made.
    std::string AppKey;
    // Set by a successful SDK start, cleared by a failed one; informative only.
    std::atomic<bool> IsSDKInited{false};

    // Sets the video flag at once (before the SDK answers) and starts the SDK.
    void Init233Ads();
    // True from Init233Ads on; false after a failed video show until a show
    // succeeds or the SDK is started again.
    bool IsVideoAdReady() const { return _isVideoReady; }
    // Shows a rewarded video without a readiness test; `finish` runs once
    // per reward, through the main-thread queue when `isCallBackMainThread`,
    // else at once on the plug-in's thread.
    void ShowVideoAd(std::function<void()> finish, bool isCallBackMainThread);
    void ShowInterstitialAd();
    void ShowBannerAd();

    // The host activity and its application context (Java bridge failures
    // are passed on as exceptions).
    static eng::java::Value GetCurrentActivity();
    static eng::java::Value GetApplicationContext();

  private:
    friend class Singleton<_233AdsHelper>;
    _233AdsHelper();
    // Written on the plug-in's threads.
    std::atomic<bool> _isVideoReady{false};
};

}  // namespace pub233
