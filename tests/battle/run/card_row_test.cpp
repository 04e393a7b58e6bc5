// Row cards: monster stats and gold, damage with shields and curses, healing
// caps, the death step and its kill buffs, item kinds, chat, and the slot's
// labels, bar and buff icons.
#include <gtest/gtest.h>

#include <limits>

#include "core/battle_funcion.h"
#include "core/game_event_mgr.h"
#include "core/global_variable.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "tests/battle/run/card_env.h"

namespace cardtest {
namespace {

// A separate numbering from the other test files. kShown also appears in the widget paths of the
// icon test, where the 7 is written out.
enum : int {
    kShield = 1,
    kReflect = 2,
    kCurse = 3,
    kGreed = 4,
    kKillHeal = 5,
    kKillMp = 6,
    kShown = 7,
    kThorny = 8,
    kLifeSteal = 9,
};

class RowCards : public CardTest {
  protected:
    void SetUp() override {
        CardTest::SetUp();
        LoadBuffs({
            {.id = kShield, .type = BuffType_dun_mianyidechp},
            {.id = kReflect, .type = BuffType_podunshanghai, .v1 = 50},
            {.id = kCurse, .type = BuffType_zuzou},
            {.id = kGreed, .type = BuffType_kill_hpOut_addgold, .v1 = 1},
            {.id = kKillHeal, .type = BuffType_kill_AddHP, .v1 = 10},
            {.id = kKillMp, .type = BuffType_kill_Addmp, .v1 = 5},
            {.id = kShown, .type = BuffType_Null, .bshow = 1, .priority = 1, .icon = "ico7"},
            {.id = kThorny, .type = BuffType_monster_attacked_addattackatt, .v1 = 2},
            {.id = kLifeSteal, .type = BuffType_xixue},
        });
        // Row 10 is the plain monster of most tests: 50 hit points, 5 attack, 2 defence. Row 11
        // has just 10 hit points, for kills and visible overkill, and row 12 serves as the boss
        // and the card with a start buff.
        LoadCards({
            {.id = 10, .att = {50, 5, 2}, .add = {10, 5, 0}},
            {.id = 11, .subtype = EMonsterType_gebulin, .att = {10, 3, 0}},
            {.id = 12, .att = {100, 10, 1}, .add = {10, 10, 10}, .buffs = {kShown}, .layers = {3}},
            {.id = 20, .type = ECardType_HP, .att = {30}},
            {.id = 21, .type = ECardType_Gold, .att = {5, 5}},
            {.id = 22, .type = ECardType_Jinkuang},
            {.id = 23, .type = ECardType_Npc},
            {.id = 24, .type = ECardType_Box},
        });
    }
    // The attacker comes before the damage kind here, the other way round from the hero tests'
    // helper. The text colour is a parameter because the curse depends on it.
    static void Hit(CardBase& c, int v, CardBase* by = nullptr, int dtype = 0,
                    HeadTextColorType col = HeadTextColorType::DecHp) {
        c.DecHP(DamageResult(EDamageType::Normal, v, by), "", col, dtype);
    }
};

TEST_F(RowCards, MonsterStatsGrowWithTheRunLevel) {
    stub.level = 5;  // monster level 4
    auto m = Card(10);
    EXPECT_EQ(m->Level, 4);
    EXPECT_EQ(m->baseMaxHP, 54);  // 50 + 4 * 10 * 0.1
    EXPECT_EQ(m->baseAttack, 7);  // 5 + 2.0
    EXPECT_EQ(m->HP, 54);
    EXPECT_EQ(m->MaxHp, 54);
    EXPECT_EQ(m->Defense, 2);
    // A new monster starts asleep; the first hit wakes it.
    EXPECT_FALSE(m->BMonsterAttack);
    EXPECT_TRUE(m->bFirstAttacked);
}

TEST_F(RowCards, HugeTableValuesClampInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    // The row is at the limit already, so growth from the huge run level would overflow a 32-bit
    // sum.
    LoadCards({{.id = 30, .att = {kMax, kMax, kMax}, .add = {kMax, kMax, 0}}});
    stub.level = 1000000;
    auto m = Card(30);
    EXPECT_EQ(m->MaxHp, kMax);
    EXPECT_EQ(m->Attack, kMax);
    EXPECT_GT(m->Defense, 0);
    // Type 0 is the maximum of hit points; adding to a full value has to stop at the limit.
    m->ChangeAtt(0, kMax);
    EXPECT_EQ(m->MaxHp, kMax);
    m->IncHP(kMax, "");
    EXPECT_EQ(m->HP, kMax);
    Hit(*m, kMax);
    EXPECT_EQ(m->HP, 0);
}

// The counts come in pairs on both sides of a step, such as 15 and 16 or 59 and 60, so a bound
// moved by one shows up.
TEST_F(RowCards, BossMultipliersFollowTheBossCount) {
    struct Case {
        int bossNum;
        float hp, atk;
    } cases[] = {{0, 2.5f, 1.6f},  {15, 2.5f, 1.6f}, {16, 3.5f, 2.0f}, {20, 3.5f, 2.0f}, {21, 4.0f, 2.8f},
                 {39, 4.5f, 3.8f}, {40, 5.0f, 4.0f}, {59, 6.0f, 4.8f}, {60, 8.0f, 6.0f}};
    for (const auto& c : cases) {
        BossMultiplier m = CardBossMultiplier(c.bossNum);
        EXPECT_FLOAT_EQ(m.hp, c.hp) << c.bossNum;
        EXPECT_FLOAT_EQ(m.attack, c.atk) << c.bossNum;
    }
    stub.bossIds = {12};
    stub.level = 11;  // level 10: growth 10 each
    stub.bossNum = 0;
    auto boss = Card(12);
    EXPECT_TRUE(boss->bBoss);
    // The multiplier is applied after the growth, to the sum of base and growth. Defence gets the
    // growth without a multiplier: 1 + 10 = 11.
    EXPECT_EQ(boss->baseMaxHP, 275);  // 2.5 * (10 + 100)
    EXPECT_EQ(boss->baseAttack, 32);  // 1.6 * (10 + 10)
    EXPECT_EQ(boss->baseDefence, 11) << "a boss's defence follows the plain formula";
}

TEST_F(RowCards, GoldIsRedrawnFromFortySixAndGoblinsPayTwice) {
    for (int seed = 1; seed < 40; ++seed) {
        // The same seed is set before each of the three calls, so they draw the same numbers and
        // the results can be compared as exact multiples. The goblin rule wins over the boss rule
        // when both flags are set.
        BattleFuncion::SetRandomSeed(seed);
        int g = CardMonsterGold(100, false, false);  // 55..57: always redrawn
        EXPECT_GE(g, 35);
        EXPECT_LE(g, 50);
        BattleFuncion::SetRandomSeed(seed);
        EXPECT_EQ(CardMonsterGold(100, true, true), 2 * g) << "a goblin boss pays twice, not three times";
        BattleFuncion::SetRandomSeed(seed);
        EXPECT_EQ(CardMonsterGold(100, false, true), 3 * g);
    }
    for (int seed = 1; seed < 20; ++seed) {
        BattleFuncion::SetRandomSeed(seed);
        // Both ranges fit half the first argument plus 5 to 7: 55 to 57 for 100, and 7 to 9 for 4.
        // The small one stays under 46, so no second draw happens.
        int g = CardMonsterGold(4, false, false);
        EXPECT_GE(g, 7);
        EXPECT_LE(g, 9);
    }
}

TEST_F(RowCards, ACurseRaisesDamageByThirtyPercentAtLeastOne) {
    // 30 percent of 1 is less than a point, so the minimum of 1 applies. The last two rows show
    // what escapes the curse: debuff-coloured damage and damage kind 1.
    struct Case {
        int hit, expect;
        HeadTextColorType col;
        int dtype;
    } cases[] = {{1, 2, HeadTextColorType::DecHp, 0},
                 {10, 13, HeadTextColorType::DecHp, 0},
                 {10, 10, HeadTextColorType::DeBuff, 0},
                 {10, 10, HeadTextColorType::DecHp, 1}};
    for (const auto& c : cases) {
        auto m = Card(10);
        m->buffManager->AddBuff(kCurse, 1);
        stub.texts.clear();
        Hit(*m, c.hit, nullptr, c.dtype, c.col);
        EXPECT_EQ(50 - m->HP, c.expect) << c.hit;
        ASSERT_FALSE(stub.texts.empty());
        // The text must show the raised damage, not the number passed in.
        EXPECT_EQ(stub.texts.back().text, "-" + std::to_string(c.expect));
    }
}

// The shield cancels the damage but not the reflection, which is worked out from the full 9 of the
// incoming hit: 4.5, rounded to 5.
TEST_F(RowCards, AShieldTakesOneHitAndAReflectHurtsTheAttacker) {
    auto m = Card(10, 0);
    auto attacker = Card(11, 1);
    m->buffManager->AddBuff(kShield, 1);
    m->buffManager->AddBuff(kReflect, 1);
    Hit(*m, 9, attacker.get());
    EXPECT_EQ(m->HP, 50);
    EXPECT_FALSE(m->buffManager->BHaveBuffByID(kShield));
    bool immune = false;
    // The hit may write several texts, so the whole list is searched and not just its last entry.
    for (const auto& t : stub.texts)
        if (t.text == "免疫" && t.type == HeadTextColorType::Mianyi && t.index == 0) immune = true;
    EXPECT_TRUE(immune);
    EXPECT_EQ(attacker->HP, 10 - 5) << "50 % of 9, rounded";
    Hit(*m, 9, attacker.get());
    EXPECT_EQ(m->HP, 41);
    Hit(*m, 0);
    EXPECT_EQ(m->HP, 41) << "damage below 1 does nothing";
}

// One hit sets off buffs on both sides: the target grows angrier by v1 = 2 attack, and the
// attacker heals for 7 / 2 = 3, rounded down.
TEST_F(RowCards, HitsWakeMonstersAndFeedAttackersBuffs) {
    auto m = Card(10, 0);
    auto attacker = Card(11, 1);
    m->buffManager->AddBuff(kThorny, 1);
    attacker->HP = 4;
    attacker->buffManager->AddBuff(kLifeSteal, 1);
    Hit(*m, 7, attacker.get());
    EXPECT_TRUE(m->BMonsterAttack);
    EXPECT_EQ(m->Attack, 5 + 2) << "type 106 adds value1 + value2 x level";
    EXPECT_EQ(attacker->HP, 4 + 3);
    EXPECT_FALSE(attacker->buffManager->BHaveBuffByID(kLifeSteal)) << "one layer spent";
}

TEST_F(RowCards, OverkillPaysGoldWithTheHeroBuff) {
    auto hero = MakeHero();
    hero->buffManager->AddBuff(kGreed, 1);
    auto m = Card(11);
    // The card has 10 hit points, so 25 - 10 = 15 are left over, and v1 = 1 pays one gold for
    // each.
    Hit(*m, 25);
    EXPECT_EQ(stub.goldGained, 15);
    EXPECT_EQ(stub.texts.back().text, "+15");
    EXPECT_EQ(stub.texts.back().type, HeadTextColorType::Gold);
}

TEST_F(RowCards, DeathRunsOnceFiresTheEventAndPaysKillBuffs) {
    auto hero = MakeHero();
    hero->buffManager->AddBuff(kKillHeal, 1);
    hero->buffManager->AddBuff(kKillMp, 1);
    hero->HP = 50;
    hero->MP = 10;
    int deaths = 0;
    GameEventMgr::Instance().RegisterEvent(GlobalVariable::Event_Card_die,
                                           HandlerEvent([&deaths](const EventArg&) { ++deaths; }));
    auto m = Card(11);
    Hit(*m, 10);
    EXPECT_TRUE(m->BDie());
    EXPECT_TRUE(m->bdie);
    EXPECT_EQ(deaths, 1);
    // The two kill buffs read v1 differently: for health it is a percentage of the maximum, for
    // magic a plain amount, 10 + 5 = 15.
    EXPECT_EQ(hero->HP, 60) << "10 % of 100";
    EXPECT_EQ(hero->MP, 15);
    // Neither more damage nor a direct GotoDie may run the death step again; otherwise the event
    // and the kill rewards would come twice.
    Hit(*m, 10);
    m->GotoDie();
    EXPECT_EQ(deaths, 1) << "the death step runs once";
}

// A heal within the maximum leaves it alone. 45 + 30 = 75 passes 50 and lifts the maximum to 75;
// the next 100 stops at 2 x 50 = 100, counted from the base and not from the lifted value.
TEST_F(RowCards, HealingRaisesTheMaximumUpToTwiceTheBase) {
    auto m = Card(10);
    m->HP = 40;
    m->IncHP(5, "");
    EXPECT_EQ(m->HP, 45);
    EXPECT_EQ(m->MaxHp, 50);
    m->IncHP(30, "");
    EXPECT_EQ(m->HP, 75);
    EXPECT_EQ(m->MaxHp, 75);
    m->IncHP(100, "");
    EXPECT_EQ(m->MaxHp, 100);
    EXPECT_EQ(m->HP, 100);
}

TEST_F(RowCards, AttackNeverDropsBelowOne) {
    auto m = Card(10);
    m->ChangeAtt(1, -20);
    EXPECT_EQ(m->Attack, 1);
    // The floor of 1 is applied to the result, not to the stored change: 5 - 20 + 20 = 5. Adding
    // 20 to the shown 1 would have given 21.
    m->ChangeAtt(1, 20);
    EXPECT_EQ(m->Attack, 5);
}

TEST_F(RowCards, ItemCardsTakeTheirAmountsByKind) {
    auto potion = Card(20);
    EXPECT_EQ(potion->Type, ECardType_HP);
    EXPECT_EQ(potion->Value, 30);
    stub.bossNum = 2;
    // Both numbers in the row are 5, so the base is fixed; with a boss count of 2 the card adds 6.
    EXPECT_EQ(Card(21)->Value, 5 + 6);
    EXPECT_EQ(Card(24)->LootID, 11);
    auto mine = Card(22);
    EXPECT_EQ(mine->HP, 4);
    // A mine card loses one of its 4 hit points per click, so the fourth click finishes it.
    for (int i = 0; i < 4; ++i) mine->JinkuangClick();
    EXPECT_TRUE(mine->BDie());
}

TEST_F(RowCards, TheNpcSaysFourLinesThenIsDone) {
    BuildScreen();
    auto npc = Card(23);
    // This call shows the first of the four lines. Three NpcChat calls bring the others and return
    // true; the next has nothing left to say and returns false.
    npc->InitChatShow();
    EXPECT_TRUE(npc->bshowChat);
    EXPECT_EQ(LabelText("info/card/0/info/chat/Label"), "欢迎来到[Oruvane]");
    EXPECT_TRUE(npc->NpcChat());
    EXPECT_TRUE(npc->NpcChat());
    EXPECT_TRUE(npc->NpcChat());
    EXPECT_EQ(LabelText("info/card/0/info/chat/Label"), "祝君游戏愉快\n感谢试玩");
    EXPECT_FALSE(npc->NpcChat());
}

TEST_F(RowCards, TheSlotShowsHitPointsAttackAndDefence) {
    BuildScreen();
    auto m = Card(10, 1);
    auto* bar = Find("info/card/1/info/m/hp")->GetComponent<eng::ui::UISlider>();
    EXPECT_EQ(LabelText("info/card/1/info/m/hp/Label"), "50");
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    Hit(*m, 20);
    EXPECT_EQ(LabelText("info/card/1/info/m/hp/Label"), "30");
    // The bar holds the share of the maximum: 30 / 50 = 0.6.
    EXPECT_FLOAT_EQ(bar->value(), 0.6f);
    EXPECT_TRUE(Find("info/card/1/info/m/state")->activeSelf()) << "awake marker";
    m->ChangeAtt(1, 2);
    m->ChangeAtt(2, -1);
    auto* atk = Find("info/card/1/info/m/atk/Label")->GetComponent<eng::ui::UILabel>();
    auto* def = Find("info/card/1/info/m/def/Label")->GetComponent<eng::ui::UILabel>();
    EXPECT_EQ(atk->text(), "7");
    EXPECT_EQ(def->text(), "1");
    // A value above its base is drawn green and one below it red: attack went from 5 to 7, defence
    // from 2 to 1.
    EXPECT_FLOAT_EQ(atk->color.g, 1.0f);
    EXPECT_FLOAT_EQ(atk->color.r, 0.0f);
    EXPECT_FLOAT_EQ(def->color.r, 1.0f);
    EXPECT_FLOAT_EQ(def->color.g, 0.0f);
    Hit(*m, 100);
    // The label stops at 0 although the hit went 70 below, and the awake marker goes out with the
    // card.
    EXPECT_EQ(LabelText("info/card/1/info/m/hp/Label"), "0");
    EXPECT_FALSE(Find("info/card/1/info/m/state")->activeSelf());
}

TEST_F(RowCards, BuffIconsFollowTheBuffsAndShowLayers) {
    BuildScreen();
    auto m = Card(12, 0);  // starts with 3 layers of the shown buff
    // The icon object is named after the buff's id, and the first number in the path is the card's
    // place in the row.
    auto* icon = Find("info/card/0/info/m/bs/buff/" + std::to_string(kShown));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LabelText("info/card/0/info/m/bs/buff/7/layer"), "3");
    auto* sprite = Find("info/card/0/info/m/bs/buff/7/m")->GetComponent<eng::ui::UISprite>();
    EXPECT_EQ(sprite->spriteName(), "ico7");
    // Changing the layers on the buff itself is enough for the label to follow: 3 - 2 = 1, and a
    // single layer shows no count.
    m->buffManager->GetABuffByID(kShown)->LayerDec(2);
    EXPECT_EQ(LabelText("info/card/0/info/m/bs/buff/7/layer"), "") << "fewer than 2 layers: no count";
    m->buffManager->RemoveBuff(kShown);
    // The icon is looked up by its path again, because the pointer from before the removal must no
    // longer be used.
    EXPECT_EQ(Find("info/card/0/info/m/bs/buff/7"), nullptr);
}

}  // namespace
}  // namespace cardtest
