// The dice gamble: the price of a throw, faces that win or lose, the dice
// buff, the throw markers, and closing after the last throw.
#include <set>

#include "battle/panels/duchang_ui.h"
#include "core/battle_funcion.h"
#include "engine/ui/toolkit.h"
#include "tests/battle/panel_env.h"

using namespace paneltest;

namespace {

// Fixture for the gamble. Its helpers read the panel's own state and sprite directly, because the
// outcome of a throw has to be forced and then watched.
class DiceTest : public PanelTest {
  protected:
    // Opens with no argument and waits half a second before the first tap. Set run.gold and the
    // buffs before calling it.
    void OpenDice() {
        DuchangUI::Instance().Open(nullptr);
        Seconds(0.5);
        ASSERT_TRUE(Panel("DuchangUI"));
    }
    std::string Face() {
        auto* s = DuchangUI::Instance().tzSprite.get();
        return s ? s->spriteName() : "<none>";
    }
    // A throw whose die stops on `face`: the face is set at the tap and held there.
    void ThrowLanding(int face) {
        // The tap has to be accepted first: state 1 means the die is rolling. A refused tap, for
        // instance from lack of gold, ends the helper here, and the test goes on without a throw.
        TapPanel("DuchangUI/info/b/btn");
        ASSERT_EQ(DuchangUI::Instance().state, 1);
        // Done after the tap, which starts the roll. The large changeTime keeps a new face from
        // replacing the chosen one during the 1.6 s below, after which state 0 shows that the
        // throw has been settled.
        DuchangUI::Instance().changeTime = 100;
        DuchangUI::Instance().SetFace(face);
        Seconds(1.6);
        ASSERT_EQ(DuchangUI::Instance().state, 0);
    }
    // Reads the three throw markers in grid order; true means the marker is still lit.
    std::vector<bool> Markers() {
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i) out.push_back(Active("DuchangUI/info/Grid/" + std::to_string(i)));
        return out;
    }
};

// One forced throw. An empty buff means the hero has no dice buff at all, which is a different
// case from a buff whose chance is 0.
struct FaceCase {
    int face;
    std::optional<FakeRun::BuffRow> buff;
    bool win;
    const char* shown;  // the face after the result
};

class DiceFaceTest : public DiceTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(DiceFaceTest, FiveAndSixWinTheDiceBuffTurnsALossIntoASix) {
    const FaceCase& c = GetParam();
    // 100 gold less one throw at 30 leaves 70, whether the throw wins or loses.
    run.gold = 100;
    // Has to be in place before the throw is settled, since the panel asks the run for the buff by
    // its type.
    if (c.buff) run.buffsByType[DuchangUI::BuffType_duchang_pctup] = *c.buff;
    OpenDice();
    ThrowLanding(c.face);
    EXPECT_EQ(run.gold, 70);
    EXPECT_EQ(run.seSkillByDuchang, c.win ? 1 : 0);
    // The sprite and the number label must agree, also when the buff has turned the die: face 2
    // with a sure buff must read 6 in both places.
    EXPECT_EQ(Face(), c.shown);
    EXPECT_EQ(Text("DuchangUI/info/tz/num"), c.shown);
    Seconds(0.2);
    if (c.win)
        EXPECT_TRUE(Toasts().empty());
    else
        EXPECT_EQ(LastToast(), "差一点点");
    EXPECT_TRUE(Panel("DuchangUI"));  // throws are left
    EXPECT_EQ(run.choiceBacks, 0);
}

// Without a buff, 4 is the highest losing face and 5 the lowest winning one. The buff's chance
// grows with its level: {1, 50, 2} gives 1 + 50 x 2 = 101, as sure as {101, 0, 1}. With chance 0 a
// 2 stays a loss, and a 5 wins by itself and keeps its face.
INSTANTIATE_TEST_SUITE_P(Faces, DiceFaceTest,
                         ::testing::Values(FaceCase{1, std::nullopt, false, "1"},
                                           FaceCase{4, std::nullopt, false, "4"},
                                           FaceCase{5, std::nullopt, true, "5"},
                                           FaceCase{6, std::nullopt, true, "6"},
                                           // a roll of 0..100 is always below 101 and never below 0
                                           FaceCase{2, FakeRun::BuffRow{101, 0, 1}, true, "6"},
                                           FaceCase{3, FakeRun::BuffRow{1, 50, 2}, true, "6"},
                                           FaceCase{2, FakeRun::BuffRow{0, 0, 1}, false, "2"},
                                           FaceCase{5, FakeRun::BuffRow{0, 0, 1}, true, "5"}),
                         [](const auto& info) {
                             // Test names have to be unique within the suite. Face 2 and face 5
                             // appear more than once, so the buff's value1 is added: Face2Buff101,
                             // Face2Buff0, Face5, Face5Buff0.
                             return "Face" + std::to_string(info.param.face) +
                                    (info.param.buff ? "Buff" + std::to_string(info.param.buff->value1) : "");
                         });

TEST_F(DiceTest, ExactlyThirtyGoldBuysOneThrowAndLessIsRefused) {
    run.gold = 30;
    OpenDice();
    ThrowLanding(1);
    EXPECT_EQ(run.gold, 0);
    // The first of three throws is used up, so two remain.
    EXPECT_EQ(DuchangUI::Instance().times, 2);
    Seconds(0.5);
    TapPanel("DuchangUI/info/b/btn");
    EXPECT_EQ(DuchangUI::Instance().state, 0);
    EXPECT_EQ(DuchangUI::Instance().times, 2);
    // The second tap finds 0 gold. A single entry of -30 proves that the refusal charged nothing,
    // not even a change that was paid back.
    EXPECT_EQ(run.goldChanges, std::vector<int>{-30});
    Seconds(0.2);
    EXPECT_EQ(LastToast(), "金币不足");
}

TEST_F(DiceTest, ThreeLossesCloseTheGambleAfterTheThirdMiss) {
    run.gold = 100;
    OpenDice();
    for (int i = 0; i < 3; ++i) {
        ThrowLanding(2);
        EXPECT_EQ(Markers().size(), 3u);
    }
    // 100 - 3 x 30 = 10. The third miss hands back by itself, with no tap on the close button.
    EXPECT_EQ(run.gold, 10);
    EXPECT_EQ(run.choiceBacks, 1);
    Frames(2);
    EXPECT_FALSE(Panel("DuchangUI"));
    Seconds(0.2);
    // Toasts counts the active ones, so the three misses must still be showing here, after the
    // gamble itself has closed.
    EXPECT_EQ(Toasts().size(), 3u);
}

// Follows three throws: win, loss, win. ChoiceBack stands for the skill offer returning control.
// After the first win throws are left, so the gamble goes on; after the last win it is the call
// that closes the panel and hands back to the run.
TEST_F(DiceTest, AWinSuspendsTheGambleUntilTheOfferHandsBack) {
    run.gold = 100;
    OpenDice();
    EXPECT_EQ(Markers(), (std::vector<bool>{true, true, true}));
    ThrowLanding(6);
    EXPECT_EQ(run.seSkillByDuchang, 1);
    // Markers go out from the end of the grid: with two throws left, the one at index 2 is dark.
    EXPECT_EQ(Markers(), (std::vector<bool>{true, true, false}));
    DuchangUI::Instance().ChoiceBack();
    EXPECT_TRUE(Panel("DuchangUI"));
    EXPECT_EQ(run.choiceBacks, 0);

    ThrowLanding(3);
    EXPECT_EQ(Markers(), (std::vector<bool>{true, false, false}));
    Seconds(0.5);
    ThrowLanding(5);
    EXPECT_EQ(run.seSkillByDuchang, 2);
    EXPECT_TRUE(Panel("DuchangUI"));  // waiting for the offer
    DuchangUI::Instance().ChoiceBack();
    EXPECT_EQ(run.choiceBacks, 1);
    Frames(2);
    EXPECT_FALSE(Panel("DuchangUI"));
    DuchangUI::Instance().ChoiceBack();  // a late second hand-back changes nothing
    EXPECT_EQ(run.choiceBacks, 1);
}

TEST_F(DiceTest, TapsWhileTheDieRollsAreIgnored) {
    run.gold = 100;
    OpenDice();
    TapPanel("DuchangUI/info/b/btn");
    Seconds(0.5);
    // Both taps must reach their buttons, as TapPanel checks, yet have no effect during the roll:
    // gold stays at 100 - 30 = 70, two throws remain and the panel is still open.
    TapPanel("DuchangUI/info/b/btn");
    TapPanel("DuchangUI/info/b/close");
    EXPECT_EQ(run.gold, 70);
    EXPECT_EQ(DuchangUI::Instance().times, 2);
    EXPECT_TRUE(Panel("DuchangUI"));
    // Together with the 0.5 s above this makes 1.7 s, enough for the roll to end.
    Seconds(1.2);
    EXPECT_EQ(DuchangUI::Instance().state, 0);
    // The face is left to chance here. A win would leave the gamble waiting for the offer, so
    // closing by the button is checked after a loss only.
    if (run.seSkillByDuchang == 0) {
        TapPanel("DuchangUI/info/b/close");
        EXPECT_EQ(run.choiceBacks, 1);
        Frames(2);
        EXPECT_FALSE(Panel("DuchangUI"));
    }
}

TEST_F(DiceTest, TheRollingDieChangesFaceAndAFixedSeedGivesTheSameThrows) {
    // Plays a whole gamble of three throws from a given seed and returns the face each one stopped
    // on. Seed and run are both reset, so nothing from an earlier play can influence the next.
    auto play = [this](int32_t seed) {
        BattleFuncion::SetRandomSeed(seed);
        run = FakeRun{};
        // Exactly three throws at 30. A fourth could not be paid.
        run.gold = 90;
        run.Install();
        OpenDice();
        std::vector<std::string> faces;
        for (int t = 0; t < 3; ++t) {
            TapPanel("DuchangUI/info/b/btn");
            std::set<std::string> during;
            std::string last;
            // Samples the face before every frame. The loop also ends when the panel closes, as it
            // does after a losing third throw; last then keeps the final face that was seen.
            for (int f = 0; f < 52 && Panel("DuchangUI"); ++f) {
                last = Face();
                during.insert(last);
                Frames(1);
            }
            EXPECT_GE(during.size(), 3u);  // a new face every 0.06 s
            // If the panel is still there, the face is read once more, since the last frame of the
            // loop may have changed it.
            if (Panel("DuchangUI")) last = Face();
            faces.push_back(last);
            // Plays the part of the skill offer. Without it a winning throw would leave the gamble
            // suspended and the next tap would start nothing.
            if (Panel("DuchangUI") && run.seSkillByDuchang > 0) DuchangUI::Instance().ChoiceBack();
            Seconds(0.3);
        }
        // However the throws fall, one gamble hands back to the run once. The message gives the
        // seed and the wins for repeating a failure.
        EXPECT_EQ(run.choiceBacks, 1) << seed << " wins " << run.seSkillByDuchang;
        Frames(2);
        return faces;
    };
    auto first = play(777);
    auto again = play(777);
    EXPECT_EQ(first, again);
    for (const auto& f : first) EXPECT_TRUE(f >= "1" && f <= "6") << f;
}

}  // namespace
