#pragma once
// The iOS publishing facade. This build never starts it; the ad front asks
// it after the Android facade, and it never has a video. Its ad start fills
// the ad-unit table's maps and starts the ToBid adapter.
#include <functional>
#include <string>

#include "core/singleton.h"
#include "engine/task.h"

class SDKIOS : public Singleton<SDKIOS> {
  public:
    static inline const std::string EventAdsEnter = "ads_scene_enter";
    static inline const std::string EventAdsClick = "ads_click";
    static inline const std::string EventAdsReward = "ads_reward";
    static inline const std::string PropertyKeyScene = "adsScene";

    void Init();
    eng::Task<void> InitAds();
    bool IsRewardedAdsReady(const std::string&) { return false; }
    // Counts the click; no video is shown and `finish` never runs.
    void HandleAdsShow(std::function<void()> finish, bool isCallBackMainThread, const std::string& scene);
    void HandleEntryAdScenario(const std::string&) {}
    void HandleBannerAdsShow(const std::string&) {}
    void HandleBannerAdsClose(const std::string& scene);
    void HandleInterstitialAdsShow(const std::string& scene, std::function<void()> done);
    bool IsBannerAdsReady(const std::string&) { return false; }
    bool IsInterstitialAdsReady(const std::string&) { return false; }
    void TrackUserProperty() {}

  private:
    friend class Singleton<SDKIOS>;
    SDKIOS() = default;
};
