// Skills inside a real run: the hero's cast runs on the run's frame step and
// hands the turn back, and a monster's cast applies its effects at once.
#include "battle/run/card_skill_base.h"
#include "battle/run/hero_skill_slots.h"
#include "tests/battle/run/run_fixture.h"
#include "tests/battle/run/skill_fakes.h"

namespace {

// Puts casts through a complete run whose skill table holds two rows: 60, an attack costing 5
// magic, and 61, a self-targeted heal. The table is installed before Start. The hero's cast enters
// through HeroSkillSlots and needs Run to move time forward, while the monster's cast enters
// through MonsterPlaySkillEff and is checked without any time passing.
class SkillRunTest : public runfix::RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        runfix::Install<SkillConfigTable>(
            ETXT_NAME::SkillConfig,
            {MakeSkill({.id = 60, .type = {1}, .targets = {2}, .v1 = {200}, .v3 = {1}, .maxcd = 2, .mp = 5}),
             MakeSkill({.id = 61, .target = 1, .type = {19}, .targets = {1}, .v1 = {7}, .v2 = {1}})});
        Start();
    }
};

TEST_F(SkillRunTest, AHeroCastDamagesOnTheRunsFrameStepAndCoolsDown) {
    CHero& hero = *b().Hero;
    ASSERT_TRUE(hero.slots);
    hero.AddAndUpdateSkill(60, false);
    CardBase& m = Put(0, 101);
    m.HP = m.MaxHp = 1000;
    const int hpBefore = m.HP;
    const int mpBefore = hero.MP;
    HeroSkillSlots& slots = *hero.slots;
    slots.PlaySkill(slots.SkillList[0], m.AsSkillCard());
    EXPECT_EQ(b().battleState, EBattleState_skillPlay);
    EXPECT_EQ(hero.MP, mpBefore - 5);
    // A cast takes about 0.8 s and lands at about 0.4 s, so 0.3 s stops before the hit and the
    // further 1.5 s goes well past the end.
    Run(0.3);
    EXPECT_EQ(m.HP, hpBefore) << "effects land half-way";
    Run(1.5);
    EXPECT_LT(m.HP, hpBefore);
    EXPECT_NE(b().battleState, EBattleState_skillPlay) << "the cast handed the turn back";
    EXPECT_EQ(slots.SkillList[0].CD, 2);
    EXPECT_EQ(hero.lastTarget, &m) << "the cast counts as the hero's last target";
}

TEST_F(SkillRunTest, AMonsterCastAppliesItsEffectsAtOnce) {
    CardBase& m = Put(1, 101);
    m.HP = 5;
    m.MaxHp = 100;
    SkillData s;
    s.ID = 61;
    s.Level = 1;
    s.CastType = ECast_Active;
    s.Config = DataManager::Instance().GetSkillConfig(61);
    b().MonsterPlaySkillEff(&m, s);
    // The v1 of 7 goes on top of the 5 hit points, far below the MaxHp of 100, so no cap hides the
    // amount.
    EXPECT_EQ(m.HP, 12);
}

}  // namespace
