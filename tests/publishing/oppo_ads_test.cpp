// The OPPO ad adapter against the scripted stand-in of OPPO's ad SDK.
#include <gtest/gtest.h>

#include "platform/android_views.h"
#include "publishing/ads/oppo_ads_helper.h"
#include "publishing/ads/platform_ads_settings.h"
#include "tests/publishing/channel_env.h"

using namespace chantest;
using platform::AndroidViews;
using platform::SdkScript;

namespace {

using Strings = std::vector<std::string>;

// Without the default unit the load made at the start finds no key. The map is then filled but no
// key gets remembered, a state that one of the rules needs.
void OppoTable(bool withDefault = true) {
    PlatformAds row(PlatformName::Oppo);
    row.rewardAdsList = {{"revive", "O_rev"}};
    if (withDefault) row.rewardAdsList.push_back({"default", "O_def"});
    row.bannerAdsList = {{"home", "OB_home"}, {"battle", "OB_battle"}};
    PlatformAdsSettings::ReplacePlatformAds({row});
    PlatformAdsSettings::ConvertAdsToMapDataByPlatform(PlatformName::Oppo);
}

std::vector<std::string> Loads() {
    std::vector<std::string> out;
    // Keeps everything after "unit=", unlike a plain unit lookup, so the timeout is checked too:
    // an entry reads "O_def timeout=5000".
    for (const auto& l : SdkScript::Calls("oppo.reward.load")) out.push_back(l.substr(l.find("unit=") + 5));
    return out;
}

// Started and hooked as a driver does, with the first load answered.
OppoAdsHelper& Started(eng::Harness& h) {
    auto& oppo = OppoAdsHelper::Instance();
    oppo.InitOppoAds();
    oppo.EnableOppo();
    h.Frames(2);
    return oppo;
}

TEST(OppoAds, StartLoadsDefaultAndReadinessIsTheSdks) {
    eng::Harness h(Bare());
    OppoTable();
    auto& oppo = OppoAdsHelper::Instance();
    EXPECT_FALSE(oppo.IsRewardVideoAdReady());
    // Before a first load the answer comes from the adapter alone, without a call to the SDK.
    EXPECT_EQ(SdkScript::Count("oppo.reward.isReady"), 0) << "asked the SDK before any load";
    oppo.InitOppoAds();
    oppo.EnableOppo();
    h.Frames(2);
    EXPECT_EQ(SdkScript::Calls("oppo.init"), (Strings{"oppo.init appId=105000001 debug=true"}));
    EXPECT_EQ(Loads(), (Strings{"O_def timeout=5000"}));
    EXPECT_TRUE(oppo.IsRewardVideoAdReady());
    EXPECT_TRUE(h.LogContains("[Pub_OPPO] ad init success "));
    EXPECT_TRUE(h.LogContains("[Pub_OPPO] OnVideoSuccess"));
}

TEST(OppoAds, RewardedVideoRules) {
    struct Rule {
        const char* what;
        bool withDefault;
        std::vector<std::pair<std::string, Strings>> script;
        std::function<void(eng::Harness&, OppoAdsHelper&, std::vector<std::string>&)> act;
        Strings loads;
        Strings granted;
        Strings errors = {};
    };
    // The returned action adds its name to the list when it runs, so the list shows which actions
    // ran and in what order. The list is held by reference and the name by value.
    auto finish = [](std::vector<std::string>& out, std::string name) {
        return [&out, name] { out.push_back(name); };
    };
    const std::vector<Rule> rules = {
        {"a failed start loads nothing",
         true,
         {{"oppo.init", {"boom"}}},
         [](eng::Harness& h, OppoAdsHelper&, auto&) { h.Seconds(6); },
         {},
         {},
         {"[Pub_OPPO] OnInitFailed, message = boom"}},
        {"a key the map lacks loads nothing and keeps the remembered key",
         true,
         {},
         [](eng::Harness& h, OppoAdsHelper& o, auto&) {
             // "O_def" in the expected loads comes from the start, not from this request. The
             // unknown key is reported and leads to no retry within the 6 s.
             o.LoadRewardVideoAd("shop");
             h.Seconds(6);
         },
         {"O_def timeout=5000"},
         {},
         {"[Pub_OPPO] the scene key does not exist"}},
        {"a failed load is retried 5 s later with the remembered key",
         true,
         {{"oppo.reward.load", {"ok", "fail", "fail"}}},
         [](eng::Harness& h, OppoAdsHelper& o, auto&) {
             // The start has used the answer "ok", so this load is the first to fail. "revive"
             // becomes the remembered key, and the retries therefore ask for O_rev, not for the
             // default.
             o.LoadRewardVideoAd("revive");
             h.Frames(1);
             h.Seconds(4.9);
             EXPECT_EQ(SdkScript::Count("oppo.reward.load"), 2);
             // Crosses the 5 s mark and brings the first retry, which fails too. The next 5 s
             // bring the second, so there are four loads with the one from the start.
             h.Seconds(0.2);
             h.Seconds(5);
         },
         {"O_def timeout=5000", "O_rev timeout=5000", "O_rev timeout=5000", "O_rev timeout=5000"},
         {},
         {"[Pub_OPPO] OnVideoFailed, code = 10003, message = no fill"}},
        {"a close reloads the remembered key at once",
         true,
         {},
         [finish](eng::Harness& h, OppoAdsHelper& o, auto& out) {
             o.LoadRewardVideoAd("revive");
             h.Frames(1);
             // The reward and the close both arrive in the frame that follows. The third load is
             // the one made by the close, and it uses "revive" because that was the last key
             // found.
             o.ShowRewardVideoAd(finish(out, "a"), true);
             h.Frames(1);
         },
         {"O_def timeout=5000", "O_rev timeout=5000", "O_rev timeout=5000"},
         {"a"}},
        {"not ready: the finish is dropped and the remembered key reloads 5 s later",
         true,
         {{"oppo.reward.load", {"silent"}}},
         [finish](eng::Harness& h, OppoAdsHelper& o, auto& out) {
             // The load from the start is scripted as "silent", so the video is not ready. The
             // reload comes 5 s later and nothing is granted, as the action was not kept.
             o.ShowRewardVideoAd(finish(out, "a"), true);
             EXPECT_TRUE(h.LogContains("not ready"));
             h.Seconds(5.1);
         },
         {"O_def timeout=5000", "O_def timeout=5000"},
         {}},
        {"not ready with no key remembered only logs the missing key",
         false,
         {},
         [finish](eng::Harness& h, OppoAdsHelper& o, auto& out) {
             o.ShowRewardVideoAd(finish(out, "a"), true);
             h.Seconds(5.1);
             // The missing key is logged once by the start and once by the delayed reload. The
             // reload fails on the lookup, so no load reaches the SDK.
             EXPECT_EQ(CountLines(h, "[Pub_OPPO] the scene key does not exist"), 2);
         },
         {},
         {},
         {"[Pub_OPPO] the scene key does not exist"}},
        // Hooks accumulate: a show closed without a reward leaves its hook,
        // which runs (first) at the next reward; each runs once.
        {"hooks of unrewarded shows run at the next reward, oldest first, once",
         true,
         {{"oppo.reward.show", {"close", "reward", "reward"}}},
         [finish](eng::Harness& h, OppoAdsHelper& o, auto& out) {
             // The answers are close, reward, reward. "first" stays waiting after its show; the
             // second show's reward runs "first" and then "second", and the third runs "third"
             // alone. Each of the three closes reloads, which with the start makes four loads.
             o.ShowRewardVideoAd(finish(out, "first"), true);
             h.Frames(2);
             o.ShowRewardVideoAd(finish(out, "second"), true);
             h.Frames(2);
             o.ShowRewardVideoAd(finish(out, "third"), false);
             h.Frames(2);
         },
         {"O_def timeout=5000", "O_def timeout=5000", "O_def timeout=5000", "O_def timeout=5000"},
         {"first", "second", "third"}},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.what);
        std::vector<std::unique_ptr<ExpectLog>> announced;
        for (const auto& e : r.errors) announced.push_back(std::make_unique<ExpectLog>(e));
        {
            eng::Harness h(Bare());
            OppoTable(r.withDefault);
            for (const auto& [key, answers] : r.script) SdkScript::Push(key, answers);
            // The answers are queued before this line because the start already uses the first
            // ones, for init and for the first load.
            auto& oppo = Started(h);
            std::vector<std::string> granted;
            r.act(h, oppo, granted);
            EXPECT_EQ(Loads(), r.loads);
            EXPECT_EQ(granted, r.granted);
            // The line is logged once for each action run, not once for each reward reported: two
            // rewards that run three actions leave three lines.
            EXPECT_EQ(CountLines(h, "RewardVideoUI OnReward ------"), static_cast<int>(r.granted.size()));
        }
        for (auto& a : announced) EXPECT_TRUE(a->Seen());
    }
}

TEST(OppoAds, BannerRules) {
    ExpectLog failed("[Pub_OPPO] OnBannerAdFailed, code = 20001, message = banner no fill");
    eng::Harness h(Bare());
    OppoTable();
    auto& oppo = Started(h);
    // Shown as soon as it is ready, without ShowBannerAd.
    oppo.LoadBannerAd("home");
    // No show is asked for here: the answer to the load is enough to attach the container and put
    // the view into it.
    h.Frames(1);
    EXPECT_TRUE(oppo.IsBannerAdReady());
    auto root = AndroidViews::Children(AndroidViews::ContentRoot());
    ASSERT_EQ(root.size(), 1u);
    auto inside = AndroidViews::Children(oppo.bannerContainer());
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].Get("unit").AsString(), "OB_home");
    EXPECT_TRUE(h.LogContains("[Pub_OPPO] OnBannerAdShow"));
    // A second banner replaces the view inside the same, once attached, container.
    oppo.LoadBannerAd("battle");
    h.Frames(1);
    // The root still has one child after the second banner, so the container is reused and not
    // attached again; only the view inside it changes.
    EXPECT_EQ(AndroidViews::Children(AndroidViews::ContentRoot()).size(), 1u);
    inside = AndroidViews::Children(oppo.bannerContainer());
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].Get("unit").AsString(), "OB_battle");
    // A close keeps the ready flag; a failure clears it and does not retry.
    CallFromJava(oppo.bannerAdListener()->Java(), "onAdClose");
    EXPECT_TRUE(oppo.IsBannerAdReady());
    SdkScript::Push("oppo.banner.load", {"fail"});
    oppo.LoadBannerAd("home");
    // Passes the 5 s after which a video would be retried. Three banner loads remain, the two good
    // ones and this failed one.
    h.Seconds(6);
    EXPECT_FALSE(oppo.IsBannerAdReady());
    EXPECT_TRUE(failed.Seen());
    EXPECT_EQ(SdkScript::Count("oppo.banner.load"), 3);
    EXPECT_EQ(AndroidViews::OffUiThreadChanges(), 0);
}

TEST(OppoAds, TeardownDetachesTheHooksAndLeavesTheSdk) {
    eng::Harness h(Bare());
    OppoTable();
    auto& oppo = Started(h);
    oppo.LoadBannerAd("home");
    h.Frames(1);
    // One call destroys the video and the banner, leaves the SDK and empties the banner's
    // container; the checks below follow each of these in the journal and in the view tree.
    oppo.DestroyOppoAds();
    EXPECT_EQ(SdkScript::Calls("oppo.reward.destroy"), (Strings{"oppo.reward.destroy unit=O_def"}));
    EXPECT_EQ(SdkScript::Calls("oppo.banner.destroy"), (Strings{"oppo.banner.destroy unit=OB_home"}));
    EXPECT_EQ(SdkScript::Calls("oppo.exit"), (Strings{"oppo.exit"}));
    EXPECT_TRUE(AndroidViews::Children(oppo.bannerContainer()).empty());
    EXPECT_EQ(AndroidViews::OffUiThreadChanges(), 0);
    // Later answers reach no hook: no log, no reload.
    EXPECT_EQ(oppo.videoAdListener()->OnAdFailed.HandlerCount(), 1u);
    EXPECT_EQ(oppo.bannerAdListener()->OnAdReady.HandlerCount(), 1u);
    // While the hooks are attached, this event reloads the video at once. After the teardown the
    // load count has to stay at the single load from the start.
    CallFromJava(oppo.videoAdListener()->Java(), "onVideoPlayClose", int64_t{1});
    h.Seconds(6);
    EXPECT_EQ(SdkScript::Count("oppo.reward.load"), 1);
    EXPECT_FALSE(h.LogContains("[Pub_OPPO] OnVideoPlayClose"));
}

}  // namespace
