// The hero card: set-up from its row and training, attributes, the damage
// chain (shell, life steal, curse, magic shield, shield-gain buffs), healing
// and magic overflow, revive, bars and labels, the low hit-point warning and
// the skill slot limits.
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "save/game_data.h"
#include "save/hero_data.h"
#include "tests/battle/run/card_env.h"

namespace cardtest {
namespace {

// These ids hold for this file's buff table alone. Rows refer to each other by them, as kHudun
// does through .v3 = kAttr, so renumbering is harmless but dropping the row of a referenced id is
// not.
enum : int {
    kShell = 1,
    kMagicShield = 2,
    kCurse = 3,
    kHudun = 4,
    kHitMp = 5,
    kNoHeal = 6,
    kRevive = 7,
    kEndless = 8,
    kHealUp = 9,
    kHpToMp = 10,
    kMpToHp = 11,
    kAttr = 12,
    kSteal = 13,
    kStart = 14,
};

// Tests that load no hero row of their own count on the hero MakeHero() gives by default: 100 hit
// points, 10 attack and 50 magic at most. The worked numbers below change if those defaults do.
class Hero : public CardTest {
  protected:
    void SetUp() override {
        CardTest::SetUp();
        // What v1 means depends on the type: damage covered by one magic point for kMagicShield,
        // percent of maximum magic for kHitMp, percent added to healing for kHealUp. In the
        // Attribute rows attrIds picks the attribute and attrs gives the amount per layer.
        LoadBuffs({
            {.id = kShell, .type = BuffType_liziwaike},
            {.id = kMagicShield, .type = BuffType_dechp_usemp, .v1 = 2},
            {.id = kCurse, .type = BuffType_zuzou},
            {.id = kHudun, .type = BuffType_dechp_addhudun, .v1 = 1, .v3 = kAttr},
            {.id = kHitMp, .type = BuffType_dechp_addmp, .v1 = 10},
            {.id = kNoHeal, .type = BuffType_jinzhi_huifu},
            {.id = kRevive, .type = BuffType_fuhuo, .v1 = 50},
            {.id = kEndless, .type = BuffType_wuxianfuhuo},
            {.id = kHealUp, .type = BuffType_addhp_addpct, .v1 = 50},
            {.id = kHpToMp, .type = BuffType_addhp_out_addmp},
            {.id = kMpToHp, .type = BuffType_addmp_out_addhp},
            {.id = kAttr, .type = BuffType_Attribute, .attrIds = {2}, .attrs = {1}},
            {.id = kSteal, .type = BuffType_xixue},
            {.id = kStart, .type = BuffType_Attribute, .attrIds = {1}, .attrs = {2}},
        });
        LoadCards({{.id = 10, .att = {50, 5, 2}}});
        // Skills 1 to 9 are bare ids, because the slot test just needs one skill more than the
        // eight usable slots. Skill 10 is the passive one: v2 = 1 picks attack, v1 = 10 is the
        // base and add = 5 the growth per level.
        LoadSkills({{.id = 1},
                    {.id = 2},
                    {.id = 3},
                    {.id = 4},
                    {.id = 5},
                    {.id = 6},
                    {.id = 7},
                    {.id = 8},
                    {.id = 9},
                    {.id = 10, .cast = 2, .maxlevel = 3, .type = {3}, .v1 = {10}, .v2 = {1}, .add = {5}}});
    }
    // Sends damage through the same DecHP entry for each test, so the whole chain of buffs runs.
    // The attacker is passed as a raw pointer; the calling test must keep its shared_ptr alive.
    static void Hit(CHero& h, int v, int dtype = 0, CardBase* by = nullptr) {
        h.DecHP(DamageResult(EDamageType::Normal, v, by), "", HeadTextColorType::DecHp, dtype);
    }
    BuffManager& BM(const std::shared_ptr<CHero>& h) { return *h->buffManager; }
};

// Training counts in steps that differ by attribute: two steps of hit points give 100 + 2 x 10 =
// 120 and three of magic 50 + 3 x 10 = 80, while one step of attack or defence adds 1. The start
// buff then adds 2 more attack.
TEST_F(Hero, SetUpTakesTheRowTrainingStartBuffsAndSkills) {
    LoadHeroes({{.id = 1, .att = {100, 10, 2, 50, 3, 4}, .buffs = {kStart, 0}, .skills = {1, 0, 2}}});
    GameData::Instance().AddHero(1);
    GameData::Instance().GetHeroData(1)->TrainData = {2, 1, 1, 3, 0, 0};
    auto h = MakeHero();
    EXPECT_EQ(h->MaxHp, 120);
    EXPECT_EQ(h->Attack, 10 + 1 + 2);
    EXPECT_EQ(h->Defense, 3);
    EXPECT_EQ(h->MaxMp, 80);
    EXPECT_EQ(h->XingYun, 3);
    EXPECT_EQ(h->Diaolv, 4);
    // Current values start at the trained maxima, not at the 100 and 50 of the row.
    EXPECT_EQ(h->HP, 120);
    EXPECT_EQ(h->MP, 80);
    ASSERT_EQ(h->SkillList.size(), 14u);
    EXPECT_EQ(h->SkillNum, 8);
    // The zero between skills 1 and 2 in the row takes no slot, so skill 2 lands directly behind
    // skill 1.
    EXPECT_EQ(h->SkillList[0].ID, 1);
    EXPECT_EQ(h->SkillList[1].ID, 2);
    EXPECT_TRUE(h->BHero);
}

// One layer absorbs one point. A hit of 3 leaves 5 - 3 = 2 layers and full health; a hit of 8 uses
// up all 5 layers, removes the buff and lets 8 - 5 = 3 points through.
TEST_F(Hero, ShellLayersAbsorbDamage) {
    auto h = MakeHero();
    BM(h).AddBuff(kShell, 5);
    Hit(*h, 3);
    EXPECT_EQ(h->HP, 100);
    EXPECT_EQ(BM(h).GetABuffByID(kShell)->Layer, 2);
    BuildScreen();
    auto h2 = MakeHero();
    h2->buffManager->AddBuff(kShell, 5);
    Hit(*h2, 8);
    EXPECT_EQ(h2->HP, 97);
    EXPECT_FALSE(h2->buffManager->BHaveBuffByID(kShell));
}

// With v1 = 2 a magic point pays for two points of damage. When magic suffices, 10 damage costs 5
// magic and no health; when it runs short, the uncovered rest goes to hit points.
TEST_F(Hero, MagicShieldPaysInMagicFirst) {
    auto h = MakeHero();
    BM(h).AddBuff(kMagicShield, 1);
    h->MP = 3;
    Hit(*h, 10);  // e = 5 > 3: all 3 magic go, 10 - 6 = 4 hit points
    EXPECT_EQ(h->MP, 0);
    EXPECT_EQ(h->HP, 96);
    h->MP = 20;
    Hit(*h, 10);
    EXPECT_EQ(h->MP, 15);
    EXPECT_EQ(h->HP, 96);
}

// The curse adds 30 percent but at least 1, so 1 becomes 2 and 10 becomes 13. Damage kind 1 is
// raised as well, unlike on a row card, where that kind escapes the curse.
TEST_F(Hero, ACursedHeroLosesMoreWhateverTheDamageKind) {
    auto h = MakeHero();
    BM(h).AddBuff(kCurse, 1);
    Hit(*h, 1, 1);
    EXPECT_EQ(h->HP, 98);
    Hit(*h, 10, 0);
    EXPECT_EQ(h->HP, 85);
}

// What decides is the result before it is clamped: 20 - 20 = 0 still pays out, while 20 - 21 = -1
// gives nothing although the hero shows 0 in both cases.
TEST_F(Hero, ShieldGainBuffsRunAtZeroButNotBelow) {
    struct Case {
        int start, hit, hp;
        bool gains;
    } cases[] = {{20, 20, 0, true}, {20, 21, 0, false}, {100, 20, 80, true}};
    for (const auto& c : cases) {
        auto h = MakeHero();
        h->HP = c.start;
        BM(h).AddBuff(kHudun, 1);
        BM(h).AddBuff(kHitMp, 1);
        // Magic is emptied so that the 5 gained (10 percent of 50) isn't hidden by the cap.
        h->MP = 0;
        Hit(*h, c.hit);
        EXPECT_EQ(h->HP, c.hp) << c.hit;
        EXPECT_EQ(BM(h).BHaveBuffByID(kAttr), c.gains) << "every 20 damage gives buff value3";
        EXPECT_EQ(h->MP, c.gains ? 5 : 0) << "10 % of max magic";
    }
}

// The attacker gains half the damage rounded down, 9 / 2 = 4, and pays one layer for the hit. It
// starts at 20 of 50 so that its own maximum can't cut the heal.
TEST_F(Hero, LifeStealOnTheAttackerHealsItByHalf) {
    auto h = MakeHero();
    auto m = Card(10);
    m->HP = 20;
    m->buffManager->AddBuff(kSteal, 2);
    Hit(*h, 9, 0, m.get());
    EXPECT_EQ(m->HP, 24);
    EXPECT_EQ(m->buffManager->GetABuffByID(kSteal)->Layer, 1);
}

TEST_F(Hero, HealingRulesAndTheNoHealingBuff) {
    auto h = MakeHero();
    h->HP = 50;
    h->MP = 10;
    // The bonus is applied before the cap: 10 becomes 15 here. Below, 40 becomes 60, and 65 + 60
    // leaves 25 over the maximum of 100, which is the amount turned into magic.
    BM(h).AddBuff(kHealUp, 1);
    h->IncHP(10, "");
    EXPECT_EQ(h->HP, 65);
    BM(h).AddBuff(kHpToMp, 1);
    h->IncHP(40, "");
    EXPECT_EQ(h->HP, 100);
    EXPECT_EQ(h->MP, 10 + 25) << "healing beyond the maximum becomes magic";
    BM(h).AddBuff(kMpToHp, 1);
    // Health is lowered to leave room for the spill. Magic goes 35 + 20 = 55, 5 over its maximum;
    // with the bonus that is 7.5, which lands as 8. The result, 98, stays under 100, so nothing
    // flows back into magic.
    h->HP = 90;
    h->IncMP(20);
    EXPECT_EQ(h->MP, 50);
    EXPECT_EQ(h->HP, 98) << "magic beyond the maximum heals 5, raised by half again";

    auto blocked = MakeHero();
    blocked->HP = 40;
    blocked->MP = 5;
    blocked->buffManager->AddBuff(kNoHeal, 1);
    blocked->IncHP(30, "");
    blocked->IncMP(30);
    EXPECT_EQ(blocked->HP, 40);
    EXPECT_EQ(blocked->MP, 5);
}

// GotoDie returns true when the death stands and false when a buff brought the hero back, so
// callers must look at the result before ending the run.
TEST_F(Hero, ReviveBuffsAndTheEndlessReviveRule) {
    auto h = MakeHero();
    BM(h).AddBuff(kRevive, 1);
    EXPECT_FALSE(h->GotoDie());
    EXPECT_EQ(h->HP, 50);
    EXPECT_FALSE(BM(h).BHaveBuffByID(kRevive));
    EXPECT_TRUE(h->GotoDie()) << "the one revive is spent";

    // The endless revive halves the maximum each time it works. From 150 the hero returns with 75;
    // that is under the limit of 100, so the next death is final even though the buff was never
    // taken away.
    LoadHeroes({{.id = 1, .att = {150, 10, 2, 50, 0, 0}}});
    auto e = MakeHero();
    e->buffManager->AddBuff(kEndless, 1);
    EXPECT_FALSE(e->GotoDie());
    EXPECT_EQ(e->MaxHp, 75);
    EXPECT_EQ(e->HP, 75);
    EXPECT_TRUE(e->GotoDie()) << "below 100 the fall is final";
    EXPECT_EQ(e->HP, 0);

    // The ban on healing would stop a revive that went through normal healing, so this pair of
    // buffs checks that the hero still comes back with something.
    auto n = MakeHero();
    n->buffManager->AddBuff(kRevive, 1);
    n->buffManager->AddBuff(kNoHeal, 1);
    EXPECT_FALSE(n->GotoDie());
    EXPECT_GT(n->HP, 0) << "a revived hero never stays at 0";
}

// The bar is 1.5 wide per point of the maximum, up to 450, which is reached at 300 hit points; 900
// gives no more.
TEST_F(Hero, BarsGrowWithTheMaximaAndShowTheShortFill) {
    BuildScreen();
    struct Case {
        int maxHp, width;
    } widths[] = {{100, 150}, {250, 375}, {300, 450}, {900, 450}};
    for (const auto& c : widths) {
        LoadHeroes({{.id = 1, .att = {c.maxHp, 10, 2, 50, 0, 0}}});
        auto h = MakeHero();
        EXPECT_EQ(h->hpminiWidth, c.width) << c.maxHp;
    }
    LoadHeroes({{.id = 1, .att = {100, 10, 2, 50, 0, 0}}});
    auto h = MakeHero();
    auto* fill = Find("info/hero/info/hp/Foreground");
    auto* shortFill = Find("info/hero/info/hp/s");
    struct Fill {
        // The cases sit around the switch between the two sprites: 12 points make 18 and keep the
        // normal fill, 11 make 16.5, cut to 16, and show the short one. At 0 both are hidden, yet
        // the width is still set.
        int hp;
        bool normal, shortShown;
        int width;
    } fills[] = {{12, true, false, 18}, {11, false, true, 16}, {0, false, false, 0}, {100, true, false, 150}};
    for (const auto& f : fills) {
        h->HP = f.hp;
        h->UpdateHPbar();
        EXPECT_EQ(fill->activeSelf(), f.normal) << f.hp;
        EXPECT_EQ(shortFill->activeSelf(), f.shortShown) << f.hp;
        EXPECT_EQ(fill->GetComponent<eng::ui::UISprite>()->width(), f.width) << f.hp;
        EXPECT_EQ(LabelText("info/hero/info/hp/Label"), std::to_string(f.hp) + "/100");
    }
    h->MP = 20;
    h->UpdateMpBar();
    EXPECT_EQ(LabelText("info/hero/info/mp/Label"), "20/50");
    EXPECT_EQ(Find("info/hero/info/mp/Foreground")->GetComponent<eng::ui::UISprite>()->width(), 30);
}

TEST_F(Hero, LabelsShowAttributesAndTheHeroName) {
    BuildScreen();
    LoadHeroes({{.id = 1, .att = {100, 10, 2, 50, 3, 4}}});
    auto h = MakeHero();
    EXPECT_EQ(LabelText("info/hero/info/head/Label"), "hero1");
    EXPECT_EQ(LabelText("info/hero/info/att/1/Label"), "10");
    EXPECT_EQ(LabelText("info/hero/info/att/2/Label"), "2");
    EXPECT_EQ(LabelText("info/hero/info/att/3/Label"), "3");
    EXPECT_EQ(LabelText("info/hero/info/att/4/Label"), "4");
    // The event bonus is added to attack and also kept on its own in EventAtt, and the label
    // follows without a separate refresh call.
    h->AddEventAtt(1, 5);
    EXPECT_EQ(LabelText("info/hero/info/att/1/Label"), "15");
    EXPECT_EQ(h->EventAtt[1], 5);
    Hit(*h, 30);
    EXPECT_EQ(LabelText("info/hero/info/hp/Label"), "70/100");
}

TEST_F(Hero, AnAttributeChangeSwellsItsWidgetAndBringsItBack) {
    BuildScreen();
    LoadHeroes({{.id = 1, .att = {100, 10, 2, 50, 3, 4}}});
    auto h = MakeHero();
    // Indexed by attribute type, whose order differs from the label numbers: magic is type 3, so
    // types 4 and 5 belong to att/3 and att/4.
    const char* const widgets[6] = {"hp/icon", "att/1/Label", "att/2/Label",
                                    "mp/icon", "att/3/Label", "att/4/Label"};
    for (int type = 0; type < 6; ++type) {
        auto* go = Find(std::string("info/hero/info/") + widgets[type]);
        ASSERT_NE(go, nullptr) << widgets[type];
        h->AddEventAtt(type, 1);
        // The two steps catch the animation near its peak at 0.1 seconds and after its end at 0.4,
        // when the scale must be exactly back at 1.
        Advance(0.1);
        EXPECT_GT(go->transform()->localScale.x, 1.5f) << widgets[type];
        Advance(0.3);
        EXPECT_FLOAT_EQ(go->transform()->localScale.x, 1.0f) << widgets[type];
        EXPECT_FLOAT_EQ(go->transform()->localScale.y, 1.0f) << widgets[type];
    }
}

TEST_F(Hero, HugeValuesFromTheSaveAndTheTablesClampInsteadOfWrapping) {
    BuildScreen();
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    LoadHeroes({{.id = 1, .att = {kMax, kMax, kMax, kMax, 0, 0}}});
    GameData::Instance().AddHero(1);
    GameData::Instance().GetHeroData(1)->TrainData = {1000000, 1000000, 0, 1000000, 0, 0};
    auto h = MakeHero();
    // Whatever the tables let through, the sums neither wrap nor go negative.
    EXPECT_GT(h->MaxHp, 0);
    EXPECT_GT(h->Attack, 0);
    EXPECT_GT(h->MaxMp, 0);
    h->AddEventAtt(1, kMax);
    EXPECT_EQ(h->Attack, kMax);
    // Both values are set straight to the limit, so a plain 32-bit addition in the heal would
    // overflow.
    h->MaxHp = h->HP = kMax;
    h->IncHP(kMax, "");
    EXPECT_EQ(h->HP, kMax);
    h->MaxMp = h->MP = kMax;
    h->IncMP(kMax);
    EXPECT_EQ(h->MP, kMax);
    h->UpdateHPbar();
    h->UpdateMpBar();
    h->HPWidthEff();
    h->MPWidthEff();
    Hit(*h, kMax);
    EXPECT_EQ(h->HP, 0);
    // Taking away a negative amount adds magic. The smallest int has no positive counterpart in 32
    // bits, so negating it needs care; the result stays at the maximum.
    h->DecMP(std::numeric_limits<int32_t>::min(), false);
    EXPECT_EQ(h->MP, kMax);
}

TEST_F(Hero, LowHitPointsShowTheOverlayUntilHealed) {
    BuildScreen();
    stub.level = 5;  // warning below 20
    auto h = MakeHero();
    auto* overlay = Find("hp");
    overlay->SetActive(false);
    // 100 - 81 = 19 is just under the limit of 20, and the single point healed below reaches 20,
    // which no longer counts as low.
    Hit(*h, 81);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_NE(CHero::XintiaoSoundID, 0) << "the heartbeat was asked for";
    h->IncHP(1, "");
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_LE(CHero::XintiaoSoundID, 0);
    // The sound id is static, shared by all heroes and longer lived than this one, so it is put
    // back to 0 here.
    CHero::StopXintiao();
    EXPECT_EQ(CHero::XintiaoSoundID, 0);
}

TEST_F(Hero, SkillSlotsStopAtTheUsableCount) {
    auto h = MakeHero();
    for (int id = 1; id <= 9; ++id) h->AddAndUpdateSkill(id, false);
    EXPECT_TRUE(h->BHaveSkill(8));
    EXPECT_FALSE(h->BHaveSkill(9)) << "8 usable slots";
    EXPECT_FALSE(h->BCouldAddSkill(9));
    // The list has its 14 entries from the start; what grows is SkillNum, the number of entries
    // open for use. That is why skill 9 was refused before and fits now.
    for (int i = 0; i < 6; ++i) h->AddASkillNum();
    EXPECT_EQ(h->SkillNum, CHero::kMaxSkillNum);
    EXPECT_EQ(h->SkillList.size(), 14u);
    h->AddAndUpdateSkill(9, false);
    EXPECT_TRUE(h->BHaveSkill(9));
}

// Each level replaces the earlier bonus: 10 + 5 x 1 = 15 at level 1 and 10 + 5 x 3 = 25 at level
// 3. If the levels piled up, the bonus would be 15 + 20 + 25 = 60.
TEST_F(Hero, PassiveAttributeSkillsAddOnceInAllPerLevel) {
    auto h = MakeHero();
    h->AddAndUpdateSkill(10, false);
    EXPECT_EQ(h->Attack, 10 + 15);
    h->AddAndUpdateSkill(10, false);
    h->AddAndUpdateSkill(10, false);
    EXPECT_EQ(h->Attack, 10 + 25) << "B + G x L at level 3";
    h->AddAndUpdateSkill(10, false);
    EXPECT_EQ(h->Attack, 10 + 25) << "at the cap nothing more";
}

// The count holds repeats, not hits: three hits in a row on one card give 2. A change of target
// starts again at 0 and forgets the card before.
TEST_F(Hero, FloatingTextsAndSameTargetCount) {
    auto h = MakeHero();
    auto a = Card(10);
    auto b = Card(10, 1);
    h->SetLastTarget(a.get());
    h->SetLastTarget(a.get());
    h->SetLastTarget(a.get());
    EXPECT_EQ(h->GetLastTargetNum(a.get()), 2);
    EXPECT_EQ(h->GetLastTargetNum(b.get()), 0);
    h->SetLastTarget(b.get());
    EXPECT_EQ(h->GetLastTargetNum(b.get()), 0);
    EXPECT_EQ(h->GetLastTargetNum(a.get()), 0);
}

}  // namespace
}  // namespace cardtest
