// The Xiaomi ad adapter, its listener proxies and models, against the
// scripted stand-in of Xiaomi's ad mediation SDK.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/input.h"
#include "platform/android_views.h"
#include "publishing/ads/mi_ads_helper.h"
#include "publishing/ads/platform_ads_settings.h"
#include "tests/publishing/channel_env.h"

using namespace chantest;
using platform::AndroidViews;
using platform::SdkScript;
using xiaomi::MiAdsHelper;

namespace {

// The Xiaomi rows of the ad-unit table, filled as a Xiaomi build does.
void XiaomiTable() {
    // Fills the table and then builds the lookup map, in that order, because the map is made from
    // the rows present at that moment. Tests that look up a scene key call this first.
    PlatformAds row(PlatformName::Xiaomi);
    // The fill skips pairs without a unit: "blank" is a key the map lacks.
    row.rewardAdsList = {{"default", "R_def"}, {"revive", "R_rev"}, {"blank", ""}};
    row.InterstitialAdsList = {{"default", "I_def"}, {"pause", "I_pause"}};
    row.bannerAdsList = {{"default", "B_def"}, {"home", "B_home"}};
    // The Vivo row holds the key "shop", which the Xiaomi row lacks. As the conversion below is
    // for Xiaomi alone, "shop" has to stay unknown, and the rewarded rules ask for it to prove
    // that rows do not mix.
    PlatformAds vivo(PlatformName::Vivo);
    vivo.rewardAdsList = {{"shop", "V_shop"}};
    PlatformAdsSettings::ReplacePlatformAds({vivo, row});
    PlatformAdsSettings::ConvertAdsToMapDataByPlatform(PlatformName::Xiaomi);
}

// The units of the journal lines that start with `prefix`, in order.
std::vector<std::string> Units(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : SdkScript::Calls(prefix)) {
        // Expects a unit in the line. For "mi.reward.load unit=R_def deeplink=true", at is 15, the
        // value starts at 20 and the next space is at 25, so 25 - 15 - 5 = 5 characters give
        // "R_def". When the unit ends the line, find returns npos and the count is so large that
        // substr runs to the end.
        auto at = l.find("unit=");
        out.push_back(l.substr(at + 5, l.find(' ', at) - at - 5));
    }
    return out;
}

// Records how often a reward action ran and on which thread. The fields are atomic because the
// action may run on the SDK's thread while the test reads them.
struct Finish {
    std::atomic<int> runs{0};
    std::atomic<bool> onMain{false};
    std::function<void()> Action() {
        // The thread that calls Action counts as the main one, so it has to be called from the
        // test's own thread. The returned action keeps a plain pointer to this object, which must
        // neither move nor go away before the action runs.
        auto main = std::this_thread::get_id();
        return [this, main] {
            runs++;
            // Holds the verdict of the latest run and is false before the first, so it means
            // something only when runs is above zero.
            onMain = std::this_thread::get_id() == main;
        };
    }
};

using Strings = std::vector<std::string>;

TEST(MiAds, StartLoadsAVideoAndAnInterstitialForDefault) {
    eng::Harness h(Bare());
    XiaomiTable();
    auto& mi = MiAdsHelper::Instance();
    mi.InitMiAds();
    // InitMiAds returns before anything is loaded; the answers come with the frames that follow. A
    // caller cannot count on an ad right after the start.
    EXPECT_FALSE(mi.IsRewardedAdsReady());
    h.Frames(2);
    // The order matters here: the personalization setting has to reach the SDK before init. The
    // prefix leaves out the loads, which are checked on their own below.
    EXPECT_EQ(SdkScript::Calls("mi.ads."),
              (Strings{"mi.ads.personalized true",
                       "mi.ads.init appId=105000001 appName= debug=true activity=yes"}));
    EXPECT_EQ(SdkScript::Calls("mi.reward.load"),
              (Strings{"mi.reward.load unit=R_def deeplink=true image=1080x1920 view=1080x1920 reward=5金币 "
                       "user=oqjl6592 activity=yes"}));
    EXPECT_EQ(SdkScript::Calls("mi.inter.load"),
              (Strings{"mi.inter.load unit=I_def deeplink=true image=1080x1920 view=1080x1920 "
                       "orientation=ORIENTATION_VERTICAL activity=yes"}));
    // A banner is not part of the start and has to be requested by its scene, so its readiness
    // stays false while the other two turn true.
    EXPECT_EQ(SdkScript::Count("mi.banner."), 0);
    EXPECT_TRUE(mi.IsRewardedAdsReady());
    EXPECT_TRUE(mi.IsFullScreenInterstitialAdsReady());
    EXPECT_FALSE(mi.IsBannerAdsReady());
    EXPECT_TRUE(h.LogContains("[Pub_Mi] init success"));
    EXPECT_TRUE(h.LogContains("[Pub_Mi] the reward id:R_def"));
    EXPECT_TRUE(h.LogContains("[Pub_Mi] the interstitial id:I_def"));
}

// One rule of the rewarded video per row: what the SDK answers, what the
// game does, and what follows (loads asked for, readiness, rewards).
TEST(MiAds, RewardedVideoRules) {
    struct Rule {
        const char* what;
        std::vector<std::pair<std::string, Strings>> script;
        std::function<void(eng::Harness&, MiAdsHelper&, Finish&)> act;
        // Loads that the adapter makes by itself, as reloads and retries, are listed too. The unit
        // tells them apart: "R_rev" comes from the test's request for "revive", "R_def" from the
        // adapter falling back to "default".
        Strings loads;  // the units of every rewarded load, in order
        bool ready;
        int rewards;
        // The last two fields have defaults so that rows can leave them out; rewardOnMain is
        // looked at only when rewards is not zero.
        bool rewardOnMain = true;
        Strings errors = {};
    };
    // Makes the act of the rows that differ just in the show's answer or in the main-thread flag.
    // It loads "revive", shows it and gives one frame to both the reward and the reload, so the
    // expected loads are R_rev and then R_def.
    auto show = [](bool main) {
        return [main](eng::Harness& h, MiAdsHelper& mi, Finish& f) {
            mi.RequestRewardAds("revive");
            h.Frames(1);
            mi.ShowRewardAd(f.Action(), main);
            // Checked before a frame has run, so the reload is still unanswered. The shown ad is
            // not cleared by the show itself.
            EXPECT_TRUE(mi.IsRewardedAdsReady()) << "stays ready until the reload answers";
            h.Frames(1);
        };
    };
    const std::vector<Rule> rules = {
        {"a key the map lacks loads nothing, even with a default",
         {},
         [](eng::Harness& h, MiAdsHelper& mi, Finish&) {
             mi.RequestRewardAds("shop");
             mi.RequestRewardAds("blank");
             // Six seconds are more than the 5 s retry delay, so a retry wrongly planned for an
             // unknown key would appear among the loads.
             h.Seconds(6);
         },
         {},
         false,
         0,
         true,
         {"[Pub_Mi] the scene key does not exist"}},
        {"a failing load is retried for default every 5 s and keeps the held ad",
         {{"mi.reward.load", {"ad", "error", "error", "error"}}},
         [](eng::Harness& h, MiAdsHelper& mi, Finish&) {
             // The first request takes the answer "ad", the second takes "error". The failure
             // leaves the first ad in place, which is why the row ends ready although the last
             // three loads failed.
             mi.RequestRewardAds("revive");
             h.Frames(1);
             mi.RequestRewardAds("revive");
             h.Frames(1);
             // With the next line this brackets the delay: at 4.9 s there are still two loads, at
             // 5.1 s the first retry is out. It fails as well, and the further 5 s bring the
             // second retry, making four loads.
             h.Seconds(4.9);
             EXPECT_EQ(SdkScript::Count("mi.reward.load"), 2) << "no retry before 5 s";
             h.Seconds(0.2);
             h.Seconds(5);
         },
         {"R_rev", "R_rev", "R_def", "R_def"},
         true,
         0,
         true,
         {"[Pub_Mi] error loading ad: request error"}},
        {"an empty answer clears the video and retries default",
         {{"mi.reward.load", {"ad", "empty", "silent"}}},
         [](eng::Harness& h, MiAdsHelper& mi, Finish&) {
             mi.RequestRewardAds("revive");
             h.Frames(1);
             mi.RequestRewardAds("revive");
             h.Frames(1);
             // Unlike an error, an empty answer drops the ad already held. The retry after it is
             // scripted as "silent" and gets no answer, so the row also ends not ready.
             EXPECT_FALSE(mi.IsRewardedAdsReady());
             h.Seconds(5.1);
         },
         {"R_rev", "R_rev", "R_def"},
         false,
         0},
        {"a show with nothing loaded drops the finish and reloads default 5 s later",
         {},
         [](eng::Harness& h, MiAdsHelper& mi, Finish& f) {
             // The action is not kept for later. The delayed load does bring an ad and the row
             // ends ready, yet the reward count stays 0.
             mi.ShowRewardAd(f.Action(), true);
             EXPECT_TRUE(h.LogContains("not ready"));
             h.Seconds(4.9);
             EXPECT_EQ(SdkScript::Count("mi.reward.load"), 0);
             h.Seconds(0.2);
         },
         {"R_def"},
         true,
         0},
        {"a show reloads default at once; the reward runs on the main thread",
         {},
         show(true),
         {"R_rev", "R_def"},
         true,
         1},
        {"without the flag the reward runs on the SDK's thread",
         {},
         show(false),
         {"R_rev", "R_def"},
         true,
         1,
         false},
        {"a reward record that is not valid still grants",
         {{"mi.reward.show", {"invalid"}}},
         show(true),
         {"R_rev", "R_def"},
         true,
         1},
        {"a video closed without a reward grants nothing",
         {{"mi.reward.show", {"close"}}},
         show(true),
         {"R_rev", "R_def"},
         true,
         0},
        {"a reward reported twice grants once",
         {{"mi.reward.show", {"reward-twice"}}},
         show(true),
         {"R_rev", "R_def"},
         true,
         1},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.what);
        // The announced errors enclose the harness: they are set up before it starts and asked
        // after its block has ended, so its whole life lies between the two.
        std::vector<std::unique_ptr<ExpectLog>> announced;
        for (const auto& e : r.errors) announced.push_back(std::make_unique<ExpectLog>(e));
        {
            eng::Harness h(Bare());
            XiaomiTable();
            // Answers for one key are used up in the order given, one for each call, so they have
            // to be queued before act makes its first request.
            for (const auto& [key, answers] : r.script) SdkScript::Push(key, answers);
            auto& mi = MiAdsHelper::Instance();
            Finish f;
            r.act(h, mi, f);
            EXPECT_EQ(Units("mi.reward.load"), r.loads);
            EXPECT_EQ(mi.IsRewardedAdsReady(), r.ready);
            EXPECT_EQ(f.runs, r.rewards);
            if (r.rewards) {
                EXPECT_EQ(f.onMain, r.rewardOnMain);
            }
            // The log line is tied to the grant: it has to be there when an action ran and absent
            // when the video closed without a reward.
            EXPECT_EQ(h.LogContains("RewardVideoUI OnReward ------ mmRewardVideoAd:"), r.rewards > 0);
        }
        for (auto& a : announced) EXPECT_TRUE(a->Seen());
    }
}

TEST(MiAds, EachRewardHandlerLeavesTheProxyThatRaisedIt) {
    // Two shows before the SDK answers either: each proxy's reward runs its
    // own show's action once, even when the SDK reports it twice.
    eng::Harness h(Bare());
    XiaomiTable();
    SdkScript::Push("mi.reward.show", {"reward-twice", "reward-twice"});
    // The first load brings the ad and the reloads made by the two shows stay unanswered. The held
    // ad is therefore not replaced, and the second show can use it as well.
    SdkScript::Push("mi.reward.load", {"ad", "silent", "silent"});
    auto& mi = MiAdsHelper::Instance();
    mi.RequestRewardAds("default");
    h.Frames(1);
    Finish first, second;
    // Both shows are made before a frame runs, so two actions wait at the same time. If they
    // shared one handler list, a report for one show could run the other's action, or run it
    // again.
    mi.ShowRewardAd(first.Action(), true);
    mi.ShowRewardAd(second.Action(), true);
    h.Frames(2);
    // The SDK reports four rewards in all, two for each show, and each action still runs once: the
    // handler is gone from its proxy after the first report.
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1);
    // Without an action either way is allowed.
    mi.ShowRewardAd(nullptr, true);
    mi.ShowRewardAd(nullptr, false);
    h.Frames(2);
    // Two shows with an action and two without make four, so a missing action does not stop the
    // show from reaching the SDK.
    EXPECT_EQ(SdkScript::Count("mi.reward.show"), 4);
}

TEST(MiAds, InterstitialRules) {
    struct Case {
        eng::ScreenOrientation orientation;
        const char* asked;
    };
    // Just Portrait asks for the vertical form. PortraitUpsideDown goes with the two landscape
    // values to horizontal, which a reader might not expect.
    for (const Case& c : {Case{eng::ScreenOrientation::Portrait, "ORIENTATION_VERTICAL"},
                          Case{eng::ScreenOrientation::PortraitUpsideDown, "ORIENTATION_HORIZONTAL"},
                          Case{eng::ScreenOrientation::LandscapeLeft, "ORIENTATION_HORIZONTAL"},
                          Case{eng::ScreenOrientation::LandscapeRight, "ORIENTATION_HORIZONTAL"}}) {
        SCOPED_TRACE(c.asked);
        eng::Harness h(Bare());
        XiaomiTable();
        // Has to be set before the request, since the orientation is part of the load that the
        // request sends. The journal is read right after it, without a frame in between.
        eng::Screen::SetOrientation(c.orientation);
        MiAdsHelper::Instance().RequestFullScreenInterstitialAd("pause");
        auto calls = SdkScript::Calls("mi.inter.load");
        // An assertion that ends the test, because calls[0] is read next and must exist.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].find(std::string("orientation=") + c.asked), std::string::npos) << calls[0];
    }

    ExpectLog failed("[Pub_Mi] error loading ad: no ad");
    eng::Harness h(Bare());
    XiaomiTable();
    auto& mi = MiAdsHelper::Instance();
    // Not ready: a reload of default 5 s later.
    mi.ShowFullScreenInterstitialAd(true);
    // Just past the 5 s delay. The unit is that of "default", as no scene was named by the show
    // that found nothing ready.
    h.Seconds(5.1);
    EXPECT_EQ(Units("mi.inter.load"), (Strings{"I_def"}));
    EXPECT_TRUE(mi.IsFullScreenInterstitialAdsReady());
    // A show reloads at once; a failing reload keeps the shown ad ready.
    SdkScript::Push("mi.inter.load", {"error", "silent"});
    mi.ShowFullScreenInterstitialAd(true);
    // The prefix without "load" takes in the show as well, so the three entries are the delayed
    // load, the show and the reload that the show asked for.
    EXPECT_EQ(Units("mi.inter."), (Strings{"I_def", "I_def", "I_def"}));
    h.Frames(1);
    EXPECT_TRUE(h.LogContains("FullScreenInterstitialAd ------ mmFullScreenInterstitialAd:"));
    EXPECT_TRUE(mi.IsFullScreenInterstitialAdsReady());
    EXPECT_TRUE(failed.Seen());
    // The reload failed, so a retry follows after 5 s and is left unanswered. That makes three
    // loads: the delayed one, the reload and this retry.
    h.Seconds(5.1);
    EXPECT_EQ(SdkScript::Count("mi.inter.load"), 3);
}

TEST(MiAds, BannerRules) {
    eng::Harness h(Bare());
    XiaomiTable();
    auto& mi = MiAdsHelper::Instance();
    mi.ShowBannerAd();  // nothing held: nothing happens
    EXPECT_EQ(SdkScript::Count("mi.banner."), 0);

    // One answer for each of the four requests below, in order: a list of two banners, an empty
    // list, no list and an error.
    SdkScript::Push("mi.banner.load", {"two", "empty", "null", "error"});
    SdkScript::Push("mi.banner.show", {"render-fail"});
    mi.RequestBannerAd("home");
    // Read before a frame has run: the request reaches the SDK within the call, with its container
    // already made, and only the answer comes later.
    EXPECT_EQ(SdkScript::Calls("mi.banner.load"),
              (Strings{"mi.banner.load unit=B_home deeplink=true image=640x320 view=600x90 container=yes "
                       "activity=yes"}));
    h.Frames(1);
    ASSERT_TRUE(mi.IsBannerAdsReady());
    // The first show takes the scripted "render-fail", the second has no script and succeeds. Both
    // log lines are checked below, and the failed rendering neither drops the banner nor stops the
    // second show.
    mi.ShowBannerAd();
    mi.ShowBannerAd();
    h.Frames(1);
    // The first of the list, shown as often as asked, never reloaded.
    EXPECT_EQ(SdkScript::Calls("mi.banner.show"),
              (Strings{"mi.banner.show unit=B_home index=0", "mi.banner.show unit=B_home index=0"}));
    EXPECT_TRUE(h.LogContains("[Pub_Mi] Load ad failed errorCode: -2300 errMessage: render failed"));
    EXPECT_TRUE(h.LogContains("[Pub_Mi] banner ad show"));
    EXPECT_EQ(SdkScript::Count("mi.banner.load"), 1);

    // An empty list and an absent one keep the banner; an error clears it,
    // without a retry.
    mi.RequestBannerAd("default");
    h.Frames(1);
    EXPECT_TRUE(mi.IsBannerAdsReady());
    mi.RequestBannerAd("default");
    h.Frames(1);
    EXPECT_TRUE(mi.IsBannerAdsReady());
    // The empty list and the absent one are reported with the same line, so two requests leave two
    // of them.
    EXPECT_EQ(CountLines(h, "[Pub_Mi] banner ads is empty"), 2);
    mi.RequestBannerAd("default");
    h.Frames(1);
    EXPECT_FALSE(mi.IsBannerAdsReady());
    EXPECT_TRUE(h.LogContains("[Pub_Mi] Load ad failed banner request error"));
    // Longer than the retry delay used for videos and interstitials. The count stays at the four
    // requests made by the test, so a failed banner has to be asked for again by the caller.
    h.Seconds(6);
    EXPECT_EQ(SdkScript::Count("mi.banner.load"), 4);

    // Every request attached a container of its own, on the UI thread.
    EXPECT_EQ(AndroidViews::Children(AndroidViews::ContentRoot()).size(), 4u);
    EXPECT_EQ(AndroidViews::OffUiThreadChanges(), 0);
    EXPECT_EQ(CountLines(h, "[Pub_Mi] Root view found, adding banner container"), 4);
}

TEST(MiAds, WithoutAContentRootTheContainerStaysDetached) {
    ExpectLog missing("[Pub_Mi] Failed to find the root view");
    eng::Harness h(Bare());
    XiaomiTable();
    // Comes before the request, because the adapter looks for the content root while it handles
    // the request.
    AndroidViews::SetContentRootMissing(true);
    MiAdsHelper::Instance().RequestBannerAd("home");
    EXPECT_TRUE(missing.Seen());
    // The container is made even when there is nowhere to attach it: it is a real object with a
    // null parent, and the load still goes out with it.
    EXPECT_TRUE(MiAdsHelper::Instance().bannerContainer().IsObject());
    EXPECT_TRUE(MiAdsHelper::Instance().bannerContainer().Call("getParent").IsNull());
    EXPECT_EQ(SdkScript::Count("mi.banner.load"), 1);
}

TEST(MiAds, ReleaseDestroysOnTheAndroidMainThreadAndReadinessStays) {
    eng::Harness h(Bare());
    XiaomiTable();
    auto& mi = MiAdsHelper::Instance();
    mi.RequestRewardAds("default");
    mi.RequestFullScreenInterstitialAd("default");
    mi.RequestBannerAd("default");
    h.Frames(1);
    mi.DestoryMiAds();
    // One post carries the destruction of all three ads, rather than one post each.
    EXPECT_EQ(AndroidViews::MainThreadPosts(), 1);
    // The total of Xiaomi calls less the three kinds of load has to be 3, one destroy each for the
    // video, the interstitial and the banner. Another call made during the release would raise it.
    EXPECT_EQ(SdkScript::Calls("mi.").size() - SdkScript::Calls("mi.reward.load").size() -
                  SdkScript::Calls("mi.inter.load").size() - SdkScript::Calls("mi.banner.load").size(),
              3u);
    EXPECT_EQ(Units("mi.reward.destroy"), (Strings{"R_def"}));
    EXPECT_EQ(Units("mi.inter.destroy"), (Strings{"I_def"}));
    EXPECT_EQ(Units("mi.banner.destroy"), (Strings{"B_def"}));
    // The ready flags follow the answers to loads and the release does not touch them, so after it
    // they say nothing about whether an ad object is still usable.
    EXPECT_TRUE(mi.IsRewardedAdsReady());
    EXPECT_TRUE(mi.IsFullScreenInterstitialAdsReady());
    EXPECT_TRUE(mi.IsBannerAdsReady());
}

TEST(MiAds, AFailedStartIsLeftSo) {
    ExpectLog failed("[Pub_Mi] failed to init error code: -9000");
    eng::Harness h(Bare());
    XiaomiTable();
    SdkScript::Push("mi.ads.init", {"-9000"});
    MiAdsHelper::Instance().InitMiAds();
    // Long enough for a delayed second attempt to show. Neither another init nor a rewarded load
    // may follow a failed start; a caller that wants one has to start again.
    h.Seconds(6);
    EXPECT_TRUE(failed.Seen());
    EXPECT_EQ(SdkScript::Count("mi.reward."), 0);
    EXPECT_EQ(SdkScript::Count("mi.ads.init"), 1);
}

// --- proxies and models ---

TEST(MiAdModels, ProxiesWrapWhatTheSdkPassesAndToleratePlainEvents) {
    using namespace xiaomi;
    eng::Harness h(Bare());
    auto loads = std::make_shared<listener::RewardVideoAdListener>();
    auto banners = std::make_shared<listener::BannerAdListener>();
    auto shows = std::make_shared<listener::RewardVideoAdInteractionListener>();
    // Only the do-nothing handlers: raising does nothing and fails nothing.
    for (const char* m : {"onAdShown", "onAdClicked", "onAdVideoComplete", "onAdClosed", "onAdVideoSkipped"})
        EXPECT_FALSE(CallFromJava(shows->Java(), m, eng::java::Value()).IsError()) << m;

    std::vector<std::string> seen;
    // A null Java object reaches the handler as a null pointer, not as an empty model, so handlers
    // have to check before they read from it.
    loads->OnRewardVideoAdLoaded.Add(
        [&](std::shared_ptr<datamodel::MMRewardVideoAd> ad) { seen.push_back(ad ? "ad" : "no ad"); });
    loads->OnRewardVideoAdLoadError.Add(
        [&](std::shared_ptr<datamodel::MMAdError> e) { seen.push_back(e ? e->ErrorMessage : "no error"); });
    // A null list arrives as an empty vector. The entry is then the bare "banners:", while two
    // banners give "banners:b1b2" in the order of the Java list.
    banners->OnBannerAdLoaded.Add([&](std::vector<std::shared_ptr<datamodel::MMBannerAd>> ads) {
        std::string s = "banners:";
        for (auto& b : ads) s += b->GetJavaMMBannerAd().Get("name").AsString();
        seen.push_back(s);
    });
    shows->OnAdReward.Add(
        [&](std::shared_ptr<datamodel::MMRewardVideoAd>, std::shared_ptr<datamodel::MMAdReward> r) {
            seen.push_back(r ? "reward " + r->RewardName : "no reward");
        });
    CallFromJava(loads->Java(), "onRewardVideoAdLoaded", eng::java::Value());
    CallFromJava(loads->Java(), "onRewardVideoAdLoadError", eng::java::Value());
    CallFromJava(banners->Java(), "onBannerAdLoaded", eng::java::Value());
    CallFromJava(shows->Java(), "onAdReward", eng::java::Value(), eng::java::Value());

    // A record is a copy: it stays whole after the Java object is gone.
    std::shared_ptr<datamodel::MMAdError> kept;
    // Joins the handler added earlier on the same event, and both run. The one error raised below
    // thus fills kept and also adds "timeout" to seen.
    loads->OnRewardVideoAdLoadError.Add([&](std::shared_ptr<datamodel::MMAdError> e) { kept = e; });
    {
        // The Java object lives only inside this block and its fields are set by their Java names.
        // The record is read after the block, so it must not reach back to the object for its
        // values.
        auto java = std::make_shared<eng::java::Instance>("com.xiaomi.ad.mediation.MMAdError");
        java->Set("errorCode", int32_t{datamodel::MMAdError::LOAD_TIMEOUT});
        java->Set("externalErrorCode", "x");
        java->Set("errorMessage", "timeout");
        CallFromJava(loads->Java(), "onRewardVideoAdLoadError", eng::java::Value(java));
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ErrorCode, -200);
    EXPECT_EQ(kept->ErrorMessage, "timeout");

    eng::java::Value list = eng::java::New("java.util.ArrayList");
    for (const char* n : {"b1", "b2"}) {
        auto b = std::make_shared<eng::java::Instance>("com.xiaomi.ad.mediation.bannermimo.MMBannerAd");
        b->Set("name", n);
        list.Call("add", eng::java::Value(b));
    }
    CallFromJava(banners->Java(), "onBannerAdLoaded", list);
    // Four entries come from the null arguments, then one from the error and one from the list, in
    // the order they were raised.
    EXPECT_EQ(seen, (Strings{"no ad", "no error", "banners:", "no reward", "timeout", "banners:b1b2"}));
}

TEST(MiAdModels, ConfigFieldsOrientationsAndAbsentConfigs) {
    using xiaomi::datamodel::MMAdConfig;
    eng::Harness h(Bare());
    MMAdConfig cfg;
    cfg.SetRewardName("金币");
    cfg.SetPreRoll(true);
    cfg.SetVideoAutoPlayPolicy(MMAdConfig::VIDEO_OPTION_AUTO_PLAY_NEVER);
    // Read from the Java object itself, which shows that the setter writes through to it and does
    // not just remember the value on the C++ side.
    EXPECT_EQ(cfg.GetJavaMMAdConfig().Get("rewardName").AsString(), "金币");
    EXPECT_TRUE(cfg.PreRoll());
    EXPECT_EQ(cfg.VideoAutoPlayPolicy(), 2);
    EXPECT_EQ(cfg.AdCount(), 1);
    // A value outside the two: the interstitial asks upright, the video flat.
    auto odd = static_cast<MMAdConfig::Orientation>(7);
    cfg.SetInterstitialOrientation(odd);
    cfg.SetVideoOrientation(odd);
    EXPECT_EQ(cfg.InterstitialOrientation(), MMAdConfig::Orientation::ORIENTATION_VERTICAL);
    EXPECT_EQ(cfg.VideoOrientation(), MMAdConfig::Orientation::ORIENTATION_HORIZONTAL);
    // A valid value has to pass unchanged; without this check a setter that stored horizontal
    // regardless would go unnoticed.
    cfg.SetVideoOrientation(MMAdConfig::Orientation::ORIENTATION_VERTICAL);
    EXPECT_EQ(cfg.VideoOrientation(), MMAdConfig::Orientation::ORIENTATION_VERTICAL);

    xiaomi::datamodel::MMAdRewardVideo loader("R1");
    try {
        // A missing config is refused with an exception that names the argument, before the SDK is
        // called; the count of loads below confirms that nothing was sent.
        loader.Load(nullptr, std::make_shared<xiaomi::listener::RewardVideoAdListener>());
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("adConfig"), std::string::npos);
    }
    EXPECT_EQ(SdkScript::Count("mi.reward.load"), 0);
}

}  // namespace

namespace {

TEST(MiAdModels, TheSdkKeepsAProxyAliveAfterItsHolderLetsGo) {
    eng::Harness h(Bare());
    XiaomiTable();
    auto& mi = MiAdsHelper::Instance();
    // The second request replaces the first one's proxy in the adapter before
    // either answers; the SDK still holds the first and its answer lands.
    SdkScript::Push("mi.reward.load", {"ad", "empty"});
    // Both requests are made before a frame runs, so two answers are outstanding. The first is
    // "ad" and the second "empty", and each has to leave its own log line even though the adapter
    // has moved on to the second proxy.
    mi.RequestRewardAds("revive");
    mi.RequestRewardAds("default");
    h.Frames(1);
    EXPECT_EQ(CountLines(h, "[Pub_Mi] reward ad loaded"), 1);
    EXPECT_EQ(CountLines(h, "[Pub_Mi] no reward ad loaded"), 1);

    // One Java half while anybody holds it; a proxy let go by the game
    // still answers through the half the SDK holds.
    auto proxy = std::make_shared<xiaomi::listener::MediationConfigInitListener>();
    eng::java::ObjectRef java = proxy->Java();
    // Asking again returns the same Java half. With a new one for each call, the SDK and the game
    // could hold halves that do not belong together.
    EXPECT_EQ(proxy->Java(), java);
    int successes = 0;
    proxy->OnSuccess.Add([&] { successes++; });
    // From here on the test holds just the Java half. The success raised through it has to find
    // the handler added before, so the half keeps the handlers reachable.
    proxy.reset();
    CallFromJava(java, "onSuccess");
    EXPECT_EQ(successes, 1);
}

}  // namespace
