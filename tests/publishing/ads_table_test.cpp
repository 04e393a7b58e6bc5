// The ad-unit table (its fill and lookups, the shipped resource) and what
// the ad adapters share: listener events, the reward hook, delayed calls.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/runtime/harness.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/ads/listener_proxy.h"
#include "publishing/ads/platform_ads_settings.h"
#include "tests/support/expect_log.h"

namespace {

class AdTable : public ::testing::Test {
  protected:
    // Built anew for each test. The test that expects no table relies on this, since it checks for
    // an unloaded state without calling Reset first.
    eng::Harness h_{[] {
        eng::HarnessOptions o;
        o.useGameStart = false;
        return o;
    }()};
};

// The ids expected when one scene is looked up; an empty string means that no unit was found.
struct Want {
    std::string scene, reward, banner, interstitial;
};
struct FillCase {
    const char* name;
    // Order matters here: rows are applied from first to last, and a later pair replaces an
    // earlier one for the same scene.
    std::vector<PlatformAds> rows;
    std::vector<Want> wants;
};

// Lists left out end up empty. That differs from constructing PlatformAds with a platform alone,
// which already gives the banner list a default entry.
PlatformAds Row(PlatformName p, std::vector<RewardAds> r, std::vector<BannerAds> b = {},
                std::vector<InterstitialAds> i = {}) {
    PlatformAds row;
    row.platformName = p;
    row.rewardAdsList = std::move(r);
    row.bannerAdsList = std::move(b);
    row.InterstitialAdsList = std::move(i);
    return row;
}

TEST_F(AdTable, LookupsFallBackToDefaultOnTheBuildsRowsOnly) {
    using P = PlatformName;
    // The build's platform is Vivo throughout, so rows for others must leave no trace. In the case
    // with several rows, the reward default goes from "first" to "second", the Oppo row is passed
    // over, and the last row adds Shop and turns the banner default from b1 into b2. Shop then
    // yields "s" for a reward, "b2" for a banner through the default, and nothing for an
    // interstitial.
    const std::vector<FillCase> cases = {
        {"no row of the build's platform",
         {Row(P::Xiaomi, {{"default", "mi-r"}}, {{"default", "mi-b"}}, {{"default", "mi-i"}}),
          PlatformAds(P::Official)},
         {{"default", "", "", ""}, {"Revive", "", "", ""}}},
        {"absent scene and empty unit take default",
         {Row(P::Vivo, {{"default", "r0"}, {"Revive", ""}, {"Shop", "r-shop"}}, {{"default", "b0"}},
              {{"default", "i0"}, {"Shop", "i-shop"}})},
         {{"Revive", "r0", "b0", "i0"}, {"Shop", "r-shop", "b0", "i-shop"}, {"Nowhere", "r0", "b0", "i0"}}},
        {"an empty default is skipped",
         {Row(P::Vivo, {{"default", ""}, {"Shop", "r-shop"}}, {{"default", ""}})},
         {{"Shop", "r-shop", "", ""}, {"Revive", "", "", ""}, {"default", "", "", ""}}},
        {"the later pair wins, across rows too",
         {Row(P::Vivo, {{"default", "first"}, {"default", "second"}}, {{"default", "b1"}}),
          Row(P::Oppo, {{"default", "oppo"}}), Row(P::Vivo, {{"Shop", "s"}}, {{"default", "b2"}})},
         {{"default", "second", "b2", ""}, {"Shop", "s", "b2", ""}}},
        {"keys compare exactly",
         {Row(P::Vivo, {{"Default", "cap"}})},
         {{"default", "", "", ""}, {"Default", "cap", "", ""}}},
        {"a pair with an empty scene is skipped", {Row(P::Vivo, {{"", "x"}})}, {{"", "", "", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fill adds to the maps already there, so without this reset one case's scenes would
        // answer the next case's lookups.
        PlatformAdsSettings::Reset();
        PlatformAdsSettings::ReplacePlatformAds(c.rows);
        PlatformAdsSettings::SetAdsDataByPlatform();
        for (const auto& w : c.wants) {
            SCOPED_TRACE(w.scene);
            EXPECT_EQ(PlatformAdsSettings::GetRewardId(w.scene), w.reward);
            EXPECT_EQ(PlatformAdsSettings::GetBannerId(w.scene), w.banner);
            EXPECT_EQ(PlatformAdsSettings::GetInterstitialId(w.scene), w.interstitial);
        }
    }
}

TEST_F(AdTable, TheMapsHoldOnlyUsablePairsAndAFillAddsToEarlierOnes) {
    // Shop has no unit here, so it is left out of the map altogether and not stored as an empty
    // entry.
    PlatformAdsSettings::ReplacePlatformAds({Row(PlatformName::Vivo, {{"default", "r0"}, {"Shop", ""}})});
    PlatformAdsSettings::SetAdsDataByPlatform();
    // Holds on to the map as it is now. The next fill has to publish a new map and leave this one
    // alone, or the later comparison with it would fail.
    auto before = PlatformAdsSettings::RewardAds();
    EXPECT_EQ(*before, (AdUnitMap{{"default", "r0"}}));
    EXPECT_TRUE(h_.LogContains("Vivo rewardAd id is:r0"));

    // This table has no default, yet r0 survives the fill because nothing resets the maps in
    // between.
    PlatformAdsSettings::ReplacePlatformAds({Row(PlatformName::Vivo, {{"Shop", "r-shop"}})});
    PlatformAdsSettings::SetAdsDataByPlatform();
    EXPECT_EQ(*PlatformAdsSettings::RewardAds(), (AdUnitMap{{"default", "r0"}, {"Shop", "r-shop"}}));
    // A reader that took the maps before keeps what it took.
    EXPECT_EQ(*before, (AdUnitMap{{"default", "r0"}}));
    // The other platforms' fill, as other channels' builds call it.
    PlatformAdsSettings::ReplacePlatformAds({Row(PlatformName::Honor, {}, {{"default", "hb"}})});
    // Names the platform outright, so the Honor row is used although the build's own fill would
    // pass it over.
    PlatformAdsSettings::ConvertAdsToMapDataByPlatform(PlatformName::Honor);
    EXPECT_EQ(PlatformAdsSettings::GetBannerId("Shop"), "hb");
}

TEST_F(AdTable, NoTableHeldMeansAbsentMapsAndEmptyLookups) {
    EXPECT_FALSE(PlatformAdsSettings::IsLoaded());
    // Before a fill the map is a null pointer and not an empty map, and the lookup below still has
    // to return an empty string.
    EXPECT_EQ(PlatformAdsSettings::RewardAds(), nullptr);
    EXPECT_EQ(PlatformAdsSettings::GetRewardId("default"), "");
    EXPECT_FALSE(PlatformAdsSettings::IsLoaded());  // a lookup loads nothing
}

TEST_F(AdTable, TheShippedTableServesTheVivoDefaultVideo) {
    // No rows were put in beforehand, so this call loads the stored table before filling the maps.
    PlatformAdsSettings::SetAdsDataByPlatform();
    EXPECT_FALSE(PlatformAdsSettings::GetRewardId("default").empty());
    EXPECT_EQ(PlatformAdsSettings::GetRewardId("Revive"), PlatformAdsSettings::GetRewardId("default"));
    // The rows come through a pointer that can be null, so it is checked before the first row is
    // read.
    auto rows = PlatformAdsSettings::HeldRows();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->front().platformName, PlatformName::Official);
}

TEST_F(AdTable, ReplacedRowsMeanTheStoredTableIsNeverRead) {
    // A resource folder without the table: a load would fail.
    auto dir = std::filesystem::path(eng::Application::persistentDataPath()) / "empty-res";
    std::filesystem::create_directories(dir);
    eng::Application::SetResourcePath(dir.string());
    PlatformAdsSettings::ReplacePlatformAds({Row(PlatformName::Vivo, {{"default", "remote"}})});
    PlatformAdsSettings::SetAdsDataByPlatform();
    EXPECT_EQ(PlatformAdsSettings::GetRewardId("Shop"), "remote");
    // The one row is the replacement itself; nothing from a stored table was merged in.
    EXPECT_EQ(PlatformAdsSettings::HeldRows()->size(), 1u);
}

TEST_F(AdTable, AMissingOrBrokenTableFailsTheFillWithItsMessage) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file
    };
    for (const Case& c : {Case{"missing", std::nullopt}, Case{"not JSON", "{"},
                          Case{"unknown platform", R"({"platformAds":[{"platformName":"Nokia"}]})"},
                          Case{"a list of the wrong kind", R"({"platformAds":[{"rewardAdsList":{}}]})"}}) {
        SCOPED_TRACE(c.name);
        // Armed before the fill, because the cause goes to the log while the exception carries the
        // same text in all four cases.
        ExpectLog unreadable("PlatformAdsSettings unreadable");
        // Each case gets a folder of its own, so a file written for one cannot be found by
        // another.
        auto dir =
            std::filesystem::path(eng::Application::persistentDataPath()) / ("res-" + std::string(c.name));
        std::filesystem::create_directories(dir);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the fill reads it.
        if (c.file) std::ofstream(dir / "PlatformAdsSettings.json") << *c.file;
        eng::Application::SetResourcePath(dir.string());
        // Drops any table still held, so that the fill has to go to the new folder.
        PlatformAdsSettings::Reset();
        try {
            PlatformAdsSettings::SetAdsDataByPlatform();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), PlatformAdsSettings::kMissing);
        }
        // A failed load leaves nothing behind that could pass for a table.
        EXPECT_FALSE(PlatformAdsSettings::IsLoaded());
    }
}

TEST(AdTableText, PlatformsByNameOrNumber) {
    // A platform may be given by name or by number: 9 is accepted as IOS, while 10 is out of range
    // and throws. A list missing from the text stays empty, and a pair with only a scene equals
    // one constructed from that scene alone.
    auto t = PlatformAdsSettings::FromJson(
        R"({"platformAds":[{"platformName":"_233"},{"platformName":9,"rewardAdsList":[{"scene":"a"}]}]})");
    ASSERT_EQ(t.platformAds.size(), 2u);
    EXPECT_EQ(t.platformAds[0].platformName, PlatformName::_233);
    EXPECT_TRUE(t.platformAds[0].rewardAdsList.empty());
    EXPECT_EQ(t.platformAds[1].platformName, PlatformName::IOS);
    EXPECT_EQ(t.platformAds[1].rewardAdsList, (std::vector<RewardAds>{RewardAds("a")}));
    EXPECT_THROW(PlatformAdsSettings::FromJson(R"({"platformAds":[{"platformName":10}]})"),
                 std::runtime_error);
    // An empty table and a made row.
    EXPECT_EQ(PlatformAdsSettings().platformAds,
              (std::vector<PlatformAds>{PlatformAds(PlatformName::Official)}));
    EXPECT_EQ(PlatformAds(PlatformName::Vivo).bannerAdsList, (std::vector<BannerAds>{BannerAds("default")}));
}

// --- shared adapter helpers ------------------------------------------------------------------

TEST(AdEvent, HandlersAddAndRemoveFromManyThreadsWhileRaised) {
    pubads::AdEvent<int> ev;
    // A new event already counts its built-in empty handler, so 1 is the resting count the test
    // must come back to.
    EXPECT_EQ(ev.HandlerCount(), 1u);
    ev.Raise(1);  // only the empty handler: nothing happens
    std::atomic<int> sum{0};
    std::atomic<bool> stop{false};
    // Raises 0, so whichever handlers it happens to catch add nothing. The sum is therefore still
    // exactly 0 when the checks with real values begin.
    std::thread raiser([&] {
        while (!stop) ev.Raise(0);
    });
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Four threads do this 200 times each. A token works for one removal only; the
                // second attempt must report false and not take out another thread's handler.
                auto token = ev.Add([&](int v) { sum += v; });
                EXPECT_TRUE(ev.Remove(token));
                EXPECT_FALSE(ev.Remove(token));
            }
        });
    for (auto& t : ts) t.join();
    // Set only after the adding threads have been joined, so that raising goes on during their
    // whole run.
    stop = true;
    raiser.join();
    EXPECT_EQ(ev.HandlerCount(), 1u);
    auto a = ev.Add([&](int v) { sum += v; });
    ev.Add([](int) { throw std::runtime_error("boom"); });
    ev.Add([&](int v) { sum += 10 * v; });
    ExpectLog failed("[Pub] ad callback failed: boom");
    // The first handler adds 2 and the last adds 20, which makes 22 in spite of the one that
    // throws between them. With the first removed, raising 1 adds only 10, which makes 32.
    ev.Raise(2);
    EXPECT_EQ(sum, 22);  // the throwing handler stops no other
    EXPECT_EQ(failed.Count(), 1);
    ev.Remove(a);
    ev.Raise(1);
    EXPECT_EQ(sum, 32);
}

TEST(RewardHook, TwoConfirmationsOnTwoThreadsRunTheActionOnce) {
    // Repeated with a fresh hook because the outcome depends on timing; one round could easily
    // miss an overlap of the two threads.
    for (int round = 0; round < 50; ++round) {
        pubads::RewardHook hook;
        std::atomic<int> ran{0};
        hook.Arm([&] { ran++; }, false);
        std::thread a([&] {
            // Take hands the armed action to one caller and an empty result to the other. The
            // action was armed to run on the calling thread, so it has finished by the time both
            // threads are joined.
            if (auto p = hook.Take()) pubads::RunFinishAction(p->finish, p->onMainThread);
        });
        std::thread b([&] {
            if (auto p = hook.Take()) pubads::RunFinishAction(p->finish, p->onMainThread);
        });
        a.join();
        b.join();
        ASSERT_EQ(ran, 1);
        EXPECT_FALSE(hook.IsPending());
    }
}

TEST_F(AdTable, FinishActionsAndDelayedCallsReachTheMainThreadInTime) {
    // Needs no lock: the queued action runs on the main thread during a frame, and the action run
    // directly on the other thread does not touch it.
    std::vector<std::string> seen;
    std::thread sdk([&] {
        pubads::RunFinishAction([&] { seen.push_back("queued"); }, true);
        // The exception must be caught inside RunFinishAction, since one that escapes a thread's
        // function ends the whole process.
        pubads::RunFinishAction([] { throw std::runtime_error("on the SDK thread"); }, false);
    });
    ExpectLog thrown("[Pub] ad finish action failed: on the SDK thread");
    sdk.join();
    // The other thread has finished, yet its action is only queued until the next frame.
    EXPECT_TRUE(seen.empty());
    h_.Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"queued"}));
    EXPECT_EQ(thrown.Count(), 1);

    pubads::DelayedCalls calls;
    calls.After(5, [&] { seen.push_back("kept"); });
    // At 4.9 seconds the call must still be waiting; the next 0.2 bring the total to 5.1, past the
    // delay of 5.
    h_.Seconds(4.9);
    EXPECT_EQ(seen.size(), 1u);
    h_.Seconds(0.2);
    EXPECT_EQ(seen.back(), "kept");
    calls.After(5, [&] { seen.push_back("cancelled"); });
    // Cancels only what is pending at this point; a call made afterwards is accepted and runs.
    calls.CancelAll();
    calls.After(5, [&] { seen.push_back("after the cancel"); });
    {
        pubads::DelayedCalls gone;
        // The owner is destroyed at the end of this block, which must drop its call. The six
        // seconds that follow would otherwise be long enough for it to run.
        gone.After(1, [&] { seen.push_back("owner gone"); });
    }
    h_.Seconds(6);
    EXPECT_EQ(seen, (std::vector<std::string>{"queued", "kept", "after the cancel"}));
}

}  // namespace
