// The rewarded-ad front: the toast without a video, the 5-second rule on
// whole seconds, and the latest request's action.
#include "meta/ad_manager.h"

#include <algorithm>

#include "save/game_data.h"
#include "tests/meta/stage_env.h"
#include "ui/language.h"

using namespace metatest;

namespace {

// Exercises ShowAd in a booted game, with a fake video facade whose Reward call plays the part of
// a finished video. For timing tests the manager's clock is replaced by nowMs: set the request
// time, call ShowAd, move nowMs to the payout time, then fire the reward. A granted reward is seen
// twice, in the test's own action and in GameData's Level.
class AdFront : public MetaTest {
  protected:
    int64_t nowMs = 0;
    void UseTestClock() {
        // The lambda reads nowMs at each call, so an assignment takes effect at once. It holds the
        // fixture's pointer and must not be called after the fixture is gone.
        AdManager::instance()->clockMillis = [this] { return nowMs; };
    }
    int CountToasts(const std::string& text) {
        auto t = Toasts();
        return static_cast<int>(std::count(t.begin(), t.end(), text));
    }
};

TEST_F(AdFront, WithoutAVideoTheToastSaysSoAndNothingIsGranted) {
    for (bool facade : {false, true}) {
        SCOPED_TRACE(facade ? "facade not ready" : "no facade");
        if (facade) {
            videos = std::make_shared<FakeVideos>();
            videos->ready = false;
        }
        // The facade is set before booting, as in the other tests here.
        Boot();
        const int32_t level = GameData::Instance().Level;
        int granted = 0;
        EXPECT_TRUE(AdManager::instance()->ShowAd([&] { granted++; }, AdManager::SceneTrain));
        h().Frames(2);
        EXPECT_EQ(CountToasts(Language::adsNotReady), 1);
        // Runs past the five-second limit, so a late grant would be noticed too.
        h().Seconds(6);
        EXPECT_TRUE(h().LogContains("start ADshow"));
        EXPECT_EQ(granted, 0);
        EXPECT_EQ(GameData::Instance().Level, level);
        if (facade) {
            EXPECT_EQ(videos->shows, 0);
        }
    }
}

// The reward is granted when the whole-second times differ by 5 or more.
struct Timing {
    int64_t requestMs, rewardMs;
    bool granted;
};

TEST_F(AdFront, RewardNeedsFiveWholeSecondsSinceTheRequest) {
    videos = std::make_shared<FakeVideos>();
    Boot();
    UseTestClock();
    // Each time is cut to whole seconds before subtracting: 10'000 to 14'999 is 14 - 10 = 4 and
    // fails, while 10'900 to 15'000 is 15 - 10 = 5 and passes, though only 4.1 s went by.
    const Timing cases[] = {
        {10'000, 14'000, false}, {10'000, 14'999, false}, {10'000, 15'000, true},
        {10'900, 15'000, true},  {10'000, 15'900, true},  {10'999, 15'001, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.requestMs) + " -> " + std::to_string(c.rewardMs));
        // Read again for each case, because every granted one raises Level by one.
        const int32_t level = GameData::Instance().Level;
        int granted = 0;
        nowMs = c.requestMs;
        AdManager::instance()->ShowAd([&] { granted++; }, AdManager::SceneWaKuang);
        EXPECT_EQ(videos->scenes.back(), "WaKuang");
        nowMs = c.rewardMs;
        videos->Reward();
        h().Frames(2);
        EXPECT_EQ(granted, c.granted ? 1 : 0);
        EXPECT_EQ(GameData::Instance().Level, level + (c.granted ? 1 : 0));
    }
    EXPECT_EQ(CountToasts(Language::adsNotReady), 0);
}

TEST_F(AdFront, AnEarlierVideosRewardRunsTheLatestRequest) {
    videos = std::make_shared<FakeVideos>();
    Boot();
    UseTestClock();
    std::vector<std::string> ran;
    nowMs = 1'000;
    AdManager::instance()->ShowAd([&] { ran.push_back("first"); }, AdManager::SceneTrain);
    // Kept aside before the second request, so the first video's callback can still be fired by
    // itself.
    eng::Action firstDone = videos->pending;
    nowMs = 2'000;
    AdManager::instance()->ShowAd([&] { ran.push_back("second"); }, AdManager::SceneHerokzChoice);
    // The first video pays out 5 s after the first request but 4 s after the
    // second: the 5 s are counted from the latest request.
    nowMs = 6'000;
    firstDone();
    EXPECT_TRUE(ran.empty());
    nowMs = 7'000;
    // The refused payout left the request in place, so the same callback now succeeds: 7 - 2 = 5.
    firstDone();
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_TRUE(h().LogContains("Show Ad Back."));
}

}  // namespace
