// Unlock notices: queued from anywhere through the save data's seam, shown
// one after another in queueing order, 2.5 s each, then the panel closes.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/data_manager.h"
#include "config/tables.h"
#include "meta/new_open_tip_ui.h"
#include "save/game_data.h"
#include "save/save_seams.h"
#include "tests/meta/codex_harness.h"

using namespace metatest;

namespace {

const std::string kTip = kUI + "NewOpenTipUI";
const std::string kBanner = kTip + "/t/info/info";

struct TipFixture : ::testing::Test {
    eng::Harness h{GameOptions()};
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can take the title
    // screen for granted.
    void SetUp() override { ASSERT_TRUE(ReachTitle(h)); }
    // Steps until the banner shows `text` and returns the game time it took.
    double WaitForBanner(const std::string& text, int maxFrames = 200) {
        // Counts frames from the moment of the call, so back-to-back calls measure the gap between
        // two notices. At 30 frames a second, 75 frames come back as 2.5. A missing label counts
        // as empty text and the wait goes on until maxFrames, by default about 6.7 s of game time.
        int frames = 0;
        while (h.Label(kBanner).value_or("") != text && frames < maxFrames) {
            h.Frames(1);
            ++frames;
        }
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a function returning void. After
        // a timeout the failure is recorded and the caller still gets the elapsed time.
        EXPECT_EQ(h.Label(kBanner).value_or("<none>"), text);
        return frames / 30.0;
    }
};

TEST_F(TipFixture, ThreeNoticesOfOneFrameShowInOrderEveryTwoAndAHalfSeconds) {
    auto& dm = DataManager::Instance();
    auto stage = dm.GetStageConfig(2);
    auto hero = dm.GetHeroData(2);
    auto achv = dm.GetChengjiuList()->items().front();
    ASSERT_TRUE(stage && hero && achv);

    save::AddNewTip(save::kTipStage, 2);
    save::AddNewTip(save::kTipHero, 2);
    save::AddNewTip(save::kTipAchievement, achv->Id());
    // An empty pending list means the seam handed the notices on instead of holding them for a
    // later handler.
    EXPECT_TRUE(save::PendingNewTips().empty()) << "the notice panel is the installed handler";

    const std::string first = "关卡  " + stage->Name() + "  [解锁]";
    const std::string second = "英雄  " + hero->Name() + ":" + hero->Name2() + "  [解锁]";
    const std::string third = "成就  " + achv->Desc() + "  [达成]";
    double t0 = WaitForBanner(first);
    EXPECT_LT(t0, 0.5);
    double t1 = WaitForBanner(second);
    // The tolerance of 0.15 s is about four frames either way: 71 to 79 frames pass.
    EXPECT_NEAR(t1, 2.5, 0.15);
    double t2 = WaitForBanner(third);
    EXPECT_NEAR(t2, 2.5, 0.15);
    EXPECT_TRUE(h.IsActive(kTip));

    // The last one slides out after 2 s and the panel closes at 2.5 s.
    h.Seconds(2.2);
    EXPECT_TRUE(h.IsActive(kTip));
    EXPECT_TRUE(h.RunUntil([&] { return h.IsGone(kTip); }, 15));
    // A closed panel must leave no queued kinds behind that a later notice would have to wait for.
    EXPECT_TRUE(NewOpenTipUI::Instance().typeList.empty());
}

TEST_F(TipFixture, BannerSlidesInAndOutBetweenTheFixedPositions) {
    save::AddNewTip(save::kTipStage, 1);
    ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kTip); }, 60));
    // Looks the object up again at each call. The value -1000 is far from both expected positions,
    // so a missing banner fails the comparison instead of crashing.
    auto y = [&] {
        auto* info = h.Find(kTip + "/t/info");
        return info ? info->transform()->localPosition.y : -1000.f;
    };
    h.Seconds(1.0);
    EXPECT_NEAR(y(), -85, 0.5);
    // 1.0 + 1.38 puts this check at 2.38 s after the panel was seen active, so the banner is
    // already out while the panel is still open.
    h.Seconds(1.38);  // past 2 s plus the slide, before the 2.5 s close
    EXPECT_NEAR(y(), 100, 0.5);
    EXPECT_TRUE(h.IsActive(kTip));
}

TEST_F(TipFixture, UnknownKindTakesItsTurnKeepingThePreviousText) {
    save::AddNewTip(save::kTipStage, 1);
    save::AddNewTip(7, 1);
    save::AddNewTip(save::kTipStage, 2);
    auto s1 = DataManager::Instance().GetStageConfig(1);
    auto s2 = DataManager::Instance().GetStageConfig(2);
    WaitForBanner("关卡  " + s1->Name() + "  [解锁]");
    // The unknown notice holds the turn from about 2.5 s to 5 s, so 3.0 s falls inside it. Were it
    // skipped, stage 2 would already be on the banner here. About 2 s of the turn remain, hence
    // the limit of 2.5 below.
    h.Seconds(3.0);  // the unknown notice's turn: same text
    EXPECT_EQ(h.Label(kBanner).value_or(""), "关卡  " + s1->Name() + "  [解锁]");
    EXPECT_TRUE(h.IsActive(kTip));
    double t = WaitForBanner("关卡  " + s2->Name() + "  [解锁]");
    EXPECT_LT(t, 2.5);
}

TEST_F(TipFixture, NoticeQueuedWhileOneShowsWaitsItsTurnAndEachSavesFirst) {
    const std::string save = GameData::Instance().SavePath();
    // The file is removed before each notice, so its presence afterwards proves that this very
    // call wrote it.
    std::filesystem::remove(save);
    save::AddNewTip(save::kTipStage, 1);
    EXPECT_TRUE(std::filesystem::exists(save)) << "a notice saves before it is queued";
    h.Seconds(1.0);
    std::filesystem::remove(save);
    save::AddNewTip(save::kTipStage, 2);
    EXPECT_TRUE(std::filesystem::exists(save));
    auto s1 = DataManager::Instance().GetStageConfig(1);
    EXPECT_EQ(h.Label(kBanner).value_or(""), "关卡  " + s1->Name() + "  [解锁]");
    auto s2 = DataManager::Instance().GetStageConfig(2);
    double t = WaitForBanner("关卡  " + s2->Name() + "  [解锁]");
    // The second notice came 1.0 s into the first one's 2.5 s, which leaves 1.5 s to wait.
    EXPECT_NEAR(t, 1.5, 0.15);
}

TEST_F(TipFixture, ReachingAnAchievementStarQueuesItsNotice) {
    auto& data = GameData::Instance();
    auto list = DataManager::Instance().GetChengjiuList();
    ASSERT_TRUE(list && !list->items().empty());
    // The monster-kill counter: complete its current goal.
    const int type = 4;
    ASSERT_GT(data.ChengjiuMaxData[type], 0);
    // One below the goal, so the single kill that follows reaches it.
    data.ChengjiuData[type] = data.ChengjiuMaxData[type] - 1;
    data.AddKillMonster();
    ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kTip); }, 60));
    h.Frames(2);
    // rfind with position 0 is a starts-with test: it gives 0 when the text begins with the prefix
    // and npos otherwise. The description after the prefix is left open.
    EXPECT_EQ(h.Label(kBanner).value_or("").rfind("成就  ", 0), 0u) << h.Label(kBanner).value_or("");
}

}  // namespace
