// The ToBid ad adapter over its plug-in's stand-in: the start's preload,
// shared unit objects, the 2 s reward rule on the engine's clock, the
// interstitial's completion paths, banners and the revenue report.
#include <gtest/gtest.h>

#include "engine/dispatch.h"
#include "engine/runtime/harness.h"
#include "platform/install.h"
#include "platform/tobid_plugin.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/ads/tobid_ads_helper.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/sdk_ios.h"
#include "tests/publishing/pub_env.h"

using namespace platform::tobid;
using Kind = ToBidStandIn::Kind;

namespace {

// Pairs of scene and unit id for each kind of ad. Several scenes may name the same unit, and an
// empty id means that the scene has none.
struct Units {
    std::vector<std::pair<std::string, std::string>> reward, interstitial, banner;
};
// The scenes of most cases: "Shop" and "default" share one rewarded unit.
const Units kUnits = {{{"default", "r-def"}, {"Revive", "r-rev"}, {"Shop", "r-def"}, {"Empty", ""}},
                      {{"default", "i-def"}, {"Pause", "i-pause"}},
                      {{"default", "b-def"}, {"Battle", "b-battle"}}};

// Replaces the whole table with one iOS row and then builds the per-scene maps from it. The
// conversion comes second because it works on the table as it stands at that moment.
void UseUnits(const Units& u) {
    PlatformAds row;
    row.platformName = PlatformName::IOS;
    for (auto& [s, id] : u.reward) row.rewardAdsList.emplace_back(s, id);
    for (auto& [s, id] : u.interstitial) row.InterstitialAdsList.emplace_back(s, id);
    for (auto& [s, id] : u.banner) row.bannerAdsList.emplace_back(s, id);
    PlatformAdsSettings::ReplacePlatformAds({row});
    PlatformAdsSettings::ConvertAdsToMapDataByPlatform(PlatformName::IOS);
}

// The properties of the latest journal line of the tracker, op and name.
nlohmann::ordered_json Last(const std::string& tracker, const std::string& op, const std::string& name = "") {
    // Stays a null value when nothing matches, which the tests read as "not tracked"; each later
    // match overwrites the one before, so the latest wins.
    nlohmann::ordered_json found;
    for (auto& e : platform::TrackerJournal::Entries())
        if (e["tracker"] == tracker && e["op"] == op && e["name"] == name) found = e["props"];
    return found;
}

class ToBid : public ::testing::Test {
  protected:
    eng::Harness h_{[] {
        eng::HarnessOptions o;
        o.useGameStart = false;
        return o;
    }()};
    std::shared_ptr<ToBidStandIn> plugin_ = std::make_shared<ToBidStandIn>();
    void SetUp() override {
        platform::InstallStandIns();
        SetToBidPlugin(plugin_);
        PublishSettings::Instance().tobidAppId = "tb-app";
    }
    // The table, the start and the preload's answers.
    void Start(const Units& u = kUnits) {
        // The table has to be filled before the start, because InitToBid loads the units it finds
        // there.
        UseUnits(u);
        ads().InitToBid("iOS");
        h_.Frames(1);
    }
    ToBidAdsHelper& ads() { return ToBidAdsHelper::Instance(); }
    // Compares the whole text of a call, so the unit id and, for banners, the rectangle have to
    // match too.
    int Count(const std::string& call) {
        auto c = plugin_->Calls();
        return static_cast<int>(std::count(c.begin(), c.end(), call));
    }
};

// The unit r-def is created once but loaded twice, once for "Shop" and once for "default", while
// the scene "Empty" causes no call. Capitals sort before small letters, which puts "default" last
// in each group.
TEST_F(ToBid, TheStartLoadsEachScenesUnitAndScenesOfOneUnitShareItsObject) {
    Start();
    EXPECT_EQ(plugin_->Calls(),
              (std::vector<std::string>{"group channel=iOS", "init tb-app",
                                        // rewards in the map's order: Revive, Shop, default
                                        "new reward r-rev", "load reward r-rev", "new reward r-def",
                                        "load reward r-def", "load reward r-def",
                                        // interstitials: Pause, default
                                        "new interstitial i-pause", "load interstitial i-pause",
                                        "new interstitial i-def", "load interstitial i-def",
                                        // banners: Battle, default
                                        "new banner b-battle", "load banner b-battle", "new banner b-def",
                                        "load banner b-def", "bidding-callback"}));
    EXPECT_EQ(plugin_->ObjectsMade(Kind::Reward, "r-def"), 1);
    EXPECT_TRUE(h_.LogContains("[Pub_ToBid] init tobidId :tb-app"));
    // A scene without a unit of its own uses "default"'s.
    EXPECT_TRUE(ads().IsRewardedAdsReady("NoSuchScene"));
    // The query is reported under the scene that was asked for, not under "default", whose unit
    // answered it.
    EXPECT_EQ(Last("VolcSDK", "event", "REWARDED_READY_QUERY"),
              (nlohmann::ordered_json{{"scene", "NoSuchScene"}, {"ready", true}}));
}

// A reward earlier than 2 s after the show is turned into a cancel; exactly 2 s counts. Each case
// runs on the engine's clock, and the flag for the main thread changes when the callback runs, not
// which one.
TEST_F(ToBid, ARewardCountsOnlyTwoSecondsAfterItsShow) {
    struct Case {
        const char* name;
        double after;  // seconds from the show to the reward
        bool mainThread;
        bool skip;  // the plug-in reports a skip instead
        bool finished;
        const char* line;  // "" for none
    };
    const std::vector<Case> cases = {
        {"1.5 s", 1.5, false, false, false,
         "[Pub_ToBid] Reward ad finished too quickly (1.50s < 2s), treating as invalid"},
        {"1.9 s on the main thread", 1.9, true, false, false, "finished too quickly"},
        {"2 s", 2.0, false, false, true, ""},
        {"2 s on the main thread", 2.0, true, false, true, ""},
        {"3 s", 3.0, false, false, true, ""},
        {"skipped", 3.0, true, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A restarted engine and a new plug-in for each case let the call counts and the log start
        // empty.
        h_.Restart();
        plugin_ = std::make_shared<ToBidStandIn>();
        SetToBidPlugin(plugin_);
        Start();
        int finished = 0, cancelled = 0;
        ads().HandleRewardedAdsShow([&] { finished++; }, "Revive", c.mainThread, [&] { cancelled++; });
        EXPECT_EQ(Count("show reward r-rev"), 1);
        h_.Seconds(c.after);
        if (c.skip) {
            ASSERT_TRUE(plugin_->RaiseSkipped("r-rev"));
        } else
            ASSERT_TRUE(plugin_->RaiseRewarded("r-rev"));
        // On the main thread: not before the next drain.
        EXPECT_EQ(finished + cancelled, c.mainThread ? 0 : 1);
        h_.Frames(1);
        // Exactly one of the two callbacks has run by now: finished for a valid reward, cancelled
        // for an early one or a skip.
        EXPECT_EQ(finished, c.finished ? 1 : 0);
        EXPECT_EQ(cancelled, c.finished ? 0 : 1);
        if (*c.line) {
            EXPECT_TRUE(h_.LogContains(c.line));
        } else {
            // This branch also covers the skip, which cancels without the message about a quick
            // finish.
            EXPECT_FALSE(h_.LogContains("finished too quickly"));
        }
    }
}

// The first show's callbacks add 1 and the second's add 10, so the totals tell whose callback ran.
// The result 0 and 10 means that just "default" was cancelled, 1.5 s being too short, and that
// "Shop" heard nothing although its own 2.5 s would have been enough.
TEST_F(ToBid, ScenesSharingAUnitKeepTheirOwnShowTimes) {
    Start();
    int finished = 0, cancelled = 0;
    ads().HandleRewardedAdsShow([&] { finished++; }, "Shop", false, [&] { cancelled++; });
    h_.Seconds(1.0);
    ASSERT_TRUE(ads().IsRewardedAdsReady("default"));
    ads().HandleRewardedAdsShow([&] { finished += 10; }, "default", false, [&] { cancelled += 10; });
    EXPECT_EQ(plugin_->ObjectsMade(Kind::Reward, "r-def"), 1);
    EXPECT_EQ(Count("show reward r-def"), 2);
    h_.Seconds(1.5);
    // 2.5 s after "Shop"'s show, 1.5 s after "default"'s: the latest show's
    // listener hears it, with its own scene's time.
    ASSERT_TRUE(plugin_->RaiseRewarded("r-def"));
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(cancelled, 10);
}

// A show without a ready video calls neither callback. With a unit that has no fill it reports the
// event and loads again, which makes two loads with the preload; with no unit to fall back on it
// does neither.
TEST_F(ToBid, RewardedShowsAndQueriesWithoutAReadyVideo) {
    struct Case {
        const char* name;
        Units units;
        bool fill;
        bool tracked;  // "REWARDED_SHOW_NOT_READY"
        int loadsAfter;
    };
    const std::vector<Case> cases = {
        {"no fill", kUnits, false, true, 2},
        {"no unit and no default", Units{{{"Revive", ""}}, {}, {}}, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h_.Restart();
        plugin_ = std::make_shared<ToBidStandIn>();
        SetToBidPlugin(plugin_);
        // Set before the start, so that the preload already goes unfilled.
        plugin_->SetFill("r-rev", c.fill);
        Start(c.units);
        int called = 0;
        ads().HandleRewardedAdsShow([&] { called++; }, "Revive", true, [&] { called++; });
        h_.Frames(1);
        EXPECT_EQ(called, 0);
        EXPECT_EQ(Count("show reward r-rev"), 0);
        EXPECT_EQ(Count("load reward r-rev"), c.loadsAfter);
        // Last gives a null value when the event was not journalled, so the negation reads as "was
        // tracked".
        EXPECT_EQ(!Last("VolcSDK", "event", "REWARDED_SHOW_NOT_READY").is_null(), c.tracked);
        // A ready query on a unit that is not ready loads it again and still says no.
        EXPECT_FALSE(ads().IsRewardedAdsReady("Revive"));
        // The query adds a third load in the first case, 2 + 1; without a unit there is nothing to
        // load and the count stays 0.
        EXPECT_EQ(Count("load reward r-rev"), c.loadsAfter + (c.tracked ? 1 : 0));
    }
    // Still runs on the last case's table, where "Revive" has no unit and there is no "default".
    ads().HandleRewardedAdsFetch("Revive");
    EXPECT_TRUE(h_.LogContains("[Pub_ToBid] reward scene key does not exist"));
}

// The caller waits for the completion before it goes on, so it has to come exactly once on each
// path, also when no ad is shown. In the "no unit" case the table holds just "Other", so "Pause"
// finds neither its own unit nor a default.
TEST_F(ToBid, AnInterstitialCompletesOnceWhateverEndsIt) {
    struct Case {
        const char* name;
        Units units;
        bool fill;
        bool mainThread;
        const char* end;  // what the plug-in reports after the show: "close", "error", "both" or ""
        int atOnce;       // completions before the next drain
        bool tracked;     // "INTERSTITIAL_SHOW_NOT_READY"
    };
    const std::vector<Case> cases = {
        {"closed", kUnits, true, true, "close", 0, false},
        {"video error", kUnits, true, false, "error", 1, false},
        {"error then close", kUnits, true, false, "both", 1, false},
        {"not ready, main thread", kUnits, false, true, "", 0, true},
        {"not ready, at once", kUnits, false, false, "", 1, true},
        {"no unit", Units{{}, {{"Other", "i-x"}}, {}}, true, true, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h_.Restart();
        plugin_ = std::make_shared<ToBidStandIn>();
        SetToBidPlugin(plugin_);
        plugin_->SetFill("i-pause", c.fill);
        Start(c.units);
        int done = 0;
        ads().HandleInterstitialAdsShow(
            "Pause", [&] { done++; }, c.mainThread);
        std::string end = c.end;
        // The error is raised ahead of the close, so "both" checks that the close which follows
        // adds no second completion.
        if (end == "error" || end == "both") {
            ASSERT_TRUE(plugin_->RaisePlayError(Kind::Interstitial, "i-pause"));
        }
        if (end == "close" || end == "both") {
            ASSERT_TRUE(plugin_->RaiseClosed(Kind::Interstitial, "i-pause"));
        }
        // With the main-thread flag the completion is still queued here; without it the callback
        // has already run, and the frame below must not run it again.
        EXPECT_EQ(done, c.atOnce);
        h_.Frames(1);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(!Last("VolcSDK", "event", "INTERSTITIAL_SHOW_NOT_READY").is_null(), c.tracked);
    }
}

// The close destroys the object at once, and the next show builds a new one. That show can just
// log "not ready", since the new banner's load is answered a frame later; the show after it
// succeeds.
TEST_F(ToBid, ABannerThePlugInClosedIsReplacedByANewObject) {
    Start();
    // The height is 1080 / 6.4 = 168.75, cut to 168, and the top edge is 2400 - 168 - 50 = 2182.
    ads().HandleBannerAdsShow("Battle");
    // Screen width, a 6.4 : 1 strip, 50 px above the bottom (1080 x 2400).
    EXPECT_EQ(Count("show banner b-battle 0,2182,1080,168"), 1);
    ASSERT_TRUE(plugin_->RaiseClosed(Kind::Banner, "b-battle"));
    EXPECT_EQ(Count("destroy banner b-battle"), 1);
    h_.Frames(1);
    ads().HandleBannerAdsShow("Battle");
    EXPECT_TRUE(h_.LogContains("[Pub_ToBid] banner not ready"));
    EXPECT_EQ(plugin_->ObjectsMade(Kind::Banner, "b-battle"), 2);
    h_.Frames(1);
    ads().HandleBannerAdsShow("Battle");
    EXPECT_EQ(Count("show banner b-battle 0,2182,1080,168"), 2);
    // Closing hides the held banner and loads it again.
    ads().HandleBannerAdsClose("Battle");
    // The load being the last call shows that the hide came before it.
    EXPECT_EQ(plugin_->Calls().back(), "load banner b-battle");
    EXPECT_EQ(Count("hide banner b-battle"), 1);
}

// The revenue is reported by the show alone: no reward or close is raised, and the reward and
// interstitial shows are given null callbacks. One show feeds three places: an ad event for
// GravitySDK, and an event plus running user totals for VolcSDK.
TEST_F(ToBid, EveryShownKindReportsItsRevenue) {
    struct Case {
        const char* name;
        std::function<void(ToBidAdsHelper&)> show;
        const char* placement;
        const char* trackerType;
        // Differs from trackerType for interstitials: the events and user properties use the
        // spelling "intersititial", and a changed letter would start a separate series of data.
        const char* eventType;
    };
    const std::vector<Case> cases = {
        {"reward", [](ToBidAdsHelper& a) { a.HandleRewardedAdsShow(nullptr, "Revive", true, nullptr); },
         "r-rev", "reward", "reward"},
        {"interstitial", [](ToBidAdsHelper& a) { a.HandleInterstitialAdsShow("Pause", nullptr, true); },
         "i-pause", "interstitial", "intersititial"},
        {"banner", [](ToBidAdsHelper& a) { a.HandleBannerAdsShow("Battle"); }, "b-battle", "banner",
         "banner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h_.Restart();
        plugin_ = std::make_shared<ToBidStandIn>();
        SetToBidPlugin(plugin_);
        AdInfo info;
        // Reported as 12.34, a hundredth of the plug-in's figure.
        info.eCPM = 1234;
        info.networkId = NetworkId::StandIn;
        info.networkName = "NetX";
        plugin_->SetAdInfo(c.placement, info);
        Start();
        c.show(ads());
        std::string type = c.eventType;
        EXPECT_EQ(Last("GravitySDK", "adShow"), (nlohmann::ordered_json{{"unionType", "self"},
                                                                        {"placementId", c.placement},
                                                                        {"sourceId", "StandIn"},
                                                                        {"adType", c.trackerType},
                                                                        {"adnType", "NetX"},
                                                                        {"ecpm", 12.34}}));
        EXPECT_EQ(Last("VolcSDK", "event", "ADS_REVENUE"),
                  (nlohmann::ordered_json{{"ecpm", 12.34},
                                          {"placementId", c.placement},
                                          {"sourceId", "StandIn"},
                                          {"adType", type},
                                          {"adnType", "NetX"}}));
        // The per-kind totals take their names from the event type, for example "rewardEcpm" and
        // "rewardIpu", next to totals over all kinds. Each show adds its eCPM and a count of 1.
        EXPECT_EQ(Last("VolcSDK", "userAdd"),
                  (nlohmann::ordered_json{
                      {"totalEcpm", 12.34}, {"totalIpu", 1}, {type + "Ecpm", 12.34}, {type + "Ipu", 1}}));
        EXPECT_TRUE(h_.LogContains(std::string("[Pub_Gravity] Track AdEvent placementId:") + c.placement +
                                   " sourceId:StandIn adType:" + c.trackerType + " adnType:NetX ecpm:12.34"));
    }
}

}  // namespace

namespace {

// Leaves out UseUnits and Start on purpose: the facade itself has to convert the shipped table and
// start the adapter.
TEST_F(ToBid, TheIosFacadesAdStartFillsTheTableAndStartsTheAdapter) {
    // The shipped table: the build's (vivo) row has a "default" rewarded
    // unit and a "default" banner.
    eng::Task<void> start = SDKIOS::Instance().InitAds();
    // The task is done when InitAds returns; no frame has run, so it does not wait for the answers
    // to the loads.
    EXPECT_TRUE(start.IsCompleted());
    EXPECT_EQ(plugin_->Calls(),
              (std::vector<std::string>{
                  "group channel=iOS", "init tb-app", "new reward stand-in-vivo-reward-0001",
                  "load reward stand-in-vivo-reward-0001", "new banner stand-in-vivo-banner-0001",
                  "load banner stand-in-vivo-banner-0001", "bidding-callback"}));
    EXPECT_TRUE(h_.LogContains("[Pub] init ads tobid"));
}

}  // namespace
