// The attribute altar: bonuses before and from the tenth boss, selection and
// confirmation, the carried-over permutation, and the close 0.3 s later.
#include <algorithm>
#include <set>

#include "battle/panels/se_att_ui.h"
#include "core/battle_funcion.h"
#include "tests/battle/panel_env.h"

using namespace paneltest;

namespace {

class AltarTest : public PanelTest {
  protected:
    void OpenAltar() {
        SeAttUI::Instance().Open(nullptr);
        Seconds(1.2);
        ASSERT_TRUE(Panel("SeAttUI"));
    }
    // A set, so two openings with the same offers in another order compare equal.
    std::set<int> Shown() {
        const auto& p = SeAttUI::Instance().tempnum;
        return {p[0], p[1], p[2]};
    }
    // A seed whose first percentage roll is (or is not) at most 19.
    static int32_t SeedWithFirstRoll(bool low, int32_t from) {
        for (int32_t s = from;; ++s) {
            BattleFuncion::SetRandomSeed(s);
            if ((BattleFuncion::GetRandomPCT() <= 19) == low) return s;
        }
    }
};

struct BonusCase {
    int bossNum;
    // Indexed by attribute number, the same order as the names in the test and the slots of
    // eventAtt.
    std::array<int, 6> bonus;
};

class AltarBonusTest : public AltarTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(AltarBonusTest, EachOfferReadsItsBonusAndConfirmingAddsIt) {
    const BonusCase& c = GetParam();
    const char* names[] = {"生命", "攻击", "防御", "魔法", "幸运", "掉率"};
    run.bossNum = c.bossNum;
    // Every attribute comes up in some opening; check each offer of several.
    std::set<int> seen;
    // At least 6 openings, and more until each attribute has been offered; the limit of 60 keeps a
    // faulty shuffle from looping forever.
    for (int opening = 0; opening < 6 || seen.size() < 6; ++opening) {
        ASSERT_LT(opening, 60) << "some attribute never came up";
        OpenAltar();
        for (int i = 0; i < 3; ++i) {
            int k = SeAttUI::Instance().tempnum[i];
            seen.insert(k);
            EXPECT_EQ(Text("SeAttUI/info/Grid/" + std::to_string(i) + "/desc"),
                      std::string(names[k]) + "+" + std::to_string(c.bonus[k]));
        }
        // Cycles through the three positions, so the confirm is tried on each of them.
        int pick = opening % 3;
        int k = SeAttUI::Instance().tempnum[pick];
        auto before = run.eventAtt;
        TapPanel("SeAttUI/info/Grid/" + std::to_string(pick));
        TapPanel("SeAttUI/info/btn");
        // The whole array is compared, which also proves that the other five attributes did not
        // move.
        auto expected = before;
        expected[k] += c.bonus[k];
        EXPECT_EQ(run.eventAtt, expected);
        Seconds(0.4);
        EXPECT_EQ(run.choiceBacks, opening + 1);
        Seconds(0.4);  // faded out
        EXPECT_FALSE(Panel("SeAttUI"));
    }
}

// 9 and 10 sit on both sides of the step. From 10 bosses on, the first four bonuses double, as in
// 20 to 40 for attribute 0, while the last two stay at 1.
INSTANTIATE_TEST_SUITE_P(Bonuses, AltarBonusTest,
                         ::testing::Values(BonusCase{0, {20, 1, 1, 20, 1, 1}},
                                           BonusCase{9, {20, 1, 1, 20, 1, 1}},
                                           BonusCase{10, {40, 2, 2, 40, 1, 1}},
                                           BonusCase{25, {40, 2, 2, 40, 1, 1}}),
                         [](const auto& info) { return "Boss" + std::to_string(info.param.bossNum); });

TEST_F(AltarTest, SelectingMovesTheMarkerAndShowsTheConfirmButton) {
    OpenAltar();
    EXPECT_FALSE(Active("SeAttUI/info/btn"));
    EXPECT_FALSE(Active("SeAttUI/info/se"));
    EXPECT_EQ(h().Find(std::string(kNormalLayer) + "/SeAttUI/info/Grid/1")->transform()->localPosition,
              eng::Vector3(0, 0, 0));
    TapPanel("SeAttUI/info/Grid/2");
    EXPECT_EQ(SeAttUI::Instance().seIndex, 2);
    eng::Transform* marker = SeAttUI::Instance().seTrans.get();
    ASSERT_TRUE(marker);
    // There is one marker, and selecting moves it under the chosen offer, which is why it is then
    // found at Grid/2/se.
    EXPECT_EQ(marker->parent()->gameObject()->name(), "2");
    EXPECT_EQ(marker->localPosition, eng::Vector3(0, 0, 0));
    EXPECT_TRUE(marker->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Active("SeAttUI/info/Grid/2/se"));
    EXPECT_TRUE(Active("SeAttUI/info/btn"));
    EXPECT_EQ(run.eventAtt, (std::array<int, 6>{}));  // selecting alone gives nothing
}

TEST_F(AltarTest, ConfirmingHidesTheOthersAndASecondConfirmChangesNothing) {
    OpenAltar();
    TapPanel("SeAttUI/info/Grid/0");
    TapPanel("SeAttUI/info/btn");
    auto after = run.eventAtt;
    EXPECT_FALSE(Active("SeAttUI/info/btn"));
    EXPECT_TRUE(Active("SeAttUI/info/Grid/0"));
    EXPECT_FALSE(Active("SeAttUI/info/Grid/1"));
    EXPECT_FALSE(Active("SeAttUI/info/Grid/2"));
    // The button and the other offers are hidden by now, so the handlers are called directly.
    // Neither may add a second bonus or move the selection while the panel is closing.
    SeAttUI::Instance().BtnClick(nullptr);  // within the closing delay
    SeAttUI::Instance().ItemClick(h().Find(std::string(kNormalLayer) + "/SeAttUI/info/Grid/1"));
    EXPECT_EQ(run.eventAtt, after);
    EXPECT_EQ(SeAttUI::Instance().seIndex, 0);
    // 0.2 s is still inside the 0.3 s delay and 0.4 s is past it, so the run is told once and not
    // early.
    Seconds(0.2);
    EXPECT_EQ(run.choiceBacks, 0);
    Seconds(0.2);
    EXPECT_EQ(run.choiceBacks, 1);
    Seconds(0.4);  // faded out
    EXPECT_FALSE(Panel("SeAttUI"));
}

// A first roll of at most 19 shuffles only the first three entries of tempnum. The three offers
// stay the same as a set, and the sorted copy shows that no attribute was lost or doubled.
TEST_F(AltarTest, ALowFirstRollOnlyReordersTheOffersOfThePreviousOpening) {
    int32_t seed = 1;
    for (int round = 0; round < 8; ++round) {
        std::set<int> before = Shown();
        auto permutation = SeAttUI::Instance().tempnum;
        // Searching from the last seed plus one gives each round a different shuffle.
        seed = SeedWithFirstRoll(true, seed + 1);
        BattleFuncion::SetRandomSeed(seed);
        OpenAltar();
        EXPECT_EQ(Shown(), before) << "seed " << seed;
        auto sorted = SeAttUI::Instance().tempnum;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
        // The hidden half stays where it was.
        EXPECT_TRUE(
            std::equal(permutation.begin() + 3, permutation.end(), SeAttUI::Instance().tempnum.begin() + 3));
        TapPanel("SeAttUI/info/Grid/0");
        TapPanel("SeAttUI/info/btn");
        Seconds(0.8);
    }
}

TEST_F(AltarTest, AHighFirstRollBringsHiddenAttributesIn) {
    int32_t seed = 1;
    int changed = 0;
    for (int round = 0; round < 8; ++round) {
        std::set<int> before = Shown();
        seed = SeedWithFirstRoll(false, seed + 1);
        BattleFuncion::SetRandomSeed(seed);
        OpenAltar();
        if (Shown() != before) ++changed;
        TapPanel("SeAttUI/info/Grid/1");
        TapPanel("SeAttUI/info/btn");
        Seconds(0.8);
    }
    // A swap can also stay within one half or be undone by a later one, so 2 of the 8 rounds may
    // show the same offers.
    EXPECT_GE(changed, 6);  // six swaps across the halves nearly always move one in
}

}  // namespace
