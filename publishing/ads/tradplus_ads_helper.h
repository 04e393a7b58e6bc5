#pragma once
// The ad adapter of the TradPlus mediation network, over the TradPlus plug-in
// (platform/tradplus_plugin.h). It starts the SDK, loads a rewarded video,
// an interstitial and a banner for every unit of the ad-unit table once the
// SDK has started, shows them by scene key (the table's "default" fallback),
// loads the scene's unit again on every show request, hands the reward or
// the end of an interstitial to the caller on the thread asked for, and
// reports every impression's revenue. A second entry starts the GroMore
// layer through its Java classes. Hooks run on the plug-in's callback thread.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "platform/tradplus_plugin.h"

namespace tradplussdk {

class TradplusAdsHelper : public Singleton<TradplusAdsHelper> {
  public:
    static constexpr const char* kLoaded = "加载成功";
    static constexpr const char* kLoadFailed = "加载失败";

    void InitTradplus(const std::string& channel);
    void InitGroMore(const eng::java::Value& context, const std::string& id);
    // The 26 standing hooks (logging, interstitial and banner revenue).
    void EnableTradplus();
    void DestroyTradplus();

    void HandleRewardedAdsFetch(const std::string& sceneKey);
    void HandleInterstitialAdsFetch(const std::string& sceneKey);
    void HandleBannerAdsFetch(const std::string& sceneKey);
    bool IsRewardedAdsReady(const std::string& sceneKey);
    bool IsInterstitialAdsReady(const std::string& sceneKey);
    void EntryRewardedAdsScenario(const std::string& sceneKey);
    void EntryInterstitialAdsScenario(const std::string& sceneKey);
    // `finishAc` once on the show's reward; never when nothing is shown.
    void HandleRewardedAdsShow(std::function<void()> finishAc, bool isCallBackMainThread,
                               const std::string& sceneKey);
    // `onComplete` once when the shown interstitial closes or fails, at once
    // when nothing is shown.
    void HandleInterstitialAdsShow(const std::string& sceneKey, std::function<void()> onComplete,
                                   bool isCallBackMainThread);
    void HandleBannerAdsShow(const std::string& sceneKey);
    void HandleBannerAdsClose(const std::string& sceneKey);

    // The prefix of the load hooks' log lines ("" before the first load
    // answer). Any thread.
    std::string InfoStr() const;
    // What the load hooks set it to.
    void SetInfoStrForHooks(const char* text);

    // One impression's revenue from its ad-info map: the eCPM under
    // "ecpmcny" (a text that does not parse counts as 0), the placement,
    // source and network under "adUnitId", "adSourceId", "adSourceName".
    // A map without one of the four keys reports nothing and logs an error.
    enum class Impression { Reward, Interstitial, Banner };
    static void TrackImpression(Impression kind, const platform::tradplus::InfoMap& adInfo,
                                const std::string& sceneKey = "");
    // "1.5" -> 1.5; a text that is not a finite number -> 0.
    static float ParseEcpm(const std::string& text);

  private:
    friend class Singleton<TradplusAdsHelper>;
    TradplusAdsHelper() = default;
    void OnAdsInitFinish(bool success);
    static void InvokeCallBack(const std::function<void()>& action, bool isCallBackMainThread);

    mutable std::mutex infoMutex_;
    std::string infoStr;
};

}  // namespace tradplussdk
