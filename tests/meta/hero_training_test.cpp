// Hero training through the real game: prices and levels per row, the gold
// check, and the video row that raises every row still below its limit.
#include <algorithm>

#include "config/data_manager.h"
#include "engine/ui/button.h"
#include "meta/herokz_ui.h"
#include "save/game_data.h"
#include "tests/meta/stage_env.h"
#include "ui/language.h"

using namespace metatest;

namespace {

const std::string kInfo = kHero + "/info";
const std::string kTrain = kInfo + "/train";

class HeroTraining : public MetaTest {
  protected:
    // Rows 0 to 4 are the trainable ones and match the first five entries of TrainData; row 5 is
    // the video row.
    std::string Row(int i) { return kTrain + "/Grid/" + std::to_string(i); }
    // Sets the balance before the hub opens, then reaches the panel through the hero screen.
    // Training levels are left as Boot made them, so tests that need others write TrainData
    // afterwards.
    void OpenTraining(int gold) {
        Boot();
        auto& data = GameData::Instance();
        data.UseGold(data.GetGold());
        data.AddGold(gold);
        OpenHub(0);
        ASSERT_TRUE(h().IsActive(kHero));
        TapAndWait(kInfo + "/atttrain", 0.5);
        ASSERT_TRUE(h().IsActive(kTrain));
    }
    HeroData& Hero() { return *GameData::Instance().GetHeroData(1); }
    bool Toasted(const std::string& text) {
        auto t = Toasts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    eng::ui::UIButton* VideoButton() {
        return h().Find(Row(5) + "/Button")->GetComponent<eng::ui::UIButton>();
    }
};

// The levels are written while the panel is already open, so it is closed and opened again to make
// it draw them.
TEST_F(HeroTraining, PanelSlidesInWithEachRowsCountAndPrice) {
    OpenTraining(0);
    Hero().TrainData = {2, 0, 5, 1, 4, 0};
    TapAndWait(kTrain + "/back", 0.5);
    TapAndWait(kInfo + "/atttrain", 0.5);
    EXPECT_TRUE(h().IsGone(kInfo + "/btn"));
    EXPECT_NEAR(h().Find(kTrain)->transform()->localPosition.y, 0, 0.01);
    // Rows 0 and 3 count ten per level out of 50, the others one per level out of 5. The next
    // level costs 200 * (level + 1): level 2 gives 600 and level 0 gives 200. The full row 2 still
    // carries a 1200 label, although its button is hidden.
    const char* counts[] = {"20/50", "0/5", "5/5", "10/50", "4/5"};
    const int prices[] = {600, 200, 1200, 400, 1000};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Label(Row(i) + "/num"), counts[i]);
        EXPECT_EQ(h().IsActive(Row(i) + "/Button"), i != 2);
        EXPECT_EQ(Label(Row(i) + "/Button/Label"), std::to_string(prices[i]));
    }
    EXPECT_TRUE(VideoButton()->isEnabled());
    EXPECT_EQ(Label(Row(5) + "/Button/Label"), "观看视频");

    // Closing slides it off the screen and brings the buttons back.
    TapAndWait(kTrain + "/back", 0.5);
    EXPECT_TRUE(h().IsActive(kInfo + "/btn"));
    EXPECT_NEAR(h().Find(kTrain)->transform()->localPosition.y, -1000, 0.01);
}

TEST_F(HeroTraining, FiveLevelsCostTwoHundredMoreEachAndTheRowCloses) {
    OpenTraining(100000);
    // The base attack comes from the hero's config, not from the saved hero, so it stays fixed
    // while the levels rise.
    const int base = DataManager::Instance().GetHeroData(1)->Att_value()[0];
    const char* counts[] = {"10/50", "20/50", "30/50", "40/50", "50/50"};
    int spent = 0;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        const int before = GameData::Instance().GetGold();
        TapAndWait(Row(0) + "/Button", 0.35);
        // The five prices are 200, 400, 600, 800 and 1000, together 3000. Measuring each
        // difference separately catches a wrong price that the sum alone could hide.
        EXPECT_EQ(before - GameData::Instance().GetGold(), 200 * level);
        spent += 200 * level;
        EXPECT_EQ(Hero().TrainData[0], level);
        EXPECT_EQ(Label(Row(0) + "/num"), counts[level - 1]);
        EXPECT_EQ(Label(kInfo + "/att/0/Label"), std::to_string(base + 10 * level));
    }
    EXPECT_EQ(spent, 3000);
    EXPECT_TRUE(h().IsGone(Row(0) + "/Button"));
    // Every level was saved at once.
    Hero().TrainData[0] = 0;
    // Row 0 was just reset in memory, so both the level and the remaining gold must come back from
    // the file.
    ASSERT_EQ(GameData::Instance().LoadFile(GameData::Instance().SavePath()), GameDataLoad::Loaded);
    EXPECT_EQ(Hero().TrainData[0], 5);
    EXPECT_EQ(GameData::Instance().GetGold(), 100000 - 3000);
}

// The level is raised behind the panel's back, after the row was drawn. The 399 gold would pay for
// the first level at 200 but not for the second at 400, so the tap has to price the current level
// rather than the one it was drawn with.
TEST_F(HeroTraining, ShortOfGoldTrainsNothing) {
    OpenTraining(399);
    Hero().TrainData[1] = 1;  // costs 400
    TapAndWait(Row(1) + "/Button", 0.35);
    EXPECT_TRUE(Toasted(Language::GetLanguage(Language::jinbibuzu)));
    EXPECT_EQ(Hero().TrainData[1], 1);
    EXPECT_EQ(GameData::Instance().GetGold(), 399);
}

// No FakeVideos is installed here, so the tap ends in a toast and no row changes.
TEST_F(HeroTraining, VideoRowWithoutAVideoTellsTheAdsAreNotReady) {
    OpenTraining(0);
    TapAndWait(Row(5) + "/Button", 0.35);
    EXPECT_TRUE(Toasted(Language::adsNotReady));
    EXPECT_EQ(Hero().TrainData, (std::array<int32_t, 6>{}));
}

TEST_F(HeroTraining, VideoRaisesEveryRowBelowItsLimitUntilAllAreFull) {
    // Must be set before OpenTraining boots the game.
    videos = std::make_shared<FakeVideos>();
    OpenTraining(0);
    Hero().TrainData = {5, 3, 4, 0, 4, 0};
    const int32_t level = GameData::Instance().Level;
    TapAndWait(Row(5) + "/Button", 5.5);
    ASSERT_EQ(videos->scenes, std::vector<std::string>{"Train"});
    // The reward is given by hand, so the test decides when the video counts as watched.
    videos->Reward();
    h().Frames(2);
    // Rows 1 to 4 each gain one level, row 0 stays at its limit of 5, and the unused sixth entry
    // stays 0. GameData's Level rises by one for the whole video, not once per row.
    EXPECT_EQ(Hero().TrainData, (std::array<int32_t, 6>{5, 4, 5, 1, 5, 0}));
    EXPECT_EQ(GameData::Instance().Level, level + 1);
    EXPECT_EQ(Label(Row(3) + "/num"), "10/50");
    EXPECT_TRUE(h().IsGone(Row(2) + "/Button"));
    EXPECT_TRUE(VideoButton()->isEnabled());

    // Only row 3 is still open, at 4. One more video fills it, after which the video button is
    // disabled and its label changes.
    Hero().TrainData = {5, 5, 5, 4, 5, 0};
    TapAndWait(Row(5) + "/Button", 5.5);
    videos->Reward();
    h().Frames(2);
    EXPECT_EQ(Hero().TrainData, (std::array<int32_t, 6>{5, 5, 5, 5, 5, 0}));
    EXPECT_FALSE(VideoButton()->isEnabled());
    EXPECT_EQ(Label(Row(5) + "/Button/Label"), "已达上限");
    // Saved with the reward.
    Hero().TrainData = {};
    // TrainData was cleared just before, so the 5 in row 3 is the one saved with the second
    // reward.
    ASSERT_EQ(GameData::Instance().LoadFile(GameData::Instance().SavePath()), GameDataLoad::Loaded);
    EXPECT_EQ(Hero().TrainData[3], 5);
}

TEST_F(HeroTraining, PanelIsDrawnOverTheLowerHalf) {
    OpenTraining(5000);
    h().Seconds(0.5);
    Picture pic = Picture::Read(Shot("hero_training.png"));
    ASSERT_GT(pic.width, 0);
    // A low limit that only tells a drawn panel from a dark area.
    EXPECT_GT(pic.Brightness(0.1, 0.6, 0.9, 0.9), 15.0);
}

}  // namespace
