// Map units: masked hit points, activation, damage and healing with their
// floating texts, revive, the AI states and the movement steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "core/battle_funcion.h"
#include "engine/log.h"
#include "engine/ui/head_text.h"
#include "engine/ui/sprite.h"
#include "legacy/mapbattle/unit_skill.h"
#include "tests/mapbattle/unit_env.h"
#include "tests/support/expect_log.h"

namespace map_test {
namespace {

using eng::Vector2;
using eng::Vector3;

class UnitBase : public UnitTest {};

TEST_F(UnitBase, HitPointsAndMagicAreStoredWithAnOffset) {
    BUnitbase u;
    u.SetHP(50);
    u.SetMP(0);
    // Stored values are 10 higher than the real ones, so 50 is kept as 60 and 0 as 10. Reading hp
    // or mp directly instead of through HP() or MP() would be off by that much.
    EXPECT_EQ(u.hp, 60);
    EXPECT_EQ(u.mp, 10);
    EXPECT_EQ(u.HP(), 50);
    EXPECT_FALSE(u.BDie());
    u.SetHP(0);
    EXPECT_TRUE(u.BDie());
    EXPECT_EQ(u.MaxMP(), 100);
    u.SetMP(40);
    EXPECT_FLOAT_EQ(u.GetMPSliderValue(), 0.4f);
}

TEST_F(UnitBase, ActivationScalesTheDesignByLevelAndKeepsTheHitPointShare) {
    auto h = Hero(1, 2);
    // Each level adds a tenth of the row's value: level 2 turns 100 and 10 into 120 and 12. The
    // interval does not grow; the row's 2 stays 0.2 s.
    EXPECT_EQ(h->MaxHp(), 120);
    EXPECT_EQ(h->Attack(), 12);
    EXPECT_FLOAT_EQ(h->MaxCD, 0.2f);
    EXPECT_FLOAT_EQ(h->CurrentCD, 0.2f);
    EXPECT_EQ(h->HP(), 120);
    EXPECT_EQ(h->AIState, EAIState_AI_idle);
    ASSERT_TRUE(h->HpBarTrans);
    EXPECT_FALSE(h->HpBarTrans->activeSelf());  // full: hidden

    h->SetHP(60);
    h->UpdateHpBar();
    h->Level = 4;
    // Activating again keeps the share of hit points, not the number: 60 of 120 is one half, and
    // half of the new maximum of 140 is 70.
    h->InitAI();
    EXPECT_EQ(h->MaxHp(), 140);
    EXPECT_EQ(h->HP(), 70);
}

class UnitNoBar : public UnitTest {
  protected:
    void SetUp() override {
        // SetUp of the base reads this flag, so it has to be cleared before that call.
        preloadBar = false;
        UnitTest::SetUp();
    }
};

TEST_F(UnitNoBar, WithoutTheBarResourceActivationSaysSoAndGoesOn) {
    BUnitbase u;
    // A plain unit gets its row by hand, as it is not built from an id the way Hero does it.
    u.heroConfig = DataManager::Instance().GetHeroData(1);
    ExpectLog noBar("InitAI: unitHpBar_modelpkg is not loaded"), noRow("no HeroConfig row for unit id=42");
    u.InitAI();
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "unitHpBar_modelpkg is not loaded"));
    // The missing bar does not stop activation: the attributes are still filled from the row.
    // Without a row, as below, the maximum is 0.
    EXPECT_EQ(u.HP(), 100);
    BUnitbase nobody;  // no design row either
    nobody.ID = 42;
    nobody.InitAI();
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "no HeroConfig row for unit id=42"));
    EXPECT_EQ(nobody.MaxHp(), 0);
}

TEST_F(UnitBase, DamageAndItsFloatingText) {
    struct Case {
        const char* name;
        EDamageType type;
        int value;
        int hpAfter;  // from 100
        std::string text;
        int fontDelta;
    };
    // Damage uses the size of the value, but the text puts a minus before the value as given,
    // hence "--30". Hit points stop at 0. From a thousand on the text is shortened, 1500 to
    // "-1.5k", while 999 is written in full.
    const std::vector<Case> cases = {
        {"normal", EDamageType::Normal, 30, 70, "-30", 0},
        {"a negative value hurts as well", EDamageType::Normal, -30, 70, "--30", 0},
        {"miss", EDamageType::Miss, 30, 100, "Miss", 0},
        {"immune still takes the value", EDamageType::Mianyi, 5, 95, "免疫", -5},
        {"thousands", EDamageType::Crit, 1500, 0, "-1.5k", 4},
        {"below a thousand", EDamageType::Normal, 999, 0, "-999", 0},
        {"zero is ignored", EDamageType::Normal, 0, 100, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hero for each case starts at 100 and has no older texts, so the single text found
        // belongs to this hit.
        auto h = Hero(1);
        const int font = h->m_HudTextComponent->fontSize;
        h->DecHp(DamageResult(c.type, c.value), false, "");
        EXPECT_EQ(h->HP(), c.hpAfter);
        const auto texts = HeadTexts(*h);
        if (c.text.empty()) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.text);
        EXPECT_EQ(HeadFontSize(*h), font + c.fontDelta);
    }
}

TEST_F(UnitBase, DeathIsFinalAndTellsTheRun) {
    auto h = Hero(1);
    // Set before the fatal hit, since the kill is reported to the run while the damage is applied.
    h->bEnemy = true;
    h->DecHp(DamageResult(EDamageType::Normal, 150), false, "shouji1_effectpkg");
    EXPECT_EQ(h->HP(), 0);
    EXPECT_EQ(h->AIState, EAIState_die);
    EXPECT_EQ(run->kills, (std::vector<BUnitbase*>{h.get()}));
    // A dead unit only shows the text and changes state no more.
    h->DecHp(DamageResult(EDamageType::Normal, 10), false, "");
    EXPECT_EQ(HeadTexts(*h).size(), 2u);
    h->ChangeAI(EAIState_AI_idle);
    EXPECT_EQ(h->AIState, EAIState_die);
    // Told to move, it keeps dying but remembers the move.
    int ended = 0;
    h->MoveTo(Vector3(500, 0, 0), [&] { ++ended; });
    EXPECT_EQ(h->AIState, EAIState_die);
    EXPECT_EQ(h->MoveDesPosition, Vector3(500, 0, 0));
    EXPECT_TRUE(static_cast<bool>(h->m_movebackAction));
}

TEST_F(UnitBase, HealingStopsAtTheMaximum) {
    auto h = Hero(1);
    h->DecHp(DamageResult(EDamageType::Normal, 40), false, "");
    EXPECT_TRUE(h->HpBarTrans->activeSelf());
    // Healing takes the size of the value too: -10 raises 60 to 70 and shows "+10".
    h->IncHp(-10, nullptr, false, "");
    EXPECT_EQ(h->HP(), 70);
    // Only 30 are missing, so the result is capped at 100, but the text still shows the full 500.
    // At the maximum the bar is hidden again.
    h->IncHp(500, nullptr, false, "HealOne_effectpkg");
    EXPECT_EQ(h->HP(), 100);
    EXPECT_FALSE(h->HpBarTrans->activeSelf());
    EXPECT_EQ(HeadTexts(*h), (std::vector<std::string>{"-40", "+10", "+500"}));
    h->SetHP(0);
    // A unit at 0 cannot be healed back; that is left to ReviveHero.
    h->IncHp(20, nullptr, false, "");
    EXPECT_EQ(h->HP(), 0);
}

TEST_F(UnitBase, TheLaggingFillFollowsAfterItsPause) {
    auto h = Hero(1);
    h->DecHp(DamageResult(EDamageType::Normal, 20), false, "");
    // The main fill jumps to the new share at once; only HpBarEff lags behind.
    EXPECT_FLOAT_EQ(h->HpBar->fillAmount, 0.8f);
    // 0.1 s of pause at 1/32 s a frame: four steps only count it down.
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        h->Update();
    }
    EXPECT_FLOAT_EQ(h->HpBarEff->fillAmount, 1.0f);
    // Three frames are 0.094 s and four are 0.125 s, so the pause runs out on the fourth. This
    // fifth Update is the first to move the fill, by 0.05.
    h->Update();
    EXPECT_NEAR(h->HpBarEff->fillAmount, 0.95f, 1e-6);
    // The remaining 0.15 takes three such moves. The other calls show that the fill stops at 0.8
    // and does not run below it.
    for (int i = 0; i < 10; ++i) h->Update();
    EXPECT_FLOAT_EQ(h->HpBarEff->fillAmount, 0.8f);
}

TEST_F(UnitBase, ReviveAndSummonShares) {
    auto h = Hero(1);
    h->DecHp(DamageResult(EDamageType::Normal, 200), false, "");
    h->ReviveHero(0.5f);
    // One point more than half of 100. Reviving restores the hit points only and leaves the AI
    // state at die.
    EXPECT_EQ(h->HP(), 51);
    EXPECT_EQ(h->AIState, EAIState_die);

    auto parent = Hero(2);
    CallUnit summoned(9, 9);
    // The shares are taken from the parent, so it is assigned before InitAtt. Half of 101 is cut
    // down to 50, and half of 40 is 20.
    summoned.ParentUnit = parent.get();
    summoned.InitAtt(0.5f);
    EXPECT_EQ(summoned.MaxHp(), 50);
    EXPECT_EQ(summoned.Attack(), 20);
    EXPECT_EQ(summoned.HP(), 50);
    summoned.InitAtt2();
    EXPECT_EQ(summoned.MaxHp(), 0);
}

TEST_F(UnitBase, TheDesignModelGetsItsSuffixOnce) {
    // The constructor appends the underscore to the model name in the shared row. The second hero
    // of the same row must find it there and not add another.
    BHero a(1, 1), b(1, 2);
    EXPECT_EQ(DataManager::Instance().GetHeroData(1)->Model(), "hero_1_texpkg_");
    ExpectLog noRow("heroConfig= null id=77");
    BHero missing(77, 3);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "heroConfig= null id=77"));
}

TEST_F(UnitBase, UnitOneOhThreeMayRevive) {
    BUnitbase u;
    u.ID = 103;
    u.heroConfig = DataManager::Instance().GetHeroData(103);
    bool seenYes = false, seenNo = false;
    for (int seed = 1; seed <= 30; ++seed) {
        BattleFuncion::SetRandomSeed(seed);
        const bool expected = BattleFuncion::GetRandomPCT() <= 34;
        // Seeding again makes InitAI draw the very number the expectation was computed from. This
        // holds as long as the revive roll is the first draw in InitAI.
        BattleFuncion::SetRandomSeed(seed);
        // The same unit serves all seeds, so an earlier yes must not carry over.
        u.bfuhuo = false;
        u.InitAI();
        EXPECT_EQ(u.bfuhuo, expected) << seed;
        (expected ? seenYes : seenNo) = true;
    }
    // Guards against seeds that all fall on one side of 34, which would leave the other outcome
    // untested.
    EXPECT_TRUE(seenYes && seenNo);
}

TEST_F(UnitBase, CellsAndPositions) {
    BUnitbase u;
    u.SetPositionCell(2, 3);
    // Row 2, column 3: x is 32 + 64 * 3 = 224, and y is 20 below the tile's centre, -(32 + 64 * 2)
    // - 20 = -180.
    EXPECT_EQ(u.Position(), Vector3(224, -180, -0.002f));
    EXPECT_EQ(u.GetPos(), (std::array<int32_t, 2>{2, 3}));
    EXPECT_EQ(u.GetVectorPos(), Vector2(2, 3));
    u.SetPosInt();
    // 100 * row + column, the code map buffs use for their cells as well.
    EXPECT_EQ(u.PosInt, 203);
    u.PosIndex = 5;
    EXPECT_EQ(u.GetCurrentPosInt(), 5);  // no root: the stored code
    EXPECT_EQ(u.ShootPosition(), Vector3(224, -155, -0.002f));

    auto h = Hero(1);
    h->SetPositionCell(1, 4);
    // Once there is a root, the code comes from where the unit stands: row 1, column 4 is 104.
    EXPECT_EQ(h->GetCurrentPosInt(), 104);
    ExpectLog noShootPoint("GetPointShoot error id=1");  // the test model has no weapon point
    EXPECT_EQ(h->GetPointShoot(), h->GetPointTou());
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "GetPointShoot error id=1"));
    h->setFace(true);
    // Facing the other way mirrors the model through a negative x scale; its size is unchanged.
    EXPECT_EQ(h->ModelTrans->transform()->localScale, Vector3(-60, 60, 60));
    h->ReleaseUnit();
    EXPECT_FALSE(h->RootTrans);
    h->SetHP(10);
    // After ReleaseUnit there is no root, and damage is ignored: the hit points stay at 10.
    h->DecHp(DamageResult(EDamageType::Normal, 5), false, "");
    EXPECT_EQ(h->HP(), 10);
}

TEST_F(UnitBase, FrogBuffFreezesTheInterval) {
    auto h = Hero(1);
    h->SetAbnormalState(12);
    EXPECT_TRUE(h->bbianyang);
    Seconds(0.5);
    h->Update();
    // A running interval would have lost 1/32 s in this Update; under the buff it keeps the full
    // 0.2 s.
    EXPECT_FLOAT_EQ(h->CurrentCD, 0.2f);
    // Removing a different id must not lift the state; only 12, the one that set it, does.
    h->RemoveAbnormalState(3);
    EXPECT_TRUE(h->bbianyang);
    h->RemoveAbnormalState(12);
    EXPECT_FALSE(h->bbianyang);
}

class UnitAI : public UnitTest {
  protected:
    void Steps(BUnitbase& u, int n) {
        for (int i = 0; i < n; ++i) {
            // The frame comes first because Update reads the frame time it sets.
            Frames(1);
            u.Update();
        }
    }
};

TEST_F(UnitAI, WithoutTargetsAReadyUnitStaysIdle) {
    LoadSkills({{5, {1}, {100}}});
    auto h = Hero(1);
    h->skillManager->AddSKill(5);
    Steps(*h, 20);
    // 20 steps are 0.625 s, well over the interval of 0.2 s; the count stops at 0 and does not go
    // negative.
    EXPECT_FLOAT_EQ(h->CurrentCD, 0);
    EXPECT_FLOAT_EQ(h->MpBar->fillAmount, 0);
    EXPECT_EQ(h->AIState, EAIState_AI_idle);
    // The run of this build answers with no list.
    SetMapBattleRun(nullptr);
    h->Update();
    EXPECT_EQ(h->AIState, EAIState_AI_idle);
}

TEST_F(UnitAI, ATargetStartsTheFirstSkill) {
    LoadSkills({{5, {1}, {100}}});
    auto h = Hero(1);
    auto other = Hero(2);
    h->skillManager->AddSKill(5);
    run->targets = std::vector<BUnitbase*>{};  // an empty list keeps it idle too
    // Eight steps are 0.25 s, so the unit is ready and only the empty list holds it back. Once a
    // target is listed, a single Update starts the skill.
    Steps(*h, 8);
    EXPECT_EQ(h->AIState, EAIState_AI_idle);
    run->targets = std::vector<BUnitbase*>{other.get()};
    h->Update();
    EXPECT_EQ(h->AIState, EAIState_AI_playskill);
    ASSERT_NE(h->currentSkill, nullptr);
    EXPECT_TRUE(h->currentSkill->bPlay);
    EXPECT_FALSE(run->askedAll.back());
}

TEST_F(UnitAI, StunAndHitOnlyCount) {
    auto h = Hero(1);
    h->bxuanyun = true;
    Seconds(0.5);
    h->UpdateCD();
    EXPECT_FLOAT_EQ(h->CurrentCD, 0.2f);
    h->bxuanyun = false;
    // A single point of damage is enough to put a living unit into the hit state. The interval
    // keeps running there, by 1/32 s a frame.
    h->DecHp(DamageResult(EDamageType::Normal, 1), false, "");
    EXPECT_EQ(h->AIState, EAIState_AI_hit);
    Frames(1);
    h->Update();
    EXPECT_FLOAT_EQ(h->CurrentCD, 0.2f - 1.0f / 32);
    EXPECT_EQ(h->AIState, EAIState_AI_hit);

    h->ChangeAI(EAIState_spani);
    h->DecHp(DamageResult(EDamageType::Normal, 50), false, "");
    h->SetHP(40);
    h->Update();
    EXPECT_EQ(h->HP(), 1);
}

TEST_F(UnitAI, Moves) {
    BUnitbase u;
    u.MoveSpeed = 256;  // 8 units a frame
    int ended = 0;
    auto end = [&] { ++ended; };

    u.MoveTo(Vector3(9, 0, 0), end);
    Frames(1);
    u.Update();
    EXPECT_EQ(u.AIState, EAIState_idle);
    // After one step of 8 the remaining distance of 1 counts as arrived. MoveTo does not snap to
    // the goal, unlike the walk along points below.
    EXPECT_EQ(u.Position(), Vector3(8, 0, 0));  // left 1 short
    EXPECT_EQ(ended, 1);

    auto points = std::make_shared<std::vector<Vector2>>(std::vector<Vector2>{{10, 0}, {10, 18}});
    u.ChangeToHCMove(points, end, false);
    // The first point is taken out at the start, which leaves one. The list is shared, so the
    // caller sees it shrink.
    EXPECT_EQ(points->size(), 1u);  // the caller's list is consumed
    // From (8, 0) the first point is 2 away, one step, and the second another 18, three steps of
    // at most 8: four in all.
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        u.Update();
    }
    EXPECT_EQ(u.Position(), Vector3(10, 18, 0));  // snapped
    EXPECT_EQ(u.AIState, EAIState_HCIdle);
    EXPECT_EQ(ended, 2);

    // The way from (10, 18) is exactly 8, one step. No callback is passed, so ended stays at 2,
    // and this walk finishes in AI_idle where the previous one finished in HCIdle.
    u.ChangeToAIMove(std::make_shared<std::vector<Vector2>>(std::vector<Vector2>{{10, 10}}));
    EXPECT_EQ(u.AIState, EAIState_AI_run);
    Frames(1);
    u.Update();
    EXPECT_EQ(u.Position(), Vector3(10, 10, 0));
    EXPECT_EQ(u.AIState, EAIState_AI_idle);
    EXPECT_EQ(ended, 2);

    u.ChangeToHCMove(std::make_shared<std::vector<Vector2>>(), end, true);
    EXPECT_EQ(u.AIState, EAIState_AI_idle);  // an empty list starts nothing
}

}  // namespace
}  // namespace map_test
