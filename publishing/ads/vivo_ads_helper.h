#pragma once
// The channel's rewarded-video adapter in the shape the ads facade relies
// on: start, load by scene key, show with a one-shot reward, readiness. It
// plays the stand-in video SDK (platform/video_ads.h); the ad-unit table is
// one unit per scene key until the ad-unit settings join.
#include <atomic>
#include <functional>
#include <string>

#include "core/singleton.h"

class VivoAdsHelper : public Singleton<VivoAdsHelper> {
  public:
    // Set when the SDK reports a loaded video, cleared when a load fails; a
    // show does not clear it. Written on the SDK's threads.
    std::atomic<bool> isVideoReady{false};
    bool HasBanner() const { return false; }  // no banner is ever loaded

    void InitVivoAds();
    void LoadRewardVideoAd(const std::string& sceneKey);
    // Without a loaded video: logs, reloads the remembered key 5 s later and
    // never calls `finish`. Otherwise shows it; the reward runs `finish` on
    // the main thread (through the queue) when `mainThread`, else at once on
    // the SDK's thread.
    void ShowRewardVideoAd(std::function<void()> finish, bool mainThread);
    void LoadBannerAd(const std::string& sceneKey);
    void ShowBannerAd();
    void DestroyVivoAds();

    // The unit of a scene key ("" when the key has none).
    static std::string RewardUnitOf(const std::string& sceneKey);

  private:
    friend class Singleton<VivoAdsHelper>;
    VivoAdsHelper() = default;
    std::string lastKey_ = "default";
    bool listening_ = false;
};
