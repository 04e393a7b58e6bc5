#pragma once
// The Android publishing facade of the vivo build: the channel start
// (privacy, login, the exit dialog), the ads facade over the channel's ad
// adapter, and the handlers of the union SDK's account and exit callbacks.
// All of it runs on the main thread; the SDK's callbacks arrive on its Java
// threads and only log there, or queue their work to the main thread.
#include <atomic>
#include <functional>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "engine/task.h"

class SDKAndroid : public Singleton<SDKAndroid> {
  public:
    static inline const std::string EventAdsEnter = "ads_scene_enter";
    static inline const std::string EventAdsClick = "ads_click";
    static inline const std::string EventAdsReward = "ads_reward";
    static inline const std::string PropertyKeyScene = "adsScene";
    static constexpr const char* kUnionClass = "com.vivo.unionsdk.open.VivoUnionSDK";

    // --- channel start ---
    void Init();
    void OnCheckUpdate();
    void OnUserAgreed();
    void OnStartLogin();
    // Asks the union SDK for its exit dialog; keeps no state, so every call
    // asks again.
    void OnAppExit();
    static std::string getChannelId() { return "vivo"; }

    // --- ads ---
    eng::Task<void> InitAds();
    bool IsRewardedAdsReady(const std::string& scene);
    void HandleAdsShow(std::function<void()> finish, bool isCallBackMainThread, const std::string& scene,
                       std::function<void()> cancel = {});
    void HandleEntryAdScenario(const std::string& scene);
    void HandleAdsFetch(const std::string& scene);
    void HandleBannerAdsFetch(const std::string& scene);
    void HandleBannerAdsShow();
    void HandleBannerAdsClose();
    bool IsBannerAdsReady();
    void HandleInterstitialAdsFetch(const std::string& scene);
    void HandleInterstitialAdsShow(const std::string& scene, std::function<void()> done,
                                   bool isCallBackMainThread);
    bool IsInterstitialAdsReady(const std::string& scene) { return false; }

    // Set once the ad start has run its last step (tests).
    bool adsStarted() const { return adsStarted_; }

    // The cloud-save login that the channel start begins (joins with the
    // cloud save; nothing until it is installed).
    std::function<void()> startCloudLogin;

    eng::java::Value activity;
    eng::java::Value application;
    eng::java::Value sdkClass;  // holds the class name once bound

  private:
    friend class Singleton<SDKAndroid>;
    SDKAndroid() = default;
    eng::java::Class Union() const;
    std::atomic<bool> adsStarted_{false};
};

// The handlers of the union SDK's callbacks (called on its Java threads).
struct PubVivoLoginCallback {
    static void onVivoAccountLogin(const std::string& userName, const std::string& openId,
                                   const std::string& authToken);
    static void onVivoAccountLogout(int32_t code);
    static void onVivoAccountLoginCancel();
};
struct PubVivoExitCallback {
    static void onExitCancel();
    static void onExitConfirm();
};

// Java proxies implementing the union SDK's callback interfaces.
eng::java::ObjectRef NewVivoLoginCallback();
eng::java::ObjectRef NewVivoExitCallback();

struct PubUtils {
    static eng::java::Value GetCurrentActivity();
    static eng::java::Value GetApplicationContext();
    // Posts the Java Runnable to the Android main thread through one
    // "android.os.Handler" on the main looper, made on first use and kept;
    // an absent runnable does nothing.
    static void RunOnAndroidMainThread(const eng::java::Value& runnable);
    // The publisher's time endpoint.
    static inline std::string realTimeUrl = "https://cdn.qorv-stand-in.invalid/time/0";
    // The server's time in seconds since 1970 from the reply's "Date" header.
    static eng::Task<int64_t> GetRealTime();
    // "ddd, dd MMM yyyy HH:mm:ss 'GMT'" as Unix seconds; throws on another shape.
    static int64_t ParseHttpDate(const std::string& text);
};
