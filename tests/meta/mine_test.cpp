// The idle mine on the fixed clock: coins while open, a dig on tap, a video
// that fills it, collecting into the purse and closing with payment.
#include <gtest/gtest.h>

#include <cmath>

#include "core/global_variable.h"
#include "meta/ad_manager.h"
#include "meta/wa_kuang_ui.h"
#include "save/game_data.h"
#include "tests/meta/codex_harness.h"
#include "ui/motion_widgets.h"

using namespace metatest;

namespace {

const std::string kMine = kUI + "WaKuangUI";

// A channel whose video is always ready and watched for 6 s.
struct WatchedVideo : RewardedAdsFacade {
    int64_t now = 1000;
    std::vector<std::string> scenes;
    bool IsRewardedAdsReady(const std::string&) override { return true; }
    void HandleAdsShow(eng::Action done, bool, const std::string& scene) override {
        scenes.push_back(scene);
        now += 6;
        done();
    }
};

struct MineFixture : ::testing::Test {
    eng::Harness h{GameOptions()};
    std::shared_ptr<WatchedVideo> video = std::make_shared<WatchedVideo>();
    std::vector<std::string> tracked;
    void SetUp() override {
        ASSERT_TRUE(ReachTitle(h));
        auto& ads = AdManager::Instance();
        ads.SetAndroidFacade(video);
        ads.SetIOSFacade(video);
        ads.clockMillis = [v = video.get()] { return v->now * 1000; };
        ads.trackEvent = [this](const std::string& e, const std::map<std::string, std::string>& p) {
            if (e == "ads_scene_enter" && p.count("adsScene")) tracked.push_back(p.at("adsScene"));
        };
        ASSERT_TRUE(h.Tap(kLogin + "/TL/jb/add")) << h.LastError();
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kMine); }, 60));
    }
    std::string Count() { return h.Label(kMine + "/info/Label").value_or("<none>"); }
};

TEST_F(MineFixture, LeftAloneTheKthCoinComesAfterThreeAndAHalfSecondsTimesK) {
    EXPECT_EQ(Count(), "0/1000");
    auto& mine = WaKuangUI::Instance();
    for (int k = 1; k <= 3; ++k) {
        // Time since the panel was bound, on the fixed 1/30 s clock.
        ASSERT_TRUE(h.RunUntil([&] { return mine.currentNum == k; }, 200));
        EXPECT_EQ(Count(), std::to_string(k) + "/1000");
    }
    // Three coins take about 3 x 3.6 s; checked in frames, not wall time.
    h.Seconds(3.3);
    EXPECT_EQ(mine.currentNum, 3);
    h.Seconds(0.5);
    EXPECT_EQ(mine.currentNum, 4);
}

TEST_F(MineFixture, ATapDigsOneCoinAFifthOfASecondLaterAndRestartsTheClock) {
    auto& mine = WaKuangUI::Instance();
    h.Seconds(3.0);
    ASSERT_TRUE(h.Tap(kMine + "/info/b1/Button"));
    EXPECT_TRUE(h.RunUntil([&] { return mine.currentNum == 1; }, 6));
    // The clock restarted with the tap: no automatic coin 0.5 s later.
    h.Seconds(1.0);
    EXPECT_EQ(mine.currentNum, 1);
    EXPECT_EQ(Count(), "1/1000");
}

TEST_F(MineFixture, AVideoFillsTheMineAndCollectingPaysAThousand) {
    auto& data = GameData::Instance();
    int gold = data.GetGold();
    ASSERT_TRUE(h.Tap(kMine + "/info/b2/Button"));
    EXPECT_EQ(video->scenes, std::vector<std::string>{"WaKuang"});
    EXPECT_EQ(Count(), "1000/1000");
    EXPECT_TRUE(h.IsGone(kMine + "/info/b1"));
    EXPECT_TRUE(h.IsGone(kMine + "/info/b2"));
    EXPECT_TRUE(h.IsActive(kMine + "/info/b3"));
    h.Seconds(5.0);
    EXPECT_EQ(Count(), "1000/1000") << "a full mine stops";

    ASSERT_TRUE(h.Tap(kMine + "/info/b3/Button"));
    EXPECT_EQ(data.GetGold(), gold + 1000);
    EXPECT_EQ(Count(), "0/1000");
    EXPECT_TRUE(h.IsActive(kMine + "/info/b1"));
    EXPECT_TRUE(h.IsGone(kMine + "/info/b3"));
    EXPECT_TRUE(h.FileExists("android/gamedata21_"));
    // The title's counter counts toward the new amount.
    h.Seconds(3.0);
    EXPECT_EQ(h.Label(kLogin + "/TL/jb/Label"), Function::GetNumShowStr(gold + 1000));
}

TEST_F(MineFixture, CollectedCoinsFlyToTheTitlesCoinIcon) {
    eng::GameObject* icon = h.Find(kLogin + "/TL/jb/jb");
    ASSERT_NE(icon, nullptr) << "the title's coin icon";
    auto* burst = h.Find(kMine + "/burst")->GetComponent<UICurrencyCollect>();
    ASSERT_NE(burst, nullptr);
    burst->timeToCollect = 3.0f;  // a slow flight ends closer to its target within a frame
    ASSERT_TRUE(h.Tap(kMine + "/info/b2/Button"));
    ASSERT_TRUE(h.Tap(kMine + "/info/b3/Button"));
    std::vector<eng::Vector3> last;
    for (int frame = 0; frame < 150 && burst->isPlaying(); ++frame) {
        if (eng::GameObject* coins = h.Find(kMine + "/burst/parentOfCurrency")) {
            last.clear();
            for (const auto& c : coins->children()) last.push_back(c->transform()->position());
        }
        h.Frames(1);
    }
    EXPECT_FALSE(burst->isPlaying());
    ASSERT_FALSE(last.empty());
    // Within a tenth of the way from the icon to the middle of its bar.
    const eng::Vector3 to = icon->transform()->position();
    const eng::Vector3 bar = h.Find(kLogin + "/TL/jb")->transform()->position();
    const float near = 0.1f * std::hypot(bar.x - to.x, bar.y - to.y);
    for (const eng::Vector3& p : last)
        EXPECT_LT(std::hypot(p.x - to.x, p.y - to.y), near) << p.x << "," << p.y;
}

TEST_F(MineFixture, ClosingPaysWaitingCoinsAndClosesAFifthOfASecondLater) {
    auto& data = GameData::Instance();
    auto& mine = WaKuangUI::Instance();
    int gold = data.GetGold();
    mine.currentNum = 5;
    ASSERT_TRUE(h.Tap(kMine + "/B/info/Sprite2/Button"));
    EXPECT_EQ(data.GetGold(), gold + 5);
    EXPECT_EQ(mine.currentNum, 0);
    // 0.2 s later the close starts its 0.3 s fade-out.
    h.Seconds(0.1);
    EXPECT_TRUE(h.IsActive(kMine));
    EXPECT_TRUE(h.RunUntil([&] { return h.IsGone(kMine); }, 18));
    h.Seconds(1.0);

    // Empty: closes at once, pays nothing; nothing mines while closed.
    ASSERT_TRUE(h.Tap(kLogin + "/TL/jb/add"));
    ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kMine); }, 60));
    h.Seconds(0.5);
    ASSERT_TRUE(h.Tap(kMine + "/B/info/Sprite2/Button"));
    EXPECT_TRUE(h.RunUntil([&] { return h.IsGone(kMine); }, 11)) << "the fade-out alone";
    h.Seconds(8.0);
    EXPECT_EQ(mine.currentNum, 0);
    EXPECT_EQ(data.GetGold(), gold + 5);
}

TEST_F(MineFixture, OpeningTracksTheAdScene) {
    ASSERT_TRUE(h.Tap(kMine + "/B/info/Sprite2/Button"));
    ASSERT_TRUE(h.RunUntil([&] { return h.IsGone(kMine); }, 30));
    tracked.clear();
    WaKuangUI::Instance().Open();
    EXPECT_EQ(tracked, std::vector<std::string>{"WaKuang"});
    EXPECT_TRUE(h.RunUntil([&] { return h.IsActive(kMine); }, 60));
}

TEST(MineBurst, IconsAskedOfTheBurstByCoinCount) {
    struct Case {
        int coins, icons;
    } cases[] = {{1, 0}, {5, 0}, {6, 5}, {12, 5}, {29, 5}, {30, 3}, {99, 9}, {1000, 100}};
    for (auto c : cases) EXPECT_EQ(WaKuangUI::BurstCount(c.coins), c.icons) << c.coins;
}

}  // namespace
