/*
 * Brings up all the platform's Java classes in one call and ties their state to the engine's
 * reset. The first call installs them and adds one reset hook; later calls return at once. A reset
 * clears what the classes have recorded but leaves them installed, so nothing has to be installed
 * again after it.
 */
#include "platform/install.h"

#include "engine/java_bridge.h"
#include "engine/scene_dump.h"
#include "platform/android_views.h"
#include "platform/channel_accounts.h"
#include "platform/channel_sdk.h"
#include "platform/honor_ad_sdk.h"
#include "platform/huawei_ads_service.h"
#include "platform/mi_ad_sdk.h"
#include "platform/oppo_ad_sdk.h"
#include "platform/pay_sdks.h"
#include "platform/platform_config.h"
#include "platform/sdk_script.h"
#include "platform/trackers.h"
#include "platform/video_ads.h"
#include "platform/vivo_ad_sdk.h"

namespace platform {

void InstallStandIns() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call made during installation returns instead of
    // installing everything twice.
    done = true;
    // The host activity and the Android views come first: the SDKs use them.
    AndroidViews::Install();
    ChannelSdk::Install();
    ChannelAccounts::Install();
    MiAdSdk::Install();
    OppoAdSdk::Install();
    HonorAdSdk::Install();
    HuaweiAdsService::Install();
    VivoAdSdk::Install();
    InstallTrackerClasses();
    AlipaySdk::Install();
    WechatBridge::Install();
    // Added under the same flag, as a second hook would run each reset twice. A new class that
    // keeps state between calls needs its Reset listed here.
    eng::AddEngineResetHook([] {
        PlatformConfig::Reset();
        ChannelSdk::Reset();
        AndroidViews::Reset();
        SdkScript::Reset();
        HonorAdSdk::Reset();
        VideoAdSdk::Reset();
        VivoAdSdk::Reset();
        TrackerJournal::Reset();
        AlipaySdk::Reset();
        WechatBridge::Reset();
        MinorSpending::Reset();
    });
}

}  // namespace platform
