// The boss reward: the heading, five rewards by item, and the advertised one.
#include "battle/panels/boss_rui.h"
#include "engine/ui/toolkit.h"
#include "tests/battle/panel_env.h"

using namespace paneltest;

namespace {

// Shared fixture for the reward tests. It adds only the opening step, so a test can change run
// first and have the panel open on those numbers.
class BossRewardTest : public PanelTest {
  protected:
    // Three frames bring the panel up but leave its fades and typing still running, which the
    // tests below rely on. The ASSERT returns from this helper alone; the calling test goes on
    // after a failure.
    void OpenReward() {
        BossRUI::Instance().Open();
        Frames(3);
        ASSERT_TRUE(Panel("BossRUI"));
    }
};

// One reward and its proof. item is the child's name under Grid, so it serves as both the tap path
// and the test name; check receives the run after the tap.
struct RewardCase {
    int item;
    std::function<void(const FakeRun&)> check;
};

class BossRewardItemTest : public BossRewardTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(BossRewardItemTest, TheItemGivesItsRewardAndHandsBack) {
    // Starting numbers chosen so that each sum shows how it was made: gold 5 + 200 = 205, hp 1 +
    // 101 / 2 = 51, mp 0 + 31 / 2 = 15. The odd maxima make a rounded-up half visible.
    run.gold = 5;
    run.hp = 1;
    run.maxHp = 101;
    run.mp = 0;
    run.maxMp = 31;
    OpenReward();
    // Taps count while the rewards still fade in.
    TapPanel("BossRUI/info/Grid/" + std::to_string(GetParam().item));
    GetParam().check(run);
    // Exactly one hand-back is expected, and it has happened by the time the tap returns; the
    // panel itself is given two more frames to go.
    EXPECT_EQ(run.choiceBacks, 1);
    Frames(2);
    EXPECT_FALSE(Panel("BossRUI"));
}

// Covers items 0 to 3, which pay at the tap. Item 4 pays through an advertisement and has its own
// test below.
INSTANTIATE_TEST_SUITE_P(
    Items, BossRewardItemTest,
    ::testing::Values(RewardCase{0, [](const FakeRun& r) { EXPECT_EQ(r.seSkill, std::vector<bool>{true}); }},
                      RewardCase{1, [](const FakeRun& r) { EXPECT_EQ(r.zhufu, 1); }},
                      // half of 101 and of 31, truncated
                      RewardCase{2,
                                 [](const FakeRun& r) {
                                     EXPECT_EQ(r.hp, 51);
                                     EXPECT_EQ(r.mp, 15);
                                 }},
                      RewardCase{3, [](const FakeRun& r) { EXPECT_EQ(r.gold, 205); }}),
    [](const auto& info) { return "Item" + std::to_string(info.param.item); });

TEST_F(BossRewardTest, TheHeadingTypesAndTheRewardsFadeInOneByOne) {
    OpenReward();
    // Comparing the whole list also proves that opening tracks this event once and nothing else.
    EXPECT_EQ(run.tracked, std::vector<std::string>{"ads_scene_enter:adsScene=BossR"});
    auto* desc = h().Find(std::string(kNormalLayer) + "/BossRUI/info/desc");
    EXPECT_TRUE(desc->GetComponent<eng::ui::TypewriterEffect>()->isActive());
    Seconds(2);
    EXPECT_EQ(desc->GetComponent<eng::ui::UILabel>()->text(), "恭喜战胜强敌，挑选你的战利品");
    auto alpha = [this](int i) {
        return h()
            .Find(std::string(kNormalLayer) + "/BossRUI/info/Grid/" + std::to_string(i))
            ->GetComponent<eng::ui::UIWidget>()
            ->alpha();
    };
    // Item i is in from 0.5 x i + 1.2 s; about 2 s have passed.
    EXPECT_GT(alpha(0), 0.99f);
    EXPECT_GT(alpha(1), 0.99f);
    EXPECT_LT(alpha(3), 0.01f);
    Seconds(2);
    EXPECT_GT(alpha(4), 0.99f);
}

TEST_F(BossRewardTest, TheAdvertisedRewardWaitsForTheAdvertisement) {
    // With adReady false the fake pops the toast and drops the reward callback, so the panel has
    // to stay open and hand nothing back.
    run.adReady = false;
    OpenReward();
    TapPanel("BossRUI/info/Grid/4");
    Seconds(0.2);
    EXPECT_EQ(LastToast(), "广告没有准备好");
    EXPECT_TRUE(Panel("BossRUI"));
    EXPECT_EQ(run.choiceBacks, 0);

    run.adReady = true;
    Seconds(0.3);
    TapPanel("BossRUI/info/Grid/4");
    // The fake logs the scene before it looks at adReady, so the refused request counts too: two
    // taps, two entries.
    EXPECT_EQ(run.adScenes, (std::vector<std::string>{"BossR", "BossR"}));
    EXPECT_TRUE(Panel("BossRUI"));
    EXPECT_EQ(run.gold, 0);
    ASSERT_TRUE(run.pendingAd);
    // A copy of the callback, so the test can run it once as the finished advertisement and again
    // after the panel has closed.
    auto reward = run.pendingAd;
    reward();
    EXPECT_EQ(run.gold, 600);
    EXPECT_EQ(run.choiceBacks, 1);
    Frames(2);
    EXPECT_FALSE(Panel("BossRUI"));
    reward();  // a late second reward pays nothing
    EXPECT_EQ(run.gold, 600);
    EXPECT_EQ(run.choiceBacks, 1);
}

}  // namespace
