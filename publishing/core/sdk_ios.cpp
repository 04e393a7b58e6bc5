/*
 * Starts analytics first, then crash reporting, the Volc SDK, the ad start and Gravity; crash
 * reporting and Gravity are left out when their key or token is empty. The ad start is a coroutine
 * that waits for the table steps before it starts the adapter. Of the ad calls defined here, only
 * the rewarded one does more than log: it sends a click event.
 */
#include "publishing/core/sdk_ios.h"

#include "engine/log.h"
#include "platform/trackers.h"
#include "publishing/ads/ads_setup.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/ads/tobid_ads_helper.h"
#include "publishing/core/pub_data_track.h"
#include "publishing/core/publish_settings.h"

void SDKIOS::Init() {
    eng::Log::Info("[Pub] start UMGameAgent, channel: IOS");
#ifdef NDEBUG
    platform::GameAnalytics::Init(PublishSettings::UmengAppKey(), "IOS", false);
#else
    platform::GameAnalytics::Init(PublishSettings::UmengAppKey(), "IOS", true);
#endif
    eng::Log::Info("[Pub] start Bugly");
    if (!PublishSettings::BuglyAppKey().empty())
        platform::CrashReporter::Init(PublishSettings::BuglyAppKey(), true);
    VolcSDK::Instance().Init(PublishSettings::VolcAppKey(), "App Store");
    // Init does not await this task, so nothing after it may count on the ads being ready.
    InitAds();
    if (!PublishSettings::GravityToken().empty()) GravitySDK::Instance().InitSDK("appstore");
}

eng::Task<void> SDKIOS::InitAds() {
    eng::Log::Info("[Pub] init ads tobid");
    // The Android start's table steps, then the mediation adapter.
    AdsSetupReport report = co_await RunAdsTableSteps();
    ToBidAdsHelper::Instance().InitToBid("iOS");
    report.Write();
}

void SDKIOS::HandleAdsShow(std::function<void()>, bool, const std::string& scene) {
    PubDataTrack::Instance().SendTrackEvent(EventAdsClick, TrackProps{{PropertyKeyScene, scene}});
}
void SDKIOS::HandleBannerAdsClose(const std::string&) {
    eng::Log::Info("HandleBannerAdsClose");
}
void SDKIOS::HandleInterstitialAdsShow(const std::string&, std::function<void()>) {
    eng::Log::Info("HandleInterstitialAdsShow");
}
