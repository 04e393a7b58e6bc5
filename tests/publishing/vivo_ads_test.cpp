// The vivo ad adapter against the stand-in vivo ad SDK behind the Java
// bridge: start, rewarded load, show and reward, retries, the banner and its
// container, shutdown; SDK callbacks come from real threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/java_bridge.h"
#include "engine/runtime/harness.h"
#include "platform/android_views.h"
#include "platform/install.h"
#include "platform/platform_config.h"
#include "platform/video_ads.h"
#include "platform/vivo_ad_sdk.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/ads/vivo_ads_helper.h"
#include "publishing/core/publish_settings.h"
#include "tests/support/expect_log.h"

namespace {
using eng::java::Value;
using platform::VivoAdSdk;

// Each reward or banner entry is a pair of a scene key and the ad unit it loads.
PlatformAds VivoRow(std::vector<RewardAds> rewards, std::vector<BannerAds> banners = {}) {
    PlatformAds row;
    row.platformName = PlatformName::Vivo;
    row.rewardAdsList = std::move(rewards);
    row.bannerAdsList = std::move(banners);
    return row;
}

class VivoAds : public ::testing::Test {
  protected:
    std::unique_ptr<eng::Harness> harness_;
    eng::Harness& h() { return *harness_; }
    void SetUp() override { Fresh(); }
    // A fresh process with the stand-ins and a table of two rewarded units
    // and a banner.
    void Fresh() {
        // The old harness has to be gone before the new one is built. Assigning over it directly
        // would construct the second while the first still exists.
        harness_.reset();
        eng::HarnessOptions o;
        o.useGameStart = false;
        harness_ = std::make_unique<eng::Harness>(o);
        platform::InstallStandIns();
        UseTable(
            {VivoRow({{"default", "unit-default"}, {"Shop", "unit-shop"}}, {{"default", "banner-default"}})});
    }
    // The order matters: the table is cleared, then filled, and the last call picks the row for
    // the current platform, which it can do only once the rows are there.
    static void UseTable(std::vector<PlatformAds> rows) {
        PlatformAdsSettings::Reset();
        PlatformAdsSettings::ReplacePlatformAds(std::move(rows));
        PlatformAdsSettings::SetAdsDataByPlatform();
    }
    static void Ads(const std::string& init, const std::string& state) {
        platform::PlatformConfig::Update([&](platform::PlatformConfig& c) {
            c.ads.init = init;
            c.ads.state = state;
        });
    }
    static VivoAdsHelper& Vivo() { return VivoAdsHelper::Instance(); }
    // Calls a listener proxy's method from a thread of its own, as the SDK.
    static void FromSdk(const eng::java::ObjectRef& listener, const std::string& method,
                        eng::java::Args args = {}) {
        // Joined at once, so the callback has finished when this returns, and the references
        // captured by the thread stay valid. Work that the callback hands to the main thread still
        // needs a frame afterwards.
        std::thread t([&] { Value(listener).CallArgs(method, args); });
        t.join();
    }
    // The first matching line, or -1. Tests compare these indexes to check the order of events.
    int LineIndex(const std::string& text) {
        auto lines = h().LogLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(VivoAds, TheStartConfiguresTheSdkAndLoadsTheDefaultVideo) {
    Vivo().InitVivoAds();
    auto seen = VivoAdSdk::Seen();
    EXPECT_EQ(seen.inits, 1);
    EXPECT_EQ(seen.mediaId, PublishSettings::VivoMediaID());
    EXPECT_FALSE(seen.mediaId.empty());
    EXPECT_FALSE(seen.debug);
    EXPECT_TRUE(seen.privacyAgreed);
    // The start itself asked for the default unit; the test has not called a load.
    EXPECT_EQ(seen.rewardLoads, 1);
    EXPECT_EQ(seen.lastRewardUnit, "unit-default");
    EXPECT_TRUE(Vivo().IsRewardVideoAdReady());
    EXPECT_EQ(Vivo().rewardVideoSceneKey(), "default");
    std::vector<int> order;
    for (const char* line :
         {"[Pub_Vivo] start ads init", "[Pub_Vivo] ads init success", "[Pub_Vivo] start load reward video ad",
          "Get reward video id, it's:unit-default", "[Pub_Vivo] VRewardVideoAdListener onAdReady",
          "[Pub_Vivo] video ad ready, can play"})
        order.push_back(LineIndex(line));
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        // Checked before the comparison, so that a missing line, which has index -1, is reported
        // as missing and not just as out of order.
        EXPECT_GE(order[i], 0);
        if (i) {
            EXPECT_GT(order[i], order[i - 1]);
        }
    }
}

TEST_F(VivoAds, AFailedStartIsNeverRetriedWhileAFailedLoadIsEveryFiveSeconds) {
    struct Case {
        const char* name;
        std::string init, state, mediaId;
        bool initOk;
        std::string initLine;
    };
    const std::vector<Case> cases = {
        {"the start fails", "fail", "ready", "m-1", false,
         "ads init failed, code = 40211, msg = init failed"},
        {"no media id", "ok", "ready", "", false, "ads init failed, code = 40211, msg = media id is empty"},
        {"loads fail", "ok", "fail", "m-1", true, "ads init success"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLog failing("[Pub_Vivo] video ad load failed, code = 40218, msg = load error");
        Fresh();
        Ads(c.init, c.state);
        PublishSettings::Instance().vivoMediaID = c.mediaId;
        Vivo().InitVivoAds();
        h().Frames(2);
        EXPECT_GE(LineIndex("[Pub_Vivo] " + c.initLine), 0);
        EXPECT_FALSE(Vivo().IsRewardVideoAdReady());
        std::vector<int> loads;
        // A reload is due 5 s after each failure, which the SDK reports a
        // frame after the load: about every 151 frames.
        for (int i = 0; i < 3; ++i) {
            // Each round takes two samples, at its start and 4.5 s later, and then steps past the
            // moment the reload is due: 4.5 + 0.53 = 5.03 s. Equal numbers within a round show
            // that no reload came early, and the rise between rounds shows that one came on time.
            loads.push_back(VivoAdSdk::Seen().rewardLoads);
            h().Seconds(4.5);
            loads.push_back(VivoAdSdk::Seen().rewardLoads);
            h().Seconds(0.53);
        }
        // A failed start never gets as far as a load, so the count stays 0 through all three
        // rounds, about 15 s.
        if (c.initOk)
            EXPECT_EQ(loads, (std::vector<int>{1, 1, 2, 2, 3, 3}));
        else
            EXPECT_EQ(loads, (std::vector<int>{0, 0, 0, 0, 0, 0}));
        EXPECT_FALSE(Vivo().IsRewardVideoAdReady());
    }
}

TEST_F(VivoAds, WithoutADefaultUnitNothingIsLoadedForTheWholeRun) {
    ExpectLog missing("[Pub_Vivo] LoadRewardVideoAd: the scene key does not exist");
    UseTable({VivoRow({{"Shop", "unit-shop"}, {"default", ""}})});
    Vivo().InitVivoAds();
    int finished = 0;
    Vivo().ShowRewardVideoAd([&] { finished++; }, true);
    // More than two of the 5 s reload periods, so a repeated attempt would have shown up as a
    // load.
    h().Seconds(12);
    EXPECT_EQ(VivoAdSdk::Seen().rewardLoads, 0);
    EXPECT_FALSE(Vivo().IsRewardVideoAdReady());
    EXPECT_EQ(finished, 0);
    EXPECT_GE(missing.Count(), 2);  // the start's load and the show's reload
    // Another scene key loads its own unit, with no fallback to "default".
    Vivo().LoadRewardVideoAd("Shop");
    EXPECT_EQ(VivoAdSdk::Seen().lastRewardUnit, "unit-shop");
}

TEST_F(VivoAds, ARewardedShowCallsItsActionOnceOnTheMainThread) {
    Vivo().InitVivoAds();
    std::vector<std::string> seen;
    std::thread::id ranOn;
    // The second argument selects the thread for the action: true hands it to the main thread,
    // false runs it on the thread the SDK calls from.
    Vivo().ShowRewardVideoAd(
        [&] {
            seen.push_back("rewarded");
            ranOn = std::this_thread::get_id();
        },
        true);
    EXPECT_TRUE(h().IsActive(platform::VideoAdSdk::kOverlayName));
    // The next video was asked for as soon as this one showed; the flag
    // stayed set.
    EXPECT_EQ(VivoAdSdk::Seen().rewardLoads, 2);
    EXPECT_TRUE(Vivo().IsRewardVideoAdReady());
    h().Seconds(5.9);
    EXPECT_TRUE(seen.empty());
    h().Seconds(0.3);
    EXPECT_EQ(seen, (std::vector<std::string>{"rewarded"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_GE(LineIndex("[Pub_Vivo] RewardVideoUI OnReward ------"), 0);
    // More confirmations, from two SDK threads at once: nothing more.
    auto listener = VivoAdSdk::LastRewardListener();
    // Both threads may reach the stored action at the same moment. It was used up by the first
    // reward, so neither may run it again.
    std::thread a([&] { Value(listener).Call("onRewardVerify"); });
    std::thread b([&] { Value(listener).Call("onRewardVerify"); });
    a.join();
    b.join();
    h().Frames(2);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(VivoAds, OnlyTheRewardedShowsActionRunsAndOffTheMainThreadItRunsOnTheSdksThread) {
    Ads("ok", "not-ready");  // nothing fills by itself: the test plays the SDK
    Vivo().InitVivoAds();
    auto listener = VivoAdSdk::LastRewardListener();
    FromSdk(listener, "onAdReady");
    ASSERT_TRUE(Vivo().IsRewardVideoAdReady());
    std::vector<std::string> seen;
    // Shown and closed by the player before its reward. (The stand-in has
    // no video of its own to play, so it reports a failure: the next one is
    // made ready by hand again.)
    ExpectLog noVideo("[Pub_Vivo] video ad load failed, code = 402130");
    // This show stores its action, but the close comes without a reward, so the action must not be
    // left over for the next video.
    Vivo().ShowRewardVideoAd([&] { seen.push_back("first"); }, true);
    FromSdk(listener, "onAdClose");
    FromSdk(listener, "onAdReady");
    // Atomic because the action writes it from the SDK's thread.
    std::atomic<bool> offMain{false};
    const auto mainId = std::this_thread::get_id();
    Vivo().ShowRewardVideoAd(
        [&] {
            seen.push_back("second");
            offMain = std::this_thread::get_id() != mainId;
        },
        false);
    FromSdk(listener, "onRewardVerify");
    // FromSdk has joined its thread, so the list can be read here without a lock.
    EXPECT_EQ(seen, (std::vector<std::string>{"second"}));  // at once, no frame needed
    EXPECT_TRUE(offMain);
    // Frames are run as well, to show that the action was not also queued for the main thread.
    h().Frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"second"}));
}

TEST_F(VivoAds, AShowWhileTheNextVideoLoadsGoesToTheNewAdObject) {
    Ads("ok", "not-ready");
    Vivo().InitVivoAds();
    auto listener = VivoAdSdk::LastRewardListener();
    FromSdk(listener, "onAdReady");
    auto first = Vivo().rewardVideoAd();
    // When a video shows, the adapter creates a new ad object for the next load and makes it the
    // current one, while the ready flag stays set.
    FromSdk(listener, "onAdShow");  // the SDK shows it; the next one loads
    auto second = Vivo().rewardVideoAd();
    ASSERT_NE(first, second);
    EXPECT_TRUE(Vivo().IsRewardVideoAdReady());
    ExpectLog noVideo("[Pub_Vivo] video ad load failed, code = 402130");  // the stand-in has none to play
    Vivo().ShowRewardVideoAd([] {}, true);
    EXPECT_EQ(second->Get("shows").AsInt(), 1);
    EXPECT_EQ(first->Get("shows").AsInt(), 0);
}

TEST_F(VivoAds, AShowWithoutAVideoCallsNothingAndReloadsFiveSecondsLater) {
    Ads("ok", "not-ready");
    Vivo().InitVivoAds();
    EXPECT_FALSE(Vivo().IsRewardVideoAdReady());
    int finished = 0;
    // Refused because no video is ready: the SDK is not called and the action is not stored. What
    // remains is a reload 5 s later.
    Vivo().ShowRewardVideoAd([&] { finished++; }, true);
    EXPECT_GE(LineIndex("[Pub_Vivo] reward video ad not ready"), 0);
    EXPECT_EQ(VivoAdSdk::Seen().showCalls, 0);
    EXPECT_EQ(VivoAdSdk::Seen().rewardLoads, 1);
    h().Seconds(5.1);
    EXPECT_EQ(VivoAdSdk::Seen().rewardLoads, 2);
    // The video fills now; its reward does not belong to the refused show.
    platform::VideoAdSdk::SetState("ready");
    EXPECT_TRUE(Vivo().IsRewardVideoAdReady());
    FromSdk(VivoAdSdk::LastRewardListener(), "onRewardVerify");
    h().Frames(2);
    EXPECT_EQ(finished, 0);
}

TEST_F(VivoAds, ErrorsWithoutAnErrorObjectLogEmptyCodeAndMessage) {
    ExpectLog failed(
        {"[Pub_Vivo] video ad load failed, code = , msg = ", "[Pub_Vivo] OnVideoError, code = 7, msg = x"});
    Vivo().InitVivoAds();
    // The code and the message are read from the error object. A plain string has neither, so both
    // are logged empty and the callback must not throw.
    FromSdk(VivoAdSdk::LastRewardListener(), "onAdFailed", {Value("not an error object")});
    FromSdk(VivoAdSdk::LastMediaListener(), "onVideoError", {Value(VivoAdSdk::MakeError(7, "x"))});
    EXPECT_EQ(failed.Count(), 2);
    // The start had loaded a video successfully; the failure report takes the ready flag back.
    EXPECT_FALSE(Vivo().IsRewardVideoAdReady());
}

TEST_F(VivoAds, TheBannerContainerIsAttachedOnceAndTheBannerReplacedInside) {
    Vivo().InitVivoAds();
    EXPECT_FALSE(Vivo().IsBannerAdReady());
    // Nothing has been loaded yet, so this call only logs.
    Vivo().ShowBannerAd();
    EXPECT_GE(LineIndex("[Pub_Vivo] banner ad not ready"), 0);

    Vivo().LoadBannerAd("default");
    ASSERT_TRUE(Vivo().IsBannerAdReady());
    EXPECT_EQ(VivoAdSdk::Seen().lastBannerUnit, "banner-default");
    EXPECT_EQ(VivoAdSdk::Seen().bannerRefreshSeconds, 30);
    int uiRuns = platform::AndroidViews::UiRuns();
    Vivo().ShowBannerAd();
    // Views have to be changed on the Android UI thread, and one show takes a single run there.
    EXPECT_EQ(platform::AndroidViews::UiRuns(), uiRuns + 1);
    Value content = platform::AndroidViews::ContentRoot();
    auto container = Vivo().bannerContainer();
    ASSERT_TRUE(container);
    EXPECT_EQ(Value(content).Call("getChildCount").AsInt(), 1);
    EXPECT_EQ(Value(content).Call("getChildAt", int32_t{0}).AsObject(), container);
    auto params = container->Get("layoutParams").AsObject();
    ASSERT_TRUE(params);
    // These are Android's own layout constants: -1 is MATCH_PARENT, -2 is WRAP_CONTENT and 80 is
    // Gravity.BOTTOM, so the container spans the width at the bottom edge.
    EXPECT_EQ(params->Get("width").AsInt(), -1);
    EXPECT_EQ(params->Get("height").AsInt(), -2);
    EXPECT_EQ(params->Get("gravity").AsInt(), 80);
    // Kept to compare with the view after the second load.
    auto firstView = Value(container).Call("getChildAt", int32_t{0}).AsObject();

    Vivo().LoadBannerAd("default");  // a new banner: the old object is destroyed
    EXPECT_EQ(VivoAdSdk::Seen().bannerDestroys, 1);
    Vivo().ShowBannerAd();
    // The second show reuses the container and swaps its content. Attaching another container, or
    // adding to the old one, would pile up views on the screen.
    EXPECT_EQ(Vivo().bannerContainer(), container);
    EXPECT_EQ(Value(content).Call("getChildCount").AsInt(), 1);
    EXPECT_EQ(Value(container).Call("getChildCount").AsInt(), 1);
    EXPECT_NE(Value(container).Call("getChildAt", int32_t{0}).AsObject(), firstView);

    Vivo().DestroyVivoAds();
    // Shutdown takes the banner's view out of the container.
    EXPECT_EQ(Value(container).Call("getChildCount").AsInt(), 0);
}

TEST_F(VivoAds, WithoutTheRootViewTheBannerWaitsForTheNextShow) {
    ExpectLog noRoot("[Pub_Vivo] Failed to find the root view");
    ExpectLog noKey("[Pub_Vivo] LoadBannerAd: the scene key does not exist");
    Vivo().InitVivoAds();
    // "Shop" has a rewarded unit in the table but no banner, and the two lists are looked up
    // separately.
    Vivo().LoadBannerAd("Shop");  // no banner for it, and no fallback
    EXPECT_EQ(VivoAdSdk::Seen().bannerLoads, 0);
    EXPECT_EQ(noKey.Count(), 1);
    Vivo().LoadBannerAd("default");
    platform::AndroidViews::SetContentRootMissing(true);
    // The container has nowhere to go, so this show logs an error and keeps the loaded banner.
    Vivo().ShowBannerAd();
    EXPECT_EQ(noRoot.Count(), 1);
    platform::AndroidViews::SetContentRootMissing(false);
    // The same banner is attached now, without another load.
    Vivo().ShowBannerAd();
    EXPECT_EQ(platform::AndroidViews::ContentRoot().Call("getChildCount").AsInt(), 1);
    EXPECT_GE(LineIndex("[Pub_Vivo] Root view found, adding banner container"), 0);
}

TEST_F(VivoAds, AfterShutdownNoCallbackOrPendingReloadReachesTheAdapter) {
    ExpectLog failing("[Pub_Vivo] video ad load failed");
    Ads("ok", "fail");
    Vivo().InitVivoAds();
    // The failure is reported a frame after the load, so these frames make sure the reload is
    // already waiting when the adapter shuts down.
    h().Frames(2);
    EXPECT_EQ(VivoAdSdk::Seen().rewardLoads, 1);  // and a reload waits 5 s
    Vivo().DestroyVivoAds();
    // Well past the 5 s at which the waiting reload would have run.
    h().Seconds(12);
    EXPECT_EQ(VivoAdSdk::Seen().rewardLoads, 1);
    // The SDK may still hold the listener after shutdown and call it; such a late call must not
    // set the ready flag.
    FromSdk(VivoAdSdk::LastRewardListener(), "onAdReady");
    EXPECT_FALSE(Vivo().IsRewardVideoAdReady());
}

}  // namespace
