// The hero's skill slots: learning, caps, passive effects, deletion, swaps,
// cooldowns and magic costs.
#include <gtest/gtest.h>

#include "tests/battle/run/skill_fakes.h"

namespace {

// 1 active on an enemy; 2 passive +attr(1) B=10 G=5; 3 maxlevel 1; 4 passive buff 900 (B=2, G=1);
// 5 active self-cast cost 20; 6 maxcd 1 active enemy.
const std::vector<SkillRow> kRows = {
    {.id = 1, .type = {1}, .targets = {2}, .v1 = {100}, .maxcd = 3, .mp = 10},
    {.id = 2, .cast_type = 2, .target = 1, .type = {3}, .targets = {1}, .v1 = {10}, .v2 = {1}, .add = {5}},
    {.id = 3, .type = {1}, .targets = {2}, .v1 = {100}, .maxlevel = 1},
    {.id = 4, .cast_type = 2, .target = 1, .type = {4}, .targets = {1}, .v1 = {2}, .v2 = {900}, .add = {1}},
    {.id = 5, .target = 1, .type = {19}, .targets = {1}, .v1 = {5}, .v2 = {1}, .maxcd = 2, .mp = 20},
    {.id = 6, .type = {1}, .targets = {2}, .v1 = {100}, .maxcd = 1, .mp = 0},
};

// Gives each test the rows of kRows on top of the base set-up. A test that needs another table
// calls LoadSkills again before it learns anything.
class SkillSlots : public SkillTest {
  protected:
    void SetUp() override {
        SkillTest::SetUp();
        LoadSkills(kRows);
    }
};

// Learning an ID that is already held raises that record's level instead of filling a second slot.
// Row 1 names no maxlevel and stops at 5, while row 3 stops at 1.
TEST_F(SkillSlots, LearnFillsFirstEmptySlotThenLevelsUpToCap) {
    slots->AddAndUpdateSkill(1, false);
    slots->AddAndUpdateSkill(6, false);
    ASSERT_EQ(slots->SkillList[0].ID, 1);
    EXPECT_EQ(slots->SkillList[1].ID, 6);
    EXPECT_EQ(slots->SkillList[0].Level, 1);
    EXPECT_EQ(slots->SkillList[0].MaxCD, 3);
    EXPECT_EQ(slots->SkillList[0].CastType, ECast_Active);
    // A running cooldown is planted here so that the reset to 0 by the next learn can be seen.
    slots->SkillList[0].CD = 2;
    slots->AddAndUpdateSkill(1, false);
    EXPECT_EQ(slots->SkillList[0].Level, 2);
    EXPECT_EQ(slots->SkillList[0].CD, 0) << "a levelled skill is ready at once";
    // Ten more learns from level 2 would give 12, so this shows that learning at the cap leaves
    // the level alone.
    for (int i = 0; i < 10; ++i) slots->AddAndUpdateSkill(1, false);
    EXPECT_EQ(slots->SkillList[0].Level, 5);
    EXPECT_FALSE(slots->BCouldAddSkill(1)) << "at the cap, even with empty slots";
    EXPECT_TRUE(slots->BCouldAddSkill(3));
}

// SkillNum, not the length of SkillList, bounds both the search for a free slot and BHaveSkill.
// Records past it may hold an ID or be empty without changing either answer.
TEST_F(SkillSlots, FullSlotsRefuseNewSkillsAndOnlyUsableSlotsCount) {
    // A non-zero ID alone marks a slot as taken. The filler IDs start at 100, so none of them
    // equals a skill asked for below.
    for (int i = 0; i < slots->SkillNum; ++i) slots->SkillList[i].ID = 100 + i;
    slots->SkillList[9].ID = 0;  // beyond SkillNum: not usable
    EXPECT_FALSE(slots->BCouldAddSkill(1));
    slots->AddAndUpdateSkill(1, false);
    EXPECT_FALSE(slots->BHaveSkill(1));
    slots->SkillList[12].ID = 3;
    EXPECT_FALSE(slots->BHaveSkill(3)) << "slot 12 is not usable";
    slots->SkillNum = 0;
    EXPECT_FALSE(slots->BCouldAddSkill(2));
}

// The cap of 12 lies below the 14 records of the list, so two records stay out of use even when
// every slot has been gained.
TEST_F(SkillSlots, AddASkillNumStopsAtTwelve) {
    for (int i = 0; i < 4; ++i) slots->AddASkillNum();
    EXPECT_EQ(slots->SkillNum, 12);
    slots->AddASkillNum();
    EXPECT_EQ(slots->SkillNum, 12);
}

// The skill's own cap wins over the buff's bonus: row 3 would start at 2 but is held at 1, and row
// 1 has room and starts at 2.
TEST_F(SkillSlots, NewSkillStartsAtLevelTwoUnderBuff60UnlessCapIsOne) {
    heroCard.buffs.push_back({.id = 60, .type = HeroSkillSlots::BuffType_getnewskill_up1});
    slots->AddAndUpdateSkill(3, false);
    slots->AddAndUpdateSkill(1, false);
    EXPECT_EQ(slots->SkillList[0].Level, 1);
    EXPECT_EQ(slots->SkillList[1].Level, 2);
}

// The amount is v1 + add x level: 10 + 5 x 1 = 15, then 10 + 5 x 2 = 20. A level-up replaces the
// earlier amount, otherwise the total would be 15 + 20 = 35.
TEST_F(SkillSlots, PassiveAttributeAddsBPlusGTimesLevelAndDeletionTakesItAway) {
    slots->AddAndUpdateSkill(2, false);
    EXPECT_EQ(heroCard.changed[1], 15);
    slots->AddAndUpdateSkill(2, false);
    EXPECT_EQ(heroCard.changed[1], 20);
    slots->DelSkill(0);
    EXPECT_EQ(heroCard.changed[1], 0);
    EXPECT_EQ(slots->SkillList[0].ID, 0);
    ASSERT_FALSE(run.changes.empty());
    // Deleting a skill also puts the run into a 0.3 s wait, and that is the last state change it
    // asks for.
    EXPECT_EQ(run.changes.back(), std::make_pair(SkillRunState::Wait, 0.3f));
}

// The layers are set once, from the level at learning time: 2 + 1 x 1 = 3. Level 2 would give 4 by
// the same sum, yet the count stays 3 and only SkillLevel moves. The buff carries the skill's ID,
// which ties it to the skill that brought it.
TEST_F(SkillSlots, PassiveBuffIsAddedOnceThenLevelledAndRemovedOnDeletion) {
    slots->AddAndUpdateSkill(4, false);
    ASSERT_TRUE(heroCard.HasBuff(900));
    EXPECT_EQ(heroCard.BuffLayers(900), 3);
    EXPECT_EQ(heroCard.ById(900)->skillId, 4);
    slots->AddAndUpdateSkill(4, false);
    EXPECT_EQ(heroCard.BuffLayers(900), 3) << "levelling sets the buff's level, adds no layers";
    EXPECT_EQ(heroCard.ById(900)->SkillLevel, 2);
    slots->DelSkill(0);
    EXPECT_FALSE(heroCard.HasBuff(900));
}

// Each learn pays the buff's value1 of 10 and shows one cue, so two learns take the magic from 0
// to 20.
TEST_F(SkillSlots, LearningUnderBuff58RefillsMagicForActiveAndPassive) {
    heroCard.mp = 0;
    heroCard.buffs.push_back({.id = 58, .type = HeroSkillSlots::BuffType_getskill_addmp, .value1 = 10});
    slots->AddAndUpdateSkill(1, false);
    slots->AddAndUpdateSkill(2, false);
    EXPECT_EQ(heroCard.mp, 20);
    EXPECT_EQ(heroCard.cues.size(), 2u);
}

// Both payouts follow value1 + value2 x SkillLevel. The heal is 10 + 5 x 2 = 20 percent of the
// maximum, which lifts 10 hit points to 30, and the gold is 3 + 2 x 2 = 7.
TEST_F(SkillSlots, DeletionPaysOutRemovalBuffs) {
    heroCard.hp = 10;
    heroCard.buffs.push_back({.id = 63,
                              .type = HeroSkillSlots::BuffType_removeskill_addHP,
                              .value1 = 10,
                              .value2 = 5,
                              .SkillLevel = 2});
    heroCard.buffs.push_back({.id = 67,
                              .type = HeroSkillSlots::BuffType_removeskill_addgold,
                              .value1 = 3,
                              .value2 = 2,
                              .SkillLevel = 2});
    slots->AddAndUpdateSkill(1, false);
    slots->DelSkill(0);
    EXPECT_EQ(heroCard.hp, 30);  // 100 x 20 % healed
    EXPECT_EQ(run.gold, 7);
    // Index 14 is one past the last record. The removal buffs are still present, so a bad index
    // that got through would raise the gold above 7.
    slots->DelSkill(14);  // out of range: nothing at all
    slots->DelSkill(-1);
    EXPECT_EQ(run.gold, 7);
}

// Swapping with an empty slot is simply a move. After the second swap skill 2 sits in slot 1 and
// skill 6 in slot 5, so the deletion of slot 1 must leave skill 6 untouched.
TEST_F(SkillSlots, SwapMovesWholeRecords) {
    slots->AddAndUpdateSkill(1, false);
    slots->AddAndUpdateSkill(6, false);
    slots->AddAndUpdateSkill(2, false);
    slots->RepleaseSkill(2, 5);
    EXPECT_EQ(slots->SkillList[5].ID, 2);
    EXPECT_EQ(slots->SkillList[2].ID, 0);
    slots->RepleaseSkill(5, 1);
    // The level is written straight into the record, so the attribute still holds only the 15
    // added at level 1.
    slots->SkillList[1].Level = 3;
    slots->DelSkill(1);
    EXPECT_EQ(slots->SkillList[5].ID, 6);
    EXPECT_EQ(slots->SkillList[1].ID, 0);
    // Deletion works from the record's present level and not from what was really added: 10 + 5 x
    // 3 = 25 comes off the 15, which leaves -10.
    EXPECT_EQ(heroCard.changed[1], -(10 + 5 * 3) + 15) << "deletion takes away what its level added";
}

// TpSkill lifts MaxLevel from 1 to 2 but not the level itself; a further learn is needed to reach
// level 2.
TEST_F(SkillSlots, BreakthroughRaisesCapOfFirstMatchOnly) {
    slots->AddAndUpdateSkill(3, false);
    EXPECT_FALSE(slots->BCouldAddSkill(3));
    slots->TpSkill(3);
    EXPECT_EQ(slots->SkillList[0].MaxLevel, 2);
    slots->AddAndUpdateSkill(3, false);
    EXPECT_EQ(slots->SkillList[0].Level, 2);
    // 0 is the ID of an empty slot and 77 is not learned, so neither call may change a record.
    slots->TpSkill(0);
    slots->TpSkill(77);
    EXPECT_EQ(slots->SkillList[0].MaxLevel, 2);
}

// One UpdateSkillCD call lowers the running cooldowns and sets the cast skill to its full maxcd.
// The cast skill reads 3 afterwards, not 2, so it is not lowered in the call that starts it.
TEST_F(SkillSlots, CooldownsRunDownAndTheCastSkillStartsOver) {
    slots->AddAndUpdateSkill(1, false);
    slots->AddAndUpdateSkill(6, false);
    slots->SkillList[13].CD = 2;  // every one of the 14 records cools down
    CardSkillBase cast(&heroCard, 1, 1);
    slots->UpdateSkillCD(&cast, 0);
    EXPECT_EQ(slots->SkillList[0].CD, 3);
    EXPECT_EQ(slots->SkillList[13].CD, 1);
    // A null cast means that nothing starts over, so three calls take the 3 down to 0.
    slots->UpdateSkillCD(nullptr, 0);
    slots->UpdateSkillCD(nullptr, 0);
    slots->UpdateSkillCD(nullptr, 0);
    EXPECT_EQ(slots->SkillList[0].CD, 0);
    slots->UpdateSkillCD(nullptr, 0);
    EXPECT_EQ(slots->SkillList[0].CD, 0) << "never below 0";

    heroCard.buffs.push_back({.id = 15, .type = HeroSkillSlots::BuffType_allskillCD_dec});
    CardSkillBase quick(&heroCard, 6, 1);
    slots->UpdateSkillCD(&quick, 0);
    EXPECT_EQ(slots->SkillList[1].CD, 0) << "maxcd 1 under a type-15 buff is ready at once";
    EXPECT_EQ(slots->GetMaxCD(0), 0);
}

// One row of the cost table. A buffType of 0 means no buff, use is the cost before buffs, and the
// last two are the results wanted from GetMPUse and GetMPTrueUse.
struct MpCase {
    const char* name;
    int buffType;
    int value1, value2, level;
    int use, expectUse, expectTrue;
};

// The two getters part only when hit points pay: no magic is used, but the true cost stays 20. The
// last row shows the rounding: 30 percent of 15 is 4.5, plus 0.5 gives 5, so the cost is 10.
TEST_F(SkillSlots, MagicCostsByBuff) {
    const MpCase cases[] = {
        {"plain", 0, 0, 0, 0, 20, 20, 20},
        {"hp instead", HeroSkillSlots::BuffType_skillmp_changehp, 0, 0, 0, 20, 0, 20},
        {"cheaper 25%", HeroSkillSlots::BuffType_skillmp_dec, 20, 5, 1, 10, 7, 7},  // 10 - trunc(2.5+0.5)
        {"cheaper rounds", HeroSkillSlots::BuffType_skillmp_dec, 30, 0, 0, 15, 10, 10},
    };
    for (const auto& c : cases) {
        // Without this the buff of the previous row would still count in the next one.
        heroCard.buffs.clear();
        if (c.buffType)
            heroCard.buffs.push_back(
                {.id = 1, .type = c.buffType, .value1 = c.value1, .value2 = c.value2, .SkillLevel = c.level});
        EXPECT_EQ(slots->GetMPUse(c.use), c.expectUse) << c.name;
        EXPECT_EQ(slots->GetMPTrueUse(c.use), c.expectTrue) << c.name;
    }
}

// The same cost of 10 is paid twice, first as magic and then as a hit on the hero with no
// attacker, which leaves the magic at 90.
TEST_F(SkillSlots, CastPaysMagicOrHitPointsUnderBuff26) {
    slots->AddAndUpdateSkill(1, false);
    slots->PlaySkill(slots->SkillList[0], &m[0]);
    EXPECT_EQ(heroCard.mp, 90);
    EXPECT_EQ(run.state, SkillRunState::skillPlay);
    ASSERT_TRUE(slots->currentPlaySkill);
    EXPECT_EQ(slots->currentPlaySkill->Target, &m[0]);

    heroCard.buffs.push_back({.id = 26, .type = HeroSkillSlots::BuffType_skillmp_changehp});
    // No Update_Skill has run since the first cast, so PlaySkill accepts a second one while the
    // first is unfinished.
    slots->PlaySkill(slots->SkillList[0], &m[0]);
    EXPECT_EQ(heroCard.mp, 90);
    ASSERT_EQ(heroCard.hits.size(), 1u);
    EXPECT_EQ(heroCard.hits[0].value, 10);
    EXPECT_EQ(heroCard.hits[0].dtype, 1);
    EXPECT_EQ(heroCard.hits[0].attacker, nullptr);
    EXPECT_EQ(slots->lastTargetNum, 1) << "same target twice";
}

// Steps the cast by hand at 30 frames a second until the run is told of its end. The limit of 100
// frames keeps the loop from hanging if that never comes.
TEST_F(SkillSlots, HeroCastTimelineAppliesOnceAfterHalfAndEndsOnce) {
    slots->AddAndUpdateSkill(1, false);
    slots->PlaySkill(slots->SkillList[0], &m[0]);
    const float dt = 1.0f / 30;
    int frame = 0;
    while (run.ended.empty() && frame < 100) {
        slots->Update_Skill(dt);
        ++frame;
        if (static_cast<float>(frame) * dt <= 0.4f) {
            EXPECT_TRUE(m[0].hits.empty()) << frame;
        }
    }
    EXPECT_EQ(m[0].hits.size(), 1u);
    EXPECT_EQ(m[0].woke, 1);
    // The end can only be noticed on a frame, so it may be off from 0.8 s by one step, plus a
    // little for float error.
    EXPECT_NEAR(static_cast<float>(frame) * dt, 0.8f, dt + 1e-4f);
    slots->Update_Skill(dt);
    EXPECT_EQ(run.ended.size(), 1u) << "the end is reported once";
}

// The cooldown already reads 3 straight after PlaySkill, with neither Update_Skill nor
// UpdateSkillCD called in between.
TEST_F(SkillSlots, SceneSkillRedrawsRowAndCoolsDownAtOnce) {
    LoadSkills({{.id = 1, .type = {1}, .targets = {2}, .v1 = {100}, .maxcd = 3, .sceneskill = 1}});
    slots->AddAndUpdateSkill(1, false);
    slots->PlaySkill(slots->SkillList[0], &m[0]);
    EXPECT_EQ(run.refreshes, 1);
    EXPECT_EQ(slots->SkillList[0].CD, 3);
}

}  // namespace

namespace {

// The slots work on the caller's vector and counter in place, so changes pass both ways and both
// must outlive the slots.
TEST_F(SkillTest, SlotsOverTheCardsOwnRecordsShareThem) {
    LoadSkills({{.id = 1, .type = {1}, .targets = {2}, .v1 = {100}}});
    // Three records are fewer than the slots need; the constructor grows the caller's own list to
    // 14.
    std::vector<SkillData> cardList(3);
    int cardNum = 8;
    HeroSkillSlots shared(&heroCard, cardList, cardNum);
    EXPECT_EQ(cardList.size(), 14u);
    shared.AddAndUpdateSkill(1, false);
    EXPECT_EQ(cardList[0].ID, 1);
    shared.AddASkillNum();
    EXPECT_EQ(cardNum, 9);
    cardList[0].CD = 2;  // the card's own change is the slots' too
    shared.UpdateSkillCD(nullptr, 0);
    EXPECT_EQ(cardList[0].CD, 1);
}

}  // namespace
