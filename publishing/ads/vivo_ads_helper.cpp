#include "publishing/ads/vivo_ads_helper.h"

#include "engine/dispatch.h"
#include "engine/log.h"
#include "platform/video_ads.h"
#include "publishing/core/publish_settings.h"

std::string VivoAdsHelper::RewardUnitOf(const std::string& sceneKey) {
    if (sceneKey.empty()) return "";
    return "reward-" + sceneKey;
}

void VivoAdsHelper::InitVivoAds() {
    listening_ = true;
    platform::VideoAdSdk::Init(
        PublishSettings::VivoMediaID(), [](bool ok, int code, const std::string& message) {
            if (!ok) {
                eng::Log::Info("[Pub_Vivo] ads init failed, code = " + std::to_string(code) + " " + message);
                return;
            }
            eng::Log::Info("[Pub_Vivo] ads init success");
            VivoAdsHelper::Instance().LoadRewardVideoAd("default");
        });
}

void VivoAdsHelper::LoadRewardVideoAd(const std::string& sceneKey) {
    std::string unit = RewardUnitOf(sceneKey);
    if (unit.empty()) {
        eng::Log::Error("[Pub_Vivo] no reward video unit for the scene key " + sceneKey);
        return;
    }
    lastKey_ = sceneKey;
    platform::VideoAdSdk::Load(
        unit, {[] { VivoAdsHelper::Instance().isVideoReady = true; },
               [sceneKey](int code, const std::string& message) {
                   VivoAdsHelper::Instance().isVideoReady = false;
                   eng::Log::Info("[Pub_Vivo] reward video load failed, code = " + std::to_string(code) +
                                  " " + message);
                   // A failed load is tried again, as after a show.
                   eng::MainThreadDispatcher::RunAfter(
                       5, [sceneKey] { VivoAdsHelper::Instance().LoadRewardVideoAd(sceneKey); });
               }});
}

void VivoAdsHelper::ShowRewardVideoAd(std::function<void()> finish, bool mainThread) {
    std::string key = lastKey_;
    auto reloadLater = [key] {
        eng::MainThreadDispatcher::RunAfter(5, [key] { VivoAdsHelper::Instance().LoadRewardVideoAd(key); });
    };
    if (!isVideoReady) {
        eng::Log::Info("[Pub_Vivo] reward video ad not ready");
        reloadLater();
        return;
    }
    platform::VideoAdSdk::ShowListener l;
    // The next video loads once this one is on screen.
    l.onShow = [key] {
        eng::MainThreadDispatcher::Enqueue([key] { VivoAdsHelper::Instance().LoadRewardVideoAd(key); });
    };
    l.onReward = [finish, mainThread] {
        if (finish) {
            if (mainThread)
                eng::MainThreadDispatcher::Enqueue(finish);
            else
                finish();
        }
        eng::Log::Warning("[Pub_Vivo] RewardVideoUI OnReward ------");
    };
    if (!platform::VideoAdSdk::Show(std::move(l))) {
        // The SDK no longer holds the video (it expired): as not ready.
        isVideoReady = false;
        eng::Log::Info("[Pub_Vivo] reward video ad not ready");
        reloadLater();
    }
}

void VivoAdsHelper::LoadBannerAd(const std::string& sceneKey) {
    eng::Log::Error("[Pub_Vivo] no banner unit for the scene key " + sceneKey);
}

void VivoAdsHelper::ShowBannerAd() {
    eng::Log::Info("[Pub_Vivo] banner ad not ready");
}

void VivoAdsHelper::DestroyVivoAds() {
    if (!listening_) return;
    listening_ = false;
}
