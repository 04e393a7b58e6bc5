// The damage of one hit, and the combat turn of a tap on a monster.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

#include "tests/battle/run/run_fixture.h"

namespace {

using runfix::RunTest;

class DamageTest : public RunTest {};

TEST_F(DamageTest, FormulaTable) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // One hit per row. Defence is capped at half the base: attack 10 against defence 3 gives 10 -
    // 3 = 7, and against more than 5 it would still leave 5. Percent scales the base, and layers
    // are added or taken as flat amounts: 10 + 3 bleed = 13, 10 - 2 armour = 8. The last row shows
    // that armour is not held to the half, since the result falls to the minimum of 1.
    struct Case {
        const char* name;
        int32_t attack, pct, defence, damagetype;
        int32_t targetHp, targetMaxHp;
        int32_t targetBuff, targetLayers;      // 0: none
        int32_t attackerBuff, attackerLayers;  // 0: none
        int32_t expected;
        int32_t layersLeft;  // of the buff that spends layers (-1: not checked)
    } cases[] = {
        {"defence takes half the base at most", 7, 100, 5, 0, 20, 20, 0, 0, 0, 0, 4, -1},
        {"defence above the half takes only the half", 10, 100, 3, 0, 20, 20, 0, 0, 0, 0, 7, -1},
        {"a weak hit still deals 1", 1, 100, 10, 0, 20, 20, 0, 0, 0, 0, 1, -1},
        {"percent rounds half up (7 x 150 % = 10.5)", 7, 150, 0, 0, 20, 20, 0, 0, 0, 0, 11, -1},
        {"a skill hit skips defence", 10, 100, 5, 1, 20, 20, 0, 0, 0, 0, 10, -1},
        {"armour layers add to the reduction and lose one", 10, 100, 0, 0, 20, 20, runfix::kArmour, 2, 0, 0,
         8, 1},
        {"bleed adds its layers and loses one", 10, 100, 0, 0, 20, 20, runfix::kBleed, 3, 0, 0, 13, 2},
        {"damage up adds its layers and loses one", 10, 100, 0, 0, 20, 20, 0, 0, runfix::kDamageUp, 4, 14, 3},
        {"execute below the threshold deals health + 10", 10, 100, 0, 0, 15, 100, 0, 0, runfix::kExecute, 1,
         25, -1},
        {"execute at the threshold does not fire", 10, 100, 0, 0, 20, 100, 0, 0, runfix::kExecute, 1, 10, -1},
        {"a huge attack clamps instead of wrapping", kMax, 150, 0, 0, 20, 20, 0, 0, runfix::kDamageUp, 4,
         kMax, 3},
        {"a huge attack against huge defence", kMax, 100, kMax, 0, 20, 20, runfix::kArmour, kMax, 0, 0, 1,
         -1},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cards are dealt again for each row, so a row must set every value that its expected
        // damage rests on.
        auto& attacker = Put(0, 101);
        auto& target = Put(1, 102);
        attacker.Attack = c.attack;
        attacker.HP = attacker.MaxHp = 100;
        target.Defense = c.defence;
        target.HP = c.targetHp;
        target.MaxHp = c.targetMaxHp;
        // Keeps hold of the buff whose layers the hit should use up, so it can be read afterwards.
        // A target buff is taken first; damage up on the attacker replaces it, while execute is
        // not tracked.
        std::shared_ptr<Buff> spent;
        if (c.targetBuff) spent = target.buffManager->AddBuff(c.targetBuff, c.targetLayers, nullptr, 0);
        if (c.attackerBuff) {
            auto a = attacker.buffManager->AddBuff(c.attackerBuff, c.attackerLayers, nullptr, 0);
            if (c.attackerBuff == runfix::kDamageUp) spent = a;
        }
        EXPECT_EQ(b().GetAttackDamage(&attacker, &target, c.pct, c.damagetype), c.expected);
        if (c.layersLeft >= 0) {
            ASSERT_TRUE(spent);
            EXPECT_EQ(spent->Layer, c.layersLeft);
        }
    }
}

TEST_F(DamageTest, LowHealthBonusIsAPercentOfAttack) {
    Start();
    auto& attacker = Put(0, 101);
    auto& target = Put(1, 102);
    attacker.Attack = 10;
    attacker.MaxHp = 100;
    // No defence, so the bonus is the only thing that can move the result away from 10. The two
    // health values sit on either side of the half of 100.
    target.Defense = 0;
    attacker.buffManager->AddBuff(runfix::kLowHpUp, 1, nullptr, 0);
    attacker.HP = 49;  // below half: + 10 x 50 %
    EXPECT_EQ(b().GetAttackDamage(&attacker, &target, 100, 0), 15);
    attacker.HP = 50;  // at half: nothing
    EXPECT_EQ(b().GetAttackDamage(&attacker, &target, 100, 0), 10);
}

class TurnTest : public RunTest {
  protected:
    // Awake monsters of 1000 hit points and attack 5 (3 after the hero's defence).
    static void AwakeRow(std::initializer_list<int32_t> ids) {
        int32_t i = 0;
        for (int32_t id : ids) {
            auto& m = Put(i++, id);
            m.HP = m.MaxHp = 1000;
            m.Attack = 5;
            // Counts as a hit and wakes the monster, which is what lets it answer in
            // MonsterPlayAttack without a tap first.
            m.MonsterAttacked();
        }
    }
};

TEST_F(TurnTest, AKillWaitsLongerAndPaysLootBarAndReplacement) {
    Start();
    ASSERT_EQ(b().battleState, EBattleState_Normal);
    auto& m = Put(0, 101);
    // One hit point makes the tap a sure kill, because a hit deals at least 1.
    m.HP = 1;
    Put(1, 8);
    Put(2, 8);
    // Read before the tap, since the kill pays it out and the card is replaced soon after.
    const int32_t gold = m.Gold;
    b().CardClickIndex(0);
    EXPECT_TRUE(m.BDie());
    EXPECT_EQ(b().battleState, EBattleState_Wait);
    EXPECT_FLOAT_EQ(b().stateTime, 0.6f);
    EXPECT_EQ(b().GetGold(), gold);
    EXPECT_EQ(b().GetScore(), 3);
    EXPECT_EQ(b().KillMonsterNum, 1);
    EXPECT_EQ(b().BossBarNum, 3);
    // The slot turns over 0.45 s later.
    auto before = b().CardList[0];
    Run(0.5);
    EXPECT_NE(b().CardList[0], before);
}

TEST_F(TurnTest, AHitThatKillsNothingWaitsBrieflyAndTheAwakeMonsterAnswers) {
    Start();
    auto& m = Put(0, 101);
    m.HP = m.MaxHp = 100;
    // The cards at the sides do not attack, so the hero's loss comes from slot 0 alone.
    Put(1, 8);
    Put(2, 8);
    const int32_t heroHp = b().Hero->HP;
    b().CardClickIndex(0);
    EXPECT_FLOAT_EQ(b().stateTime, 0.2f);
    // Hit once, the monster woke and answered: 5 attack - min(2, 2 defence) = 3.
    EXPECT_EQ(m.HP, 100 - (10 - std::min(5, m.Defense)));
    EXPECT_EQ(b().Hero->HP, heroHp - 3);
}

// Thorns cost 4 and the monster's own answer 3, so a single tap costs the hero 7.
TEST_F(TurnTest, ThornsHurtTheHeroOnEveryTap) {
    Start();
    auto& m = Put(0, 101);
    m.HP = m.MaxHp = 100;
    m.buffManager->AddBuff(runfix::kThorns, 1, nullptr, 0);
    Put(1, 8);
    Put(2, 8);
    const int32_t heroHp = b().Hero->HP;
    b().CardClickIndex(0);
    EXPECT_EQ(b().Hero->HP, heroHp - 4 - 3);  // thorns, then the answer
}

// The skip is kept per monster, not per turn: three first answers fail, then all three land for 9.
// After slot 1 gets a new monster, only the two old ones land for 6 more, 15 in total.
TEST_F(TurnTest, TheFirstAnswerOfEachMonsterFailsOnceUnderTheHerosBuff) {
    Start();
    b().Hero->buffManager->AddBuff(runfix::kFirstFalse, 1, nullptr, 0);
    AwakeRow({101, 102, 103});
    const int32_t hp = b().Hero->HP;
    b().MonsterPlayAttack();
    EXPECT_EQ(b().Hero->HP, hp);
    b().MonsterPlayAttack();
    EXPECT_EQ(b().Hero->HP, hp - 3 * 3);
    // A monster new to the row is skipped once again.
    auto& fresh = Put(1, 104);
    fresh.HP = fresh.MaxHp = 1000;
    fresh.Attack = 5;
    fresh.MonsterAttacked();
    b().MonsterPlayAttack();
    EXPECT_EQ(b().Hero->HP, hp - 3 * 3 - 2 * 3);
}

// Against hero 5 only card 101 lands its 3. Once the id changes to 1, the same row lands all three
// answers: 3 + 9 = 12.
TEST_F(TurnTest, BatsNeverAnswerHeroFive) {
    Start();
    AwakeRow({302, 302, 101});
    b().CHeroID = 5;
    const int32_t hp = b().Hero->HP;
    b().MonsterPlayAttack();
    EXPECT_EQ(b().Hero->HP, hp - 3);
    b().CHeroID = 1;
    b().MonsterPlayAttack();
    EXPECT_EQ(b().Hero->HP, hp - 3 - 3 * 3);
}

// The thief stands in the middle with a neighbour on each side. The left one has a single coin and
// drops to 0, yet the thief still gains the full 2 to 4, so its gain is not limited by what the
// victim had.
TEST_F(TurnTest, AThiefTakesFromItsFirstNeighbourNeverBelowZero) {
    Start();
    AwakeRow({101, 102, 103});
    auto& thief = *b().CardList[1];
    thief.buffManager->AddBuff(runfix::kStealGold, 1, nullptr, 0);
    auto& left = *b().CardList[0];
    auto& right = *b().CardList[2];
    left.Gold = 1;
    right.Gold = 9;
    const int32_t before = thief.Gold;
    b().MonsterPlayAttack();
    EXPECT_EQ(left.Gold, 0);
    EXPECT_EQ(right.Gold, 9);  // one steal a turn, left neighbour first
    EXPECT_GE(thief.Gold - before, 2);
    EXPECT_LE(thief.Gold - before, 4);
}

TEST_F(TurnTest, DeathOpensTheReviveOfferOnceThenGoesStraightToTheSummary) {
    Start();
    auto& m = Put(0, 101);
    m.HP = m.MaxHp = 100;
    // Far above the hero's health, so the answer to the first tap kills. The monster's 100 hit
    // points outlast both taps of this test, which lets it kill again after the revival.
    m.Attack = 500;
    Put(1, 8);
    Put(2, 8);
    b().CardClickIndex(0);
    EXPECT_LE(b().Hero->HP, 0);
    EXPECT_FALSE(b().BAutoAttackNormal);
    EXPECT_FLOAT_EQ(b().stateTime, 2.0f);
    // The two waits frame the one-second delay: nothing has opened at 0.9 s, and the offer is
    // there at 1.1 s.
    Run(0.9);
    EXPECT_EQ(endAdOpened, 0);  // the death step comes 1 s later
    Run(0.2);
    EXPECT_EQ(endAdOpened, 1);
    EXPECT_EQ(battleEndOpened, 0);

    // Watched: half the maximum back, rounded down.
    b().Hero->MaxHp = 45;
    b().EndAbBack();
    EXPECT_TRUE(b().BEndAD);
    EXPECT_EQ(b().battleState, EBattleState_Normal);
    EXPECT_EQ(b().Hero->HP, 22);

    // The second death finds BEndAD set, so the offer stays at one opening and the summary opens
    // in its place.
    b().CardClickIndex(0);
    Run(1.1);
    EXPECT_EQ(endAdOpened, 1);
    EXPECT_EQ(battleEndOpened, 1);
    EXPECT_EQ(b().battleState, EBattleState_End);
}

TEST_F(TurnTest, AReviveBuffKeepsTheRunGoing) {
    Start();
    b().Hero->buffManager->AddBuff(runfix::kReviveOnce, 1, nullptr, 0);
    auto& m = Put(0, 101);
    m.HP = m.MaxHp = 100;
    m.Attack = 500;
    Put(1, 8);
    Put(2, 8);
    b().CardClickIndex(0);
    // Runs past the one-second death step, so an offer or summary would have opened by now if the
    // death had counted.
    Run(1.2);
    EXPECT_EQ(endAdOpened, 0);
    EXPECT_EQ(battleEndOpened, 0);
    EXPECT_GT(b().Hero->HP, 0);
}

TEST_F(DamageTest, HugeGoldAndScoreClampInsteadOfWrapping) {
    Start();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The fields are set directly to the largest value, so a further gain would overflow a plain
    // 32-bit addition. Both the getters and the adders have to stay at the maximum.
    b().m_goldNum = kMax;
    b().score = kMax;
    EXPECT_EQ(b().GetGold(), kMax);
    EXPECT_EQ(b().GetScore(), kMax);
    b().AddAndUpdateGold(kMax);
    b().AddAndUpdateStore(kMax);
    EXPECT_EQ(b().GetGold(), kMax);
    EXPECT_EQ(b().GetScore(), kMax);
    b().BossBarNum = kMax;
    auto& m = Put(0, 101);
    // A monster at 0 hit points counts as killed and would add to the bar, which is already full
    // to the type's limit.
    m.HP = 0;
    b().AddAndUpdateBossBar(&m);
    EXPECT_EQ(b().BossBarNum, kMax);
}

}  // namespace
