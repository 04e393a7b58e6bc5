// The TradPlus ad adapter over its plug-in's stand-in: the start and its
// preload, impression revenue, per-show hooks, interstitial completion,
// banners, the standing log hooks and the GroMore start.
#include <gtest/gtest.h>

#include "engine/runtime/harness.h"
#include "platform/install.h"
#include "platform/tradplus_plugin.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/ads/tradplus_ads_helper.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/sdk_android.h"
#include "tests/publishing/pub_env.h"
#include "tests/support/expect_log.h"

using namespace platform::tradplus;
using tradplussdk::TradplusAdsHelper;

namespace {

// Leaves a single Official row in the table, so the units of a test are exactly the ones passed
// in, and converts it for that same platform.
void UseUnits(std::vector<std::pair<std::string, std::string>> reward,
              std::vector<std::pair<std::string, std::string>> interstitial,
              std::vector<std::pair<std::string, std::string>> banner) {
    PlatformAds row;
    row.platformName = PlatformName::Official;
    for (auto& [s, id] : reward) row.rewardAdsList.emplace_back(s, id);
    for (auto& [s, id] : interstitial) row.InterstitialAdsList.emplace_back(s, id);
    for (auto& [s, id] : banner) row.bannerAdsList.emplace_back(s, id);
    PlatformAdsSettings::ReplacePlatformAds({row});
    PlatformAdsSettings::ConvertAdsToMapDataByPlatform(PlatformName::Official);
}
// "Empty" has a blank id and must cause no load; each kind has a "default" for scenes without a
// unit of their own.
void UseDefaultUnits() {
    UseUnits({{"default", "r-def"}, {"Revive", "r-rev"}, {"Empty", ""}},
             {{"default", "i-def"}, {"Pause", "i-pause"}}, {{"default", "b-def"}, {"Battle", "b-battle"}});
}

// A null value means that no line matched; otherwise the newest match is returned.
nlohmann::ordered_json Last(const std::string& tracker, const std::string& op, const std::string& name = "") {
    nlohmann::ordered_json found;
    for (auto& e : platform::TrackerJournal::Entries())
        if (e["tracker"] == tracker && e["op"] == op && e["name"] == name) found = e["props"];
    return found;
}
// Counts the matches, because Last cannot tell one report from the same report sent twice.
int Lines(const std::string& tracker, const std::string& op, const std::string& name = "") {
    int n = 0;
    for (auto& e : platform::TrackerJournal::Entries())
        if (e["tracker"] == tracker && e["op"] == op && e["name"] == name) n++;
    return n;
}

class Tradplus : public ::testing::Test {
  protected:
    eng::Harness h_{[] {
        eng::HarnessOptions o;
        o.useGameStart = false;
        return o;
    }()};
    std::shared_ptr<TradplusStandIn> plugin_;
    void SetUp() override {
        platform::InstallStandIns();
        Fresh();
    }
    // Kept apart from SetUp so that tests with several cases can call it after h_.Restart() and
    // begin each case with an empty call list and no subscribed hooks.
    void Fresh() {
        plugin_ = std::make_shared<TradplusStandIn>();
        SetTradplusPlugin(plugin_);
    }
    void Start() {
        // The units have to be in the table before the start, since its answer makes the adapter
        // load them.
        UseDefaultUnits();
        ads().InitTradplus("tp");
        ads().EnableTradplus();
        h_.Frames(2);  // the start's answer, then the preload's
    }
    TradplusAdsHelper& ads() { return TradplusAdsHelper::Instance(); }
    int Count(const std::string& call) {
        auto c = plugin_->Calls();
        return static_cast<int>(std::count(c.begin(), c.end(), call));
    }
};

// The preload does not depend on the start's result. It goes through rewarded, interstitial and
// banner units in that order, skipping the scene "Empty", so players can still get ads after a
// failed start.
TEST_F(Tradplus, AFailedStartStillLoadsEveryUnitRewardedFirst) {
    plugin_->SetInitSucceeds(false);
    Start();
    EXPECT_EQ(plugin_->Calls(), (std::vector<std::string>{
                                    "custom channel=tp", "init ", "load reward r-rev", "load reward r-def",
                                    "load interstitial i-pause", "load interstitial i-def",
                                    "load banner b-battle Battle", "load banner b-def default"}));
    EXPECT_TRUE(h_.LogContains("OnInitFinish False"));
    EXPECT_TRUE(h_.LogContains("Tradplus IPU 6 ecpm 500"));
    // The start's hook heard its one event and left.
    EXPECT_EQ(plugin_->events().initFinish.Count(), 0u);
    auto r = plugin_->LastRewardSettings("r-rev");
    EXPECT_TRUE(r.simpleListener);
    EXPECT_FALSE(r.autoReloadCallback);
    EXPECT_FALSE(plugin_->LastInterstitialSettings("i-def").autoReloadCallback);
    auto b = plugin_->LastBannerSettings("b-def");
    EXPECT_FALSE(b.autoShow);
    EXPECT_EQ(b.width, 320);
    EXPECT_EQ(b.height, 50);
    EXPECT_EQ(b.anchor, BannerAnchor::BottomCenter);
    EXPECT_EQ(b.nativeLayoutClass, "tp_native_banner_ad_unit");
}

// The eCPM may arrive as text or as a number. Padding is accepted, but text that is not a number
// from end to end counts as 0, so "1.5yuan" gives 0 and not 1.5, and the impression is still
// reported. A missing source id, a missing eCPM or a null one stops the report altogether.
TEST_F(Tradplus, AnImpressionsRevenueComesFromItsAdInfo) {
    struct Case {
        const char* name;
        InfoMap info;
        bool reported;
        double ecpm;
    };
    // Takes the eCPM as a JSON value, so that the same helper can build text, number and null
    // cases.
    auto info = [](InfoMap ecpm) {
        return InfoMap{
            {"ecpmcny", ecpm}, {"adUnitId", "i-def"}, {"adSourceId", "s9"}, {"adSourceName", "NetY"}};
    };
    InfoMap noSource = info("1.5");
    noSource.erase("adSourceId");
    InfoMap noEcpm = info("1.5");
    noEcpm.erase("ecpmcny");
    const std::vector<Case> cases = {
        {"a text", info("1.5"), true, 1.5},     {"a small text", info("0.01"), true, 0.01},
        {"padded", info(" 3 "), true, 3},       {"a number", info(2.25), true, 2.25},
        {"not a number", info("abc"), true, 0}, {"a number and more", info("1.5yuan"), true, 0},
        {"empty", info(""), true, 0},           {"no source id", noSource, false, 0},
        {"no eCPM", noEcpm, false, 0},          {"a null eCPM", info(nullptr), false, 0},
    };
    // Covers the whole loop; the three cases that are not reported each leave one such line, which
    // the count at the end checks.
    ExpectLog missing("impression not tracked, the ad info has no");
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The adapter is started once for all cases, so without the reset the counts below would
        // add up from case to case.
        platform::TrackerJournal::Reset();
        // No show comes before this: interstitial revenue hangs on a standing hook that the start
        // put in place.
        plugin_->Raise([&](Events& e) { e.interstitialImpression.Raise("i-def", c.info); });
        // The three reports go together: an impression gives one of each or none.
        EXPECT_EQ(Lines("VolcSDK", "event", "ADS_REVENUE"), c.reported ? 1 : 0);
        EXPECT_EQ(Lines("GravitySDK", "adShow"), c.reported ? 1 : 0);
        EXPECT_EQ(Lines("VolcSDK", "userAdd"), c.reported ? 1 : 0);
        if (!c.reported) continue;
        EXPECT_EQ(Last("VolcSDK", "event", "ADS_REVENUE"), (InfoMap{{"ecpm", c.ecpm},
                                                                    {"placementId", "i-def"},
                                                                    {"sourceId", "s9"},
                                                                    {"adType", "intersititial"},
                                                                    {"adnType", "NetY"}}));
        // GravitySDK gets the usual spelling, while the VolcSDK event and the user totals use
        // "intersititial"; both are checked because the data is keyed by them.
        EXPECT_EQ(Last("GravitySDK", "adShow")["adType"], "interstitial");
        EXPECT_EQ(Last("VolcSDK", "userAdd"), (InfoMap{{"totalEcpm", c.ecpm},
                                                       {"totalIpu", 1},
                                                       {"intersititialEcpm", c.ecpm},
                                                       {"intersititialIpu", 1}}));
    }
    EXPECT_EQ(missing.Count(), 3);
}

// Without the token a rewarded impression leaves no revenue event, while a banner's is sent in
// both cases. Just the rewarded report carries the scene.
TEST_F(Tradplus, RewardedImpressionsNeedTheAcquisitionTokenOthersDoNot) {
    struct Case {
        const char* name;
        std::string token;
        bool rewardTracked;
    };
    for (const Case& c : {Case{"token", "tok", true}, Case{"no token", "", false}}) {
        SCOPED_TRACE(c.name);
        h_.Restart();
        Fresh();
        // Set after the restart and before the start, so that the adapter works with this case's
        // token from its first step.
        PublishSettings::Instance().gravityAndroidToken = c.token;
        Start();
        ads().HandleRewardedAdsShow(nullptr, true, "Revive");
        EXPECT_EQ(Count("show reward r-rev Revive"), 1);
        auto revenue = Last("VolcSDK", "event", "ADS_REVENUE");
        if (c.rewardTracked) {
            EXPECT_EQ(revenue["scene"], "Revive");
            EXPECT_EQ(revenue["adType"], "reward");
            EXPECT_EQ(Last("VolcSDK", "userAdd")["rewardIpu"], 1);
            EXPECT_TRUE(h_.LogContains("[Pub_Gravity_AdInfo] "));
        } else {
            EXPECT_TRUE(revenue.is_null());
        }
        // The newest entry is now the banner's, so Last no longer returns the rewarded one from
        // above.
        ads().HandleBannerAdsShow("Battle");
        EXPECT_EQ(Last("VolcSDK", "event", "ADS_REVENUE")["adType"], "banner");
        EXPECT_FALSE(Last("VolcSDK", "event", "ADS_REVENUE").contains("scene"));
    }
}

// The hooks belong to one show at a time. If a new show added its own next to the old ones, one
// impression would be counted twice and one reward could be granted to two callers.
TEST_F(Tradplus, EachRewardedShowPutsItsHooksInPlaceOfTheLastOnes) {
    PublishSettings::Instance().gravityAndroidToken = "tok";
    Start();
    int first = 0, second = 0;
    // The first show fails before any impression: its impression hook stays
    // until the next show replaces it, its reward hook is gone.
    plugin_->SetShowFails("r-rev", true);
    ads().HandleRewardedAdsShow([&] { first++; }, false, "Revive");
    EXPECT_EQ(Lines("VolcSDK", "event", "ADS_REVENUE"), 0);
    EXPECT_EQ(plugin_->events().reward.Count(), 0u);
    EXPECT_EQ(plugin_->events().rewardImpression.Count(), 2u);  // the standing log hook and the show's
    h_.Frames(1);

    // The failed show's impression hook is still subscribed at this point. One revenue line, with
    // scene "default", proves that it was replaced: left in place, it would have reported this
    // impression as well.
    ads().HandleRewardedAdsShow([&] { second++; }, false, "default");
    EXPECT_EQ(Count("show reward r-def default"), 1);
    EXPECT_EQ(Lines("VolcSDK", "event", "ADS_REVENUE"), 1);
    EXPECT_EQ(Last("VolcSDK", "event", "ADS_REVENUE")["scene"], "default");
    // A later impression is not the show's.
    plugin_->Raise([](Events& e) { e.rewardImpression.Raise("r-def", InfoMap{{"ecpmcny", "9"}}); });
    EXPECT_EQ(Lines("VolcSDK", "event", "ADS_REVENUE"), 1);
    // At most one hook of each kind.
    EXPECT_EQ(plugin_->events().reward.Count(), 1u);
    EXPECT_EQ(plugin_->events().rewardClosed.Count(), 1u);

    // Two rewards for one show: the hook takes the first, k = 1, and is finished, so the second
    // grants nothing.
    plugin_->Raise([](Events& e) {
        e.reward.Raise("r-def", InfoMap{{"k", 1}});
        e.reward.Raise("r-def", InfoMap{{"k", 2}});
    });
    // The first show's callback was dropped when that show failed, so a reward for a later show
    // cannot reach it.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(h_.LogContains("RewardVideoUI OnReward ------ adunit:r-def; adInfo: {\"k\":1}"));
    EXPECT_TRUE(h_.LogContains("Umeng rewarded"));
}

// A grant needs a show that started and has not been closed. Each case counts two loads of r-rev,
// one from the preload and one from the show, whether or not the video was ready.
TEST_F(Tradplus, ARewardedShowGrantsOnlyARewardOfItsOwn) {
    struct Case {
        const char* name;
        bool ready;
        bool closeFirst;
        bool mainThread;
        int granted;
        int loads;  // of r-rev after the show
    };
    const std::vector<Case> cases = {
        {"rewarded, main thread", true, false, true, 1, 2},
        {"rewarded, callback thread", true, false, false, 1, 2},
        {"closed before the reward", true, true, false, 0, 2},
        {"not ready", false, false, false, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h_.Restart();
        Fresh();
        plugin_->SetFill("r-rev", c.ready);
        Start();
        int granted = 0;
        ads().HandleRewardedAdsShow([&] { granted++; }, c.mainThread, "Revive");
        EXPECT_EQ(Count("load reward r-rev"), c.loads);
        EXPECT_EQ(h_.LogContains("not ready"), !c.ready);
        // The reward is raised in the "not ready" case too. That show left no reward hook behind,
        // so the event finds no listener; a close ahead of the reward has the same effect.
        plugin_->Raise([&](Events& e) {
            if (c.closeFirst) e.rewardClosed.Raise("r-rev", InfoMap::object());
            e.reward.Raise("r-rev", InfoMap::object());
        });
        // On the callback thread the result is final here, while the main-thread case waits for
        // the next frame.
        EXPECT_EQ(granted, c.mainThread ? 0 : c.granted);
        h_.Frames(1);
        EXPECT_EQ(granted, c.granted);
    }
    // A scene without a unit and without a usable "default": nothing at all.
    h_.Restart();
    Fresh();
    // Start is left out, so the empty call list checked below speaks for the show alone: with no
    // usable unit it neither loads nor subscribes a hook.
    UseUnits({{"default", ""}}, {}, {});
    int granted = 0;
    ads().HandleRewardedAdsShow([&] { granted++; }, false, "Revive");
    EXPECT_TRUE(plugin_->Calls().empty());
    EXPECT_EQ(plugin_->events().reward.Count(), 0u);
}

// A caller that passed a completion gets it exactly once, whether the ad was closed, failed to
// show, was not ready or had no unit.
TEST_F(Tradplus, AnInterstitialShowCompletesOnceOrAtOnce) {
    struct Case {
        const char* name;
        bool hasUnit;
        bool ready;
        bool withCompletion;
        const char* end;  // "close", "fail", "both" or ""
        int done;
        int loads;  // of i-pause by the show
    };
    const std::vector<Case> cases = {
        {"closed", true, true, true, "close", 1, 1},
        {"show failed", true, true, true, "fail", 1, 1},
        {"failed and closed", true, true, true, "both", 1, 1},
        {"not ready", true, false, true, "", 1, 1},
        {"no unit", false, true, true, "", 1, 0},
        {"no completion", true, true, false, "close", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h_.Restart();
        Fresh();
        plugin_->SetFill("i-pause", c.ready);
        // The "no unit" case skips the start, so its table holds just "Other" and nothing was
        // preloaded.
        if (c.hasUnit)
            Start();
        else
            UseUnits({}, {{"Other", "i-x"}}, {});
        // The preload has already asked for i-pause, so the show's own load is measured as a
        // difference.
        int before = Count("load interstitial i-pause");
        int done = 0;
        // Left empty for the case without a completion, where the show must not subscribe a closed
        // hook at all.
        std::function<void()> complete;
        if (c.withCompletion) complete = [&] { done++; };
        ads().HandleInterstitialAdsShow("Pause", complete, true);
        EXPECT_EQ(Count("load interstitial i-pause") - before, c.loads);
        EXPECT_EQ(Count("show interstitial i-pause Pause"), c.hasUnit && c.ready ? 1 : 0);
        if (!c.withCompletion) {
            EXPECT_EQ(plugin_->events().interstitialClosed.Count(), 0u);
        }
        std::string end = c.end;
        // The failure comes before the close, so "both" checks that the first of the two uses up
        // the completion.
        plugin_->Raise([&](Events& e) {
            if (end == "fail" || end == "both") e.interstitialShowFailed.Raise("i-pause", {}, {});
            if (end == "close" || end == "both") e.interstitialClosed.Raise("i-pause", {});
        });
        // Holds for the cases that show nothing as well: their completion goes through the queue
        // instead of running inside the call.
        EXPECT_EQ(done, 0);  // through the main-thread queue
        h_.Frames(1);
        EXPECT_EQ(done, c.done);
        // The hook is gone once the ad has ended, so the close of a later interstitial cannot
        // complete this show again.
        EXPECT_EQ(plugin_->events().interstitialClosed.Count(), 0u);
        if (end == "fail") {
            EXPECT_TRUE(h_.LogContains("OnInterstitialShowFailed"));
        }
    }
}

// Showing a banner loads its unit again straight away, which is why the load is the last call.
// When the plug-in closes the banner, the adapter turns to the "default" unit instead of the
// scene's own.
TEST_F(Tradplus, ABannerClosedByThePlugInIsReplacedByTheDefaultOne) {
    Start();
    ads().HandleBannerAdsShow("Battle");
    EXPECT_EQ(Count("show banner b-battle Battle"), 1);
    EXPECT_EQ(plugin_->Calls().back(), "load banner b-battle Battle");
    plugin_->Raise([](Events& e) { e.bannerClosed.Raise("b-battle", InfoMap::object()); });
    EXPECT_EQ(plugin_->Calls().back(), "load banner b-def default");
    EXPECT_TRUE(h_.LogContains("OnBannerClosed"));
    // Each banner hook at most once, however many fetches subscribed it.
    EXPECT_EQ(plugin_->events().bannerClosed.Count(), 1u);
    // A close asked for by the game destroys the unit's banner, whereas the ToBid adapter hides it
    // and keeps the object.
    ads().HandleBannerAdsClose("Battle");
    EXPECT_EQ(Count("destroy banner b-battle"), 1);
}

// These hooks are subscribed by the start and belong to no show. The test raises each event twice:
// before DestroyTradplus it has to log its line, afterwards nothing.
TEST_F(Tradplus, TheStandingHooksLogUntilDestroyed) {
    Start();
    struct Case {
        const char* name;
        // Kept as a function so that the same event can be raised again after the adapter is
        // destroyed.
        std::function<void(Events&)> raise;
        std::string line;
    };
    // 250 of 1000 bytes fits the 25 passed as progress below, but the event carries that figure
    // separately.
    Download d{1000, 250, "a.apk", "App"};
    // The Chinese prefixes mean "load succeeded" and "load failed" and are part of the logged
    // text, so they have to match exactly.
    const std::vector<Case> cases = {
        {"loaded",
         [](Events& e) {
             e.rewardLoaded.Raise("r-def", InfoMap{{"a", 1}});
         },
         "加载成功RewardVideoUI OnlLoaded ------ adunit:r-def; adInfo: {\"a\":1}"},
        {"load failed",
         [](Events& e) {
             e.rewardLoadFailed.Raise("r-def", InfoMap{{"code", 3}});
         },
         "加载失败RewardVideoUI OnLoadFailed ------ adunit:r-def; error: {\"code\":3}"},
        {"bidding end",
         [](Events& e) {
             e.rewardBiddingEnd.Raise("r-def", InfoMap{{"a", 1}}, InfoMap{{"e", 2}});
         },
         "RewardVideoUI OnBiddingEnd ------ adunit:r-def; adInfo: {\"a\":1}; error: {\"e\":2}"},
        {"all loaded", [](Events& e) { e.rewardAllLoaded.Raise("r-def", true); },
         "RewardVideoUI OnAllLoaded ------ adunit:r-def; isSuccess: True"},
        {"download update", [d](Events& e) { e.downloadUpdate.Raise("r-def", InfoMap::object(), d, 25); },
         "RewardVideoUI OnDownloadUpdate ------ adunit:r-def; totalBytes: 1000; currBytes: 250; fileName: "
         "a.apk; "
         "appName: App; progress:25"},
        {"installed", [d](Events& e) { e.installed.Raise("r-def", InfoMap::object(), d); },
         "RewardVideoUI OnInstallled ------ adunit:r-def; totalBytes: 1000; currBytes: 250; fileName: a.apk; "
         "appName: App"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plugin_->Raise(c.raise);
        EXPECT_TRUE(h_.LogContains(c.line));
    }
    // The load failure was the second event raised; the four after it did not overwrite the state.
    EXPECT_EQ(ads().InfoStr(), TradplusAdsHelper::kLoadFailed);
    ads().DestroyTradplus();
    // Taken after the destroy call, so that lines it may log itself do not count.
    auto before = h_.LogLines().size();
    for (const auto& c : cases) plugin_->Raise(c.raise);
    // An empty ad info would log that the impression was not tracked if the interstitial hook were
    // still there, so this covers the revenue hooks too.
    plugin_->Raise([](Events& e) { e.interstitialImpression.Raise("i-def", InfoMap::object()); });
    EXPECT_EQ(h_.LogLines().size(), before);
}

TEST_F(Tradplus, TheGroMoreStartCallsBothJavaClasses) {
    GroMoreStandIn::Install();
    ads().InitGroMore(PubUtils::GetApplicationContext(), "gm-1");
    EXPECT_EQ(
        GroMoreStandIn::Calls(),
        (std::vector<std::string>{"initSDKwithMixCSJ android.app.Application gm-1", "sendResult gm-1 true"}));
    EXPECT_TRUE(h_.LogContains("GroMoreAdsInit"));
}

}  // namespace
