// The Honor ad adapter against the scripted stand-in of Honor's ad SDK.
#include <gtest/gtest.h>

#include "platform/android_views.h"
#include "platform/honor_ad_sdk.h"
#include "publishing/ads/honor_ads_helper.h"
#include "publishing/ads/platform_ads_settings.h"
#include "tests/publishing/channel_env.h"

using namespace chantest;
using honor::HonorAdsHelper;
using platform::AndroidViews;
using platform::SdkScript;

namespace {

using Strings = std::vector<std::string>;

// Builds the one-row ad table that the tests run on, then converts it to the map for Honor, in
// that order, before the adapter starts. Each test scripts the SDK's answers, steps the harness
// through frames or seconds, and compares the recorded SDK calls, logs and views. Without the
// default entry, "revive" is the one reward unit left.
void HonorTable(bool withDefault = true) {
    PlatformAds row(PlatformName::Honor);
    row.rewardAdsList = {{"revive", "H_rev"}};
    if (withDefault) row.rewardAdsList.push_back({"default", "H_def"});
    row.bannerAdsList = {{"home", "HB_home"}, {"battle", "HB_battle"}};
    PlatformAdsSettings::ReplacePlatformAds({row});
    PlatformAdsSettings::ConvertAdsToMapDataByPlatform(PlatformName::Honor);
}

// Cuts each recorded load down to what follows "unit=", which is five characters long, so
// "honor.reward.load unit=H_def preCache=true" becomes "H_def preCache=true". The order of the
// calls is kept.
Strings Loads() {
    Strings out;
    for (const auto& l : SdkScript::Calls("honor.reward.load")) out.push_back(l.substr(l.find("unit=") + 5));
    return out;
}

// Needs a harness and a filled table first. The single frame at the end lets the answer to the
// start's load arrive, so the adapter already holds an ad on return.
HonorAdsHelper& Started(eng::Harness& h) {
    auto& honor = HonorAdsHelper::Instance();
    honor.InitHonorAds("app-1", "key-1");
    honor.EnableHonor();
    h.Frames(1);
    return honor;
}

TEST(HonorAds, StartLoadsDefaultAndTheRewardListenerOnlyLogs) {
    eng::Harness h(Bare());
    HonorTable();
    auto& honor = Started(h);
    EXPECT_EQ(SdkScript::Calls("honor.init"),
              (Strings{"honor.init appId=app-1 appKey=key-1 multiProcess=true rewardListener=yes "
                       "context=android.app.Application"}));
    EXPECT_EQ(Loads(), (Strings{"H_def preCache=true"}));
    EXPECT_TRUE(honor.IsRewardedAdsReady());

    // The SDK's own reward confirmation logs its bundle; a bundle without an
    // action logs 0.
    SdkScript::Push("honor.reward.show", {"reward-no-action"});
    // A null hook is allowed: the reward is still logged.
    honor.ShowRewardAd(nullptr, true);
    h.Frames(1);
    EXPECT_TRUE(h.LogContains("[Pub_Honor] onReward reqId:req-7; adUnitId:H_def; adId:ad-7; action:0"));
}

TEST(HonorAds, RewardedVideoRules) {
    // One scenario: the table and start-up options, the SDK's scripted answers by call name, the
    // steps to run, and the state expected at the end. The granted list holds hook names in the
    // order they ran.
    struct Rule {
        const char* what;
        bool withDefault;
        bool enabled;
        std::vector<std::pair<std::string, Strings>> script;
        std::function<void(eng::Harness&, HonorAdsHelper&, Strings&)> act;
        Strings loads;
        bool ready;
        Strings granted;
        Strings errors = {};
    };
    // The hook keeps a reference to the list and its own copy of the name, so a name appears in
    // the list when the adapter runs that hook, not when it is passed in.
    auto finish = [](Strings& out, std::string name) { return [&out, name] { out.push_back(name); }; };
    // Scripted answers are used up in order, and a call beyond them succeeds. A lone "fail" for
    // loads therefore hits the start's load and lets the retries through.
    const std::vector<Rule> rules = {
        {"no default unit: nothing is ever requested",
         false,
         true,
         {},
         [](eng::Harness& h, HonorAdsHelper& o, Strings&) {
             // Six seconds outlast the 5 s retry delay, so an empty load list shows that no
             // request was even postponed.
             o.ShowRewardAd(nullptr, true);
             h.Seconds(6);
         },
         {},
         false,
         {},
         {"[Pub_Honor] the scene key does not exist"}},
        {"a show before any load success: not ready, one load 5 s later",
         true,
         true,
         {{"honor.reward.load", {"fail"}}},
         [finish](eng::Harness& h, HonorAdsHelper& o, Strings& out) {
             o.ShowRewardAd(finish(out, "a"), true);
             EXPECT_TRUE(h.LogContains("not ready"));
             // Just short of the delay, the start's load is still the only one. The next 0.2 s
             // crosses 5 s, and the two pending retries bring the count to three. The refused hook
             // is dropped, so nothing is granted although an ad is ready at the end.
             h.Seconds(4.9);
             EXPECT_EQ(SdkScript::Count("honor.reward.load"), 1);
             h.Seconds(0.2);
             h.Frames(1);
         },
         // The start's failed load and the show each bring one retry.
         {"H_def preCache=true", "H_def preCache=true", "H_def preCache=true"},
         true,
         {},
         {"[Pub_Honor] error loading reward ad, code= 40001, errorMsg= no fill"}},
        {"a failed load is retried every 5 s with the remembered key",
         true,
         true,
         {{"honor.reward.load", {"ok", "fail", "fail"}}},
         [](eng::Harness& h, HonorAdsHelper& o, Strings&) {
             // The scripted "ok" goes to the start's load, so this one fails, as does its retry
             // after 5 s. The second retry, after about 10 s, finds no scripted answer left and
             // succeeds. All of them ask for H_rev, not the default unit.
             o.LoadRewardAds("revive");
             h.Frames(1);
             h.Seconds(5.1);
             h.Seconds(5.1);
         },
         {"H_def preCache=true", "H_rev preCache=true", "H_rev preCache=true", "H_rev preCache=true"},
         true,
         {},
         {"[Pub_Honor] error loading reward ad"}},
        {"a close reloads the remembered key at once and the ad stays held",
         true,
         true,
         {},
         [finish](eng::Harness& h, HonorAdsHelper& o, Strings& out) {
             o.LoadRewardAds("revive");
             h.Frames(1);
             // Just one frame follows the show, so the third load cannot come from the 5 s retry.
             // It asks for H_rev because "revive" was the last key loaded.
             o.ShowRewardAd(finish(out, "a"), false);
             h.Frames(1);
         },
         {"H_def preCache=true", "H_rev preCache=true", "H_rev preCache=true"},
         true,
         {"a"}},
        {"a video closed before its reward: its hook runs first at the next reward",
         true,
         true,
         {{"honor.reward.show", {"close", "reward", "reward"}}},
         [finish](eng::Harness& h, HonorAdsHelper& o, Strings& out) {
             // The first video closes unpaid and its hook waits. The second video's reward then
             // runs "first" before "second", and the third runs its own hook alone. Each show ends
             // in a reload, which with the start's load makes four.
             o.ShowRewardAd(finish(out, "first"), true);
             h.Frames(2);
             o.ShowRewardAd(finish(out, "second"), true);
             h.Frames(2);
             o.ShowRewardAd(finish(out, "third"), true);
             h.Frames(2);
         },
         {"H_def preCache=true", "H_def preCache=true", "H_def preCache=true", "H_def preCache=true"},
         true,
         {"first", "second", "third"}},
        {"a video error only logs",
         true,
         true,
         {{"honor.reward.show", {"error"}}},
         [finish](eng::Harness& h, HonorAdsHelper& o, Strings& out) {
             o.ShowRewardAd(finish(out, "a"), true);
             // Waits past the retry delay to show that a video error starts no load and that the
             // held ad stays ready.
             h.Seconds(6);
         },
         {"H_def preCache=true"},
         true,
         {},
         {"[Pub_Honor] reward ad error, errCode= 3001"}},
        {"without EnableHonor no ad is ever held",
         true,
         false,
         {},
         [finish](eng::Harness& h, HonorAdsHelper& o, Strings& out) {
             // The loads succeed, yet the show finds no ad and asks for another one 5 s later.
             // That one is not kept either, so the adapter ends not ready.
             o.ShowRewardAd(finish(out, "a"), true);
             h.Seconds(5.1);
         },
         {"H_def preCache=true", "H_def preCache=true"},
         false,
         {}},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.what);
        // These sit outside the block that holds the harness, so they are listening before it
        // starts and are checked after it is gone.
        std::vector<std::unique_ptr<ExpectLog>> announced;
        for (const auto& e : r.errors) announced.push_back(std::make_unique<ExpectLog>(e));
        {
            eng::Harness h(Bare());
            HonorTable(r.withDefault);
            // Answers must be queued before InitHonorAds, because the start's own load takes the
            // first one.
            for (const auto& [key, answers] : r.script) SdkScript::Push(key, answers);
            // Started is not used here, as it would enable the adapter in the rule that must run
            // without it.
            auto& honor = HonorAdsHelper::Instance();
            honor.InitHonorAds("app-1", "key-1");
            if (r.enabled) honor.EnableHonor();
            h.Frames(1);
            Strings granted;
            r.act(h, honor, granted);
            EXPECT_EQ(Loads(), r.loads);
            EXPECT_EQ(honor.IsRewardedAdsReady(), r.ready);
            EXPECT_EQ(granted, r.granted);
        }
        for (auto& a : announced) EXPECT_TRUE(a->Seen());
    }
}

TEST(HonorAds, BannerRules) {
    // Created ahead of the harness, though the failure it waits for comes from the last load in
    // the test.
    ExpectLog failed("[Pub_Honor] error loading banner ad, code= 50001, errorMsg= banner no fill");
    eng::Harness h(Bare());
    HonorTable();
    auto& honor = Started(h);
    honor.LoadBannerAds("home");
    EXPECT_EQ(SdkScript::Calls("honor.banner.load"),
              (Strings{"honor.banner.load unit=HB_home size=1280x720"}));
    h.Frames(1);
    // Shown as soon as it loads, in a container attached once.
    EXPECT_TRUE(honor.IsBannerAdsReady());
    auto inside = AndroidViews::Children(honor.bannerContainer());
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].Get("unit").AsString(), "HB_home");
    honor.LoadBannerAds("battle");
    h.Frames(1);
    // Still one child after the second banner: the container is reused, and the new view takes the
    // old one's place inside it.
    EXPECT_EQ(AndroidViews::Children(AndroidViews::ContentRoot()).size(), 1u);
    inside = AndroidViews::Children(honor.bannerContainer());
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].Get("unit").AsString(), "HB_battle");
    // A dislike empties the container; the banner stays held.
    ASSERT_TRUE(platform::HonorAdSdk::ChooseDislike());
    EXPECT_TRUE(AndroidViews::Children(honor.bannerContainer()).empty());
    EXPECT_TRUE(honor.IsBannerAdsReady());
    EXPECT_TRUE(h.LogContains("[Pub_Honor] click banner ads feed item "));
    // A failed load is not retried and keeps the held banner.
    SdkScript::Push("honor.banner.load", {"fail"});
    honor.LoadBannerAds("home");
    // Longer than the 5 s after which a failed reward load would be retried. The count of three is
    // then home, battle and the failed home.
    h.Seconds(6);
    EXPECT_TRUE(failed.Seen());
    EXPECT_EQ(SdkScript::Count("honor.banner.load"), 3);
    EXPECT_TRUE(honor.IsBannerAdsReady());
    EXPECT_EQ(AndroidViews::OffUiThreadChanges(), 0);
}

// Shutdown gives both ads back to the SDK and empties the banner container, but the adapter's
// ready flags do not change. Code that asks for readiness after DestroyHonor still gets true.
TEST(HonorAds, ShutdownReleasesEmptiesAndDetaches) {
    eng::Harness h(Bare());
    HonorTable();
    auto& honor = Started(h);
    honor.LoadBannerAds("home");
    h.Frames(1);
    honor.DestroyHonor();
    EXPECT_EQ(SdkScript::Calls("honor.reward.release"), (Strings{"honor.reward.release unit=H_def"}));
    EXPECT_EQ(SdkScript::Calls("honor.banner.release"), (Strings{"honor.banner.release unit=HB_home"}));
    EXPECT_TRUE(AndroidViews::Children(honor.bannerContainer()).empty());
    EXPECT_EQ(AndroidViews::OffUiThreadChanges(), 0);
    // Later callbacks reach no adapter handler; the held ads stay.
    CallFromJava(honor.statusListener()->Java(), "onRewardAdClosed");
    h.Seconds(6);
    EXPECT_EQ(SdkScript::Count("honor.reward.load"), 1);
    EXPECT_TRUE(honor.IsRewardedAdsReady());
    EXPECT_TRUE(honor.IsBannerAdsReady());
}

}  // namespace
