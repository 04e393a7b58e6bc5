// What a tap does by the tapped card's kind: the panel it opens, the wait it
// leaves, and whether the card is used up and replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/tap_effects.h"
#include "tests/battle/screen_env.h"
#include "ui/panel_manager.h"

using namespace screentest;

namespace {

// Card ids of the content tables, by kind.
constexpr int kMonster = 101, kHpPotion = 8, kMpPotion = 10, kBox = 12, kShop = 13, kGold = 5,
              kAttrAltar = 16, kAltar = 17, kMine = 18, kDice = 19, kBossReward = 20, kPoison = 15,
              kPortal = 4, kBreak = 3, kBottom = 1;

const char* const kChoicePanels[] = {"SeSkillUI", "ShopUI",  "SeAttUI",  "RanSJUI",
                                     "DuchangUI", "BossRUI", "TpSkillUI"};

class TapTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        OpenBattle();
    }
    // A fresh row: a monster left and right, `id` in the middle, taps allowed.
    std::shared_ptr<CardBase> Deal(int id) {
        auto& b = Battlelogic::Instance();
        for (const char* p : kChoicePanels) PanelManager::Instance().ClosePanel(p);
        h().Seconds(0.5);  // fading panels go after their fade
        b.PlaceCard(0, kMonster);
        b.PlaceCard(1, id);
        b.PlaceCard(2, kMonster);
        b.LastChoiceCard.reset();
        b.ChangeState(EBattleState_Normal, 0);
        return b.CardList[1];
    }
    std::vector<std::string> OpenChoicePanels() const {
        std::vector<std::string> out;
        for (const char* p : kChoicePanels)
            if (Active(p)) out.push_back(p);
        return out;
    }
};

}  // namespace

TEST_F(TapTest, EachKindOpensItsPanelOrIsUsedUp) {
    struct Case {
        int id;
        const char* panel;  // "" for none
        EBattleState after;
        bool usedUp;
    } cases[] = {
        {kHpPotion, "", EBattleState_Wait, true},
        {kMpPotion, "", EBattleState_Wait, true},
        {kGold, "", EBattleState_Wait, true},
        {kPoison, "", EBattleState_Wait, true},
        {kBox, "SeSkillUI", EBattleState_Wait, false},
        {kShop, "ShopUI", EBattleState_Wait, false},
        {kAttrAltar, "SeAttUI", EBattleState_Wait, false},
        {kAltar, "RanSJUI", EBattleState_Wait, false},
        {kDice, "DuchangUI", EBattleState_Normal, false},
        {kBossReward, "BossRUI", EBattleState_Wait, false},
    };
    auto& b = Battlelogic::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE("card " + std::to_string(c.id));
        auto card = Deal(c.id);
        b.CardClickEff(1);
        EXPECT_EQ(b.LastChoiceCard, card);
        EXPECT_EQ(b.battleState, c.after);
        h().Frames(3);
        const auto open = OpenChoicePanels();
        if (*c.panel)
            EXPECT_EQ(open, std::vector<std::string>{c.panel});
        else
            EXPECT_TRUE(open.empty());
        h().Seconds(1.0);
        EXPECT_EQ(b.CardList[1] != card, c.usedUp) << "replacement";
    }
}

TEST_F(TapTest, PotionsAndGoldPayTheirValue) {
    auto& b = Battlelogic::Instance();
    auto& hero = *b.Hero;

    auto hp = Deal(kHpPotion);
    hero.HP = 1;
    const int hpValue = hp->Value;
    b.CardClickEff(1);
    EXPECT_EQ(hero.HP, std::min(1 + hpValue, hero.MaxHp));
    EXPECT_LE(hp->HP, 0);

    h().Seconds(1.0);
    auto mp = Deal(kMpPotion);
    hero.MP = 0;
    const int mpValue = mp->Value;
    b.CardClickEff(1);
    EXPECT_EQ(hero.MP, std::min(mpValue, hero.MaxMp));

    h().Seconds(1.0);
    auto gold = Deal(kGold);
    const int before = b.GetGold();
    b.CardClickEff(1);
    EXPECT_EQ(b.GetGold(), before + gold->Value);
    EXPECT_GT(gold->Value, 0);
}

TEST_F(TapTest, PoisonBottleGivesEveryMonsterItsLayers) {
    auto& b = Battlelogic::Instance();
    auto bottle = Deal(kPoison);
    b.CardClickEff(1);
    for (int i : {0, 2}) {
        auto& m = *b.CardList[static_cast<size_t>(i)];
        ASSERT_TRUE(m.buffManager);
        auto poison = m.buffManager->GetABuffByID(101);
        ASSERT_TRUE(poison) << i;
        EXPECT_EQ(poison->Layer, bottle->Value) << i;
        // The bottle gives it, not the hero: no adder.
        EXPECT_EQ(poison->addunitId, nullptr) << i;
    }
}

TEST_F(TapTest, AGoldMinePaysEveryTapAndLeavesAfterItsLast) {
    auto& b = Battlelogic::Instance();
    auto mine = Deal(kMine);
    mine->HP = 4;
    int gold = b.GetGold();
    for (int tap = 1; tap <= 4; ++tap) {
        SCOPED_TRACE("tap " + std::to_string(tap));
        b.ChangeState(EBattleState_Normal, 0);
        b.CardClickEff(1);
        EXPECT_GT(b.GetGold(), gold);
        gold = b.GetGold();
        EXPECT_EQ(mine->HP, 4 - tap);
        EXPECT_EQ(b.battleState, tap < 4 ? EBattleState_Normal : EBattleState_Wait);
        h().Seconds(1.0);
        EXPECT_EQ(b.CardList[1] == mine, tap < 4);
    }
}

TEST_F(TapTest, BottomCardsEndTheRunOnlyWhenTheWholeRowIsBottom) {
    auto& b = Battlelogic::Instance();
    Deal(kBottom);
    b.CardClickEff(1);
    h().Frames(3);
    EXPECT_EQ(b.battleState, EBattleState_Normal);
    EXPECT_FALSE(Active("BattleEndUI"));

    b.PlaceCard(0, kBottom);
    b.PlaceCard(2, kBottom);
    b.CardClickEff(1);
    EXPECT_EQ(b.battleState, EBattleState_End);
    h().Frames(3);
    EXPECT_TRUE(Active("BattleEndUI"));
    const auto toasts = Toasts();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "到达底层"), toasts.end());
}

TEST_F(TapTest, APortalReplacesTheWholeRowWithItsCave) {
    auto& b = Battlelogic::Instance();
    auto portal = Deal(kPortal);
    const auto before = b.CardList;
    b.CardClickEff(1);
    EXPECT_EQ(b.battleState, EBattleState_Wait);
    const int cave = b.chuansongUnitID;
    EXPECT_TRUE(cave == 48 || cave == 49 || cave == 18) << cave;
    h().Seconds(1.2);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(b.CardList[i], before[i]) << i;
        ASSERT_TRUE(b.CardList[i]);
        EXPECT_EQ(b.CardList[i]->ID, cave) << i;
    }
}

TEST(TapRules, PortalRollChoosesTheCave) {
    struct Case {
        int roll, card, count;
        const char* toast;
    } cases[] = {{0, 49, 9, "进入蝙蝠洞窟"},  {32, 49, 9, "进入蝙蝠洞窟"}, {33, 48, 9, "进入毒蛇洞窟"},
                 {65, 48, 9, "进入毒蛇洞窟"}, {66, 18, 5, "进入黄金矿洞"}, {100, 18, 5, "进入黄金矿洞"}};
    for (const auto& c : cases) {
        const auto cave = battletap::PortalRoll(c.roll);
        EXPECT_EQ(cave.cardId, c.card) << c.roll;
        EXPECT_EQ(cave.count, c.count) << c.roll;
        EXPECT_EQ(cave.toast, c.toast) << c.roll;
    }
}
