// The draw of the next card and the boss bar.
#include <gtest/gtest.h>

#include <set>

#include "tests/battle/run/run_fixture.h"
#include "tests/support/expect_log.h"

namespace {

using runfix::RunTest;

class DrawTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        Start();
        // No special card by chance: only forced countdowns bring one.
        b().Hero->XingYun = -200;
        b().boxPCT = b().shopPCT = b().jitanPCT = b().shuxingPCT = b().duchangPCT = 0;
        b().boxCD = b().shopCD = b().jitanCD = b().shuxingCD = b().duchangCD = 100;
        b().tupoCD = b().chuansongCD = 100;
        // Slot 0 holds a card that does not steer the draw.
        Put(0, 8);
    }
    static bool IsMonsterId(int32_t id) { return (id >= 101 && id <= 105) || id == 301; }
};

TEST_F(DrawTest, BossComesOnlyOnceTheBarHasPassedItsMaximum) {
    b().BossBarNum = 35;  // exactly full: one more card first
    EXPECT_NE(b().GetCardID(0), 201);
    EXPECT_EQ(b().BossNum, 0);

    b().BossBarNum = 36;
    b().Level = 10;
    EXPECT_EQ(b().GetCardID(0), 201);
    EXPECT_EQ(b().BossNum, 1);
    EXPECT_EQ(b().BossBarNum, 0);
    EXPECT_EQ(b().BossBarMax, 10 / 2 + 35);  // from the level before the increase
    EXPECT_EQ(b().Level, 10 + 1);            // first entry of the per-boss list
}

TEST_F(DrawTest, LevelIncreaseByBossNumber) {
    struct Case {
        int32_t boss, expected;
    } cases[] = {
        {1, 1},   {4, 2},  // the per-boss list serves bosses 1 to 4
        {5, 2},   {9, 2},  // then the stage's add_level
        {10, 3},  {14, 3},  {15, 5},  {25, 8},   {35, 12},  {45, 18},
        {55, 28}, {65, 48}, {70, 78}, {80, 118}, {90, 168},
    };
    for (const auto& c : cases) EXPECT_EQ(b().BossLevelIncrease(c.boss), c.expected) << "boss " << c.boss;
}

TEST_F(DrawTest, BottomCardAfterTheLastLayer) {
    b().MaxLayer = 2;
    b().BossNum = 1;
    EXPECT_NE(b().GetCardID(0), 1);
    b().BossNum = 2;
    EXPECT_EQ(b().GetCardID(0), 1);
    EXPECT_EQ(b().GetCardID(0), 1);
}

TEST_F(DrawTest, PortalChainIsServedBeforeABoss) {
    b().chuansongUnitID = 49;
    b().chuansongUnitNum = 9;
    b().BossBarNum = 99;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b().GetCardID(0), 49);
    EXPECT_EQ(b().chuansongUnitNum, 0);
    EXPECT_EQ(b().GetCardID(0), 201);
}

TEST_F(DrawTest, AtMostThreeSpecialCardsFollowAMonster) {
    // Every special card is forced, yet a monster comes every fourth draw.
    std::vector<int32_t> ids;
    b().monsterCardCD = 0;
    for (int i = 0; i < 12; ++i) {
        b().boxCD = -30;
        ids.push_back(b().GetCardID(0));
    }
    int run = 0;
    for (int32_t id : ids) {
        if (IsMonsterId(id)) {
            run = 0;
        } else {
            EXPECT_EQ(id, 12);
            EXPECT_LE(++run, 3);
        }
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 12), 9);
}

TEST_F(DrawTest, CountdownThresholdsForceTheirCard) {
    struct Case {
        const char* name;
        int32_t Battlelogic::*cd;
        int32_t forcedAt;  // the value before the draw's decrement that forces it
        int32_t id;
    } cases[] = {
        {"box", &Battlelogic::boxCD, -22, 12},
        {"shop", &Battlelogic::shopCD, -25, 13},
        {"altar", &Battlelogic::jitanCD, -22, 17},
        {"attribute altar", &Battlelogic::shuxingCD, -15, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b().monsterCardCD = 3;
        b().*c.cd = c.forcedAt + 1;  // -21 etc.: after the decrement only a roll could bring it
        EXPECT_NE(b().GetCardID(0), c.id);
        b().*c.cd = 100;
        b().monsterCardCD = 3;
        b().*c.cd = c.forcedAt;  // decremented past the threshold
        EXPECT_EQ(b().GetCardID(0), c.id);
        b().*c.cd = 100;
    }
}

TEST_F(DrawTest, DiceGambleNeedsAChanceAndFewerThanThirtyBosses) {
    b().monsterCardCD = 3;
    b().duchangCD = -40;
    EXPECT_NE(b().GetCardID(0), 19);  // the stage's chance is 0 here
    b().duchangPCT = 5;
    b().BossNum = 30;
    b().monsterCardCD = 3;
    b().duchangCD = -40;
    EXPECT_NE(b().GetCardID(0), 19);
    b().BossNum = 29;
    b().monsterCardCD = 3;
    b().duchangCD = -40;
    EXPECT_EQ(b().GetCardID(0), 19);
    EXPECT_EQ(b().duchangCD, 25 + 29);
}

TEST_F(DrawTest, KillsLootByCountdownOrDropRate) {
    b().Hero->Diaolv = -5;  // the drop roll never passes
    auto& m = Put(1, 101);
    m.HP = 0;
    // One failed roll at 0 leaves -1 ...
    b().monsterLootCD = 0;
    b().GetCardID(1);
    EXPECT_EQ(b().monsterLootCD, -1);
    // ... so the next kill always loots and resets it.
    const int32_t id = b().GetCardID(1);
    const std::set<int32_t> loot{8, 9, 10, 11, 15, 18};
    EXPECT_TRUE(loot.count(id)) << id;
    EXPECT_EQ(b().monsterLootCD, b().monsterLootCDMax + b().BossNum / 10);
}

TEST_F(DrawTest, SlotStateDecidesFirst) {
    auto& npc = Put(1, 21);
    (void)npc;
    EXPECT_EQ(b().GetCardID(1), 16);
    auto& boss = Put(1, 201);
    boss.bBoss = true;
    boss.HP = 0;
    EXPECT_EQ(b().GetCardID(1), 20);
}

TEST_F(DrawTest, BossBarAdvance) {
    struct Case {
        int32_t before;
        bool monster;
        int32_t after;
    } cases[] = {{0, true, 3},   {0, false, 1},  {33, true, 35},
                 {34, true, 37}, {35, true, 38}, {34, false, 35}};
    auto& monster = Put(1, 101);
    auto& potion = Put(2, 8);
    for (const auto& c : cases) {
        b().BossBarMax = 35;
        b().BossBarNum = c.before;
        b().AddAndUpdateBossBar(c.monster ? &monster : &potion);
        EXPECT_EQ(b().BossBarNum, c.after) << c.before << (c.monster ? " monster" : " other");
    }
}

TEST_F(DrawTest, ReplacementDrawsAgainWhenTheIdHasNoRow) {
    // A portal chain of an id without a card row: the second draw is used.
    b().chuansongUnitID = 777;
    b().chuansongUnitNum = 1;
    b().CreateNewCard(1);
    Run(0.5);
    ASSERT_TRUE(b().CardList[1]);
    EXPECT_NE(b().CardList[1]->ID, 777);
    EXPECT_EQ(b().chuansongUnitNum, 0);
}

TEST_F(DrawTest, AnIdWithoutARowTwiceBecomesAMonsterOfTheStage) {
    // The second draw of the chain has no row either: no dead card, no free
    // kill, but one of the stage's normal monsters.
    ExpectLog missing("has no card table row");
    b().chuansongUnitID = 777;
    b().chuansongUnitNum = 2;
    const int32_t kills = b().KillMonsterNum, score = b().GetScore();
    b().CreateNewCard(1);
    Run(0.5);
    const auto& c = b().CardList[1];
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->ID >= 101 && c->ID <= 105) << c->ID;
    EXPECT_EQ(c->Type, ECardType_Monster);
    EXPECT_GT(c->HP, 0);
    // A resumed row of such an id goes the same way.
    b().PlaceCard(2, 778);
    EXPECT_TRUE(b().CardList[2]->ID >= 101 && b().CardList[2]->ID <= 105) << b().CardList[2]->ID;
    EXPECT_EQ(b().KillMonsterNum, kills);
    EXPECT_EQ(b().GetScore(), score);
    EXPECT_EQ(missing.Count(), 2) << "each missing id is logged";
}

}  // namespace
