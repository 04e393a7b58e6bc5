// Buffs on a card: stacking and caps, round ticks and layers, poison,
// immunity, attribute buffs, flee, the card-died handler, purge and the
// blessings.
#include <gtest/gtest.h>

#include <set>

#include "core/game_event_mgr.h"
#include "core/global_variable.h"
#include "engine/log.h"
#include "tests/battle/run/card_env.h"
#include "tests/support/expect_log.h"

namespace cardtest {
namespace {

// Row ids of the table below, not buff types: AddBuff and the lookups by id take these, while the
// lookups by type take BuffType values. The Blessings tests further down load other rows under
// some of the same numbers, so these names don't apply there.
enum : int {
    kBleed = 1,
    kArmour = 2,
    kDamageUp = 3,
    kTicker = 4,
    kPoison = 5,
    kAntiPoison = 6,
    kImmunePoison = 7,
    kImmune2 = 8,
    kAttr = 9,
    kHealthAttr = 10,
    kLevelChange = 11,
    kRun = 12,
    kRage = 13,
    kCurse = 14,
    kSheep = 15,
    kPlain = 16,
};

// Fields left out keep the zero defaults of BuffRow, so a row without tick is ticked neither at
// round start nor at round end. attrIds and attrs are paired by position: kAttr adds 3 to
// attribute 1 and takes 1 from attribute 2.
const std::vector<BuffRow> kBuffs = {
    {.id = kBleed, .type = BuffType_liuxue, .bshow = 1, .priority = 1},
    {.id = kArmour, .type = BuffType_linshihujia},
    {.id = kDamageUp, .type = BuffType_zengshang_adddamage},
    {.id = kTicker, .type = BuffType_Null, .tick = 1},
    {.id = kPoison, .type = BuffType_zhongdu, .tick = 1, .bshow = 1},
    {.id = kAntiPoison, .type = BuffType_dukang},
    {.id = kImmunePoison, .type = BuffType_mianyi, .v1 = BuffType_zhongdu},
    {.id = kImmune2, .type = BuffType_mianyi, .v1 = 0, .v2 = BuffType_liuxue},
    {.id = kAttr, .type = BuffType_Attribute, .attrIds = {1, 2}, .attrs = {3, -1}},
    {.id = kHealthAttr, .type = BuffType_Attribute, .attrIds = {0}, .attrs = {30}},
    {.id = kLevelChange, .type = BuffType_attchange_level, .v1 = 2, .v2 = 1, .v3 = 1},
    {.id = kRun, .type = BuffType_monster_Run, .tick = 2},
    {.id = kRage, .type = BuffType_monster_youfangdie_addattack, .v1 = 2},
    {.id = kCurse, .type = BuffType_zuzou},
    {.id = kSheep, .type = BuffType_bianyang},
    {.id = kPlain, .type = BuffType_Null},
};

// Card 10 (50 hit points, attack 5, defence 2) is the usual carrier, and the expected numbers
// below derive from it. Card 11 (20, 4, 0) serves as another adder or as a card to kill. Changing
// either row shifts those results.
class Buffs : public CardTest {
  protected:
    // The base goes first because it loads an empty buff table, which would otherwise take the
    // place of kBuffs.
    void SetUp() override {
        CardTest::SetUp();
        LoadBuffs(kBuffs);
        LoadCards({{.id = 10, .att = {50, 5, 2}}, {.id = 11, .att = {20, 4, 0}}});
    }
    BuffManager& BM(const std::shared_ptr<CardBase>& c) { return *c->buffManager; }
};

// The second AddBuff returns the existing buff with 3 + 2 = 5 layers. Its adder m and skill 9 are
// dropped in favour of the first call's values.
TEST_F(Buffs, SameIdStacksLayersAndKeepsItsFirstAdderAndSkill) {
    auto m = Card(10);
    auto other = Card(11, 1);
    auto first = BM(m).AddBuff(kBleed, 3, other.get(), 7);
    // Cleared by hand to show that stacking does not mark the buff as new again, which would cost
    // it a round-end tick.
    first->bNew = false;
    auto again = BM(m).AddBuff(kBleed, 2, m.get(), 9);
    ASSERT_EQ(BM(m).buffList.size(), 1u);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->Layer, 5);
    EXPECT_EQ(first->Addunit(), other.get());
    EXPECT_EQ(first->SkillID, 7);
    EXPECT_FALSE(first->bNew);
}

TEST_F(Buffs, ArmourAndDamageUpLayersAreCapped) {
    struct Case {
        int buff, layers, expect;
        const char* why;
    } cases[] = {
        {kArmour, 5, 2, "armour from 3 layers capped at defence 2"},
        {kArmour, 2, 2, "armour below 3 layers is not capped"},
        {kDamageUp, 9, 5, "damage-up capped at attack 5"},
        {kDamageUp, 4, 4, "damage-up under attack stays"},
    };
    // A new card for each case, since layers on a shared card would stack across cases: 5 and then
    // 2 armour layers would no longer test the cap alone.
    for (const auto& c : cases) {
        auto m = Card(10);
        EXPECT_EQ(BM(m).AddBuff(c.buff, c.layers)->Layer, c.expect) << c.why;
    }
}

// A buff is added with bNew set, and the first UpdateRound only uses that up. Two layers therefore
// last three calls: 2, then 1, then 0 with removal.
TEST_F(Buffs, RoundEndTicksFromTheNextRoundAndEndsAtZero) {
    auto m = Card(10);
    auto b = BM(m).AddBuff(kTicker, 2);
    BM(m).UpdateRound();
    EXPECT_EQ(b->Layer, 2) << "added this round: no tick";
    BM(m).UpdateRound();
    EXPECT_EQ(b->Layer, 1);
    BM(m).UpdateRound();
    EXPECT_TRUE(b->bremove);
    EXPECT_TRUE(BM(m).buffList.empty());

    // A layer count of -1 means no end. The first of the five rounds is the one skipped for a new
    // buff, so four real ticks leave it untouched.
    auto forever = BM(m).AddBuff(kTicker, -1);
    for (int i = 0; i < 5; ++i) BM(m).UpdateRound();
    EXPECT_EQ(forever->Layer, -1);
    EXPECT_EQ(BM(m).buffList.size(), 1u);
}

TEST_F(Buffs, PoisonHurtsByItsLayersUnlessResisted) {
    auto m = Card(10);
    BM(m).AddBuff(kCurse, 1);  // a curse never raises poison damage
    // Clearing bNew lets the very next UpdateRound tick, so one call is enough to see the damage.
    BM(m).AddBuff(kPoison, 4)->bNew = false;
    BM(m).UpdateRound();
    // Damage is taken from the layers before they count down: 50 - 4 = 46, and only then do the
    // layers drop to 3.
    EXPECT_EQ(m->HP, 46);
    ASSERT_FALSE(stub.texts.empty());
    EXPECT_EQ(stub.texts.back().text, "-4");
    EXPECT_EQ(stub.texts.back().type, HeadTextColorType::DeBuff);
    EXPECT_EQ(BM(m).GetABuffByID(kPoison)->Layer, 3);

    // Same poison on a card with the resisting buff: the tick takes no hit points at all.
    auto r = Card(10);
    BM(r).AddBuff(kAntiPoison, 1);
    BM(r).AddBuff(kPoison, 4)->bNew = false;
    BM(r).UpdateRound();
    EXPECT_EQ(r->HP, 50);
}

// An immunity row names the refused buff types in its values, and AddBuff answers a refused buff
// with nullptr. Each half also adds a type that is not named, to show that the immunity is not
// general.
TEST_F(Buffs, ImmunityRefusesTheTypesOfItsValues) {
    auto m = Card(10);
    BM(m).AddBuff(kImmunePoison, 1);
    EXPECT_EQ(BM(m).AddBuff(kPoison, 3), nullptr);
    EXPECT_NE(BM(m).AddBuff(kBleed, 1), nullptr);
    auto n = Card(10);
    BM(n).AddBuff(kImmune2, 1);
    EXPECT_EQ(BM(n).AddBuff(kBleed, 1), nullptr) << "value2 counts too";
    EXPECT_NE(BM(n).AddBuff(kPoison, 1), nullptr);
    EXPECT_FALSE(BM(n).BHaveBuffByID(kBleed));
}

// kAttr turns attack 5 into 8 and defence 2 into 1. Removal has to undo exactly what was applied,
// so the card ends on its table values.
TEST_F(Buffs, AttributeBuffsApplyWhilePresentAndComeOffOnRemoval) {
    auto m = Card(10);
    BM(m).AddBuff(kAttr, 1);
    EXPECT_EQ(m->Attack, 8);
    EXPECT_EQ(m->Defense, 1);
    BM(m).AddBuff(kHealthAttr, 1);
    EXPECT_EQ(m->MaxHp, 50) << "an entry of 0 names no attribute";
    // This buff adds 2 + 1 = 3 to attribute 1, on top of the 3 that kAttr has already put into
    // AddAtt[1].
    BM(m).AddBuff(kLevelChange, 1);
    EXPECT_EQ(m->AddAtt[1], 3 + 3) << "type 65 changes attribute value3 by value1 + value2";
    BM(m).RemoveBuff(kAttr);
    BM(m).RemoveBuff(kHealthAttr);
    BM(m).RemoveBuff(kLevelChange);
    EXPECT_EQ(m->Attack, 5);
    EXPECT_EQ(m->Defense, 2);
    EXPECT_EQ(m->MaxHp, 50);
    EXPECT_TRUE(BM(m).buffList.empty());
}

// The attribute does not scale with layers: attack is 8 with three layers and still 8 with two. It
// comes off when the last layer goes.
TEST_F(Buffs, LayerDecEndsTheBuffAndRemoveLogicRunsOnce) {
    auto m = Card(10);
    auto b = BM(m).AddBuff(kAttr, 3);
    b->LayerDec(1);
    EXPECT_EQ(b->Layer, 2);
    EXPECT_EQ(m->Attack, 8);
    b->LayerDec(2);
    EXPECT_TRUE(b->bremove);
    EXPECT_FALSE(BM(m).BHaveBuffByID(kAttr));
    EXPECT_EQ(m->Attack, 5);
    // A second call by hand. Without a guard it would take off another 3 and leave attack at 2.
    b->RemoveBuffLogic();
    EXPECT_EQ(m->Attack, 5) << "the attribute comes off once";
}

TEST_F(Buffs, SheepHasAttackOneWhilePresent) {
    auto m = Card(10);
    BM(m).AddBuff(kSheep, 1);
    EXPECT_EQ(m->Attack, 1);
    BM(m).RemoveBuff(kSheep);
    EXPECT_EQ(m->Attack, 5);
}

// Unlike the round-end tick, the first UpdateRoundPre already counts for a new buff: 2 to 1, then
// 1 to 0, at which point BRun is set.
TEST_F(Buffs, FleeBuffCountsDownAtRoundStartsAndThenTheMonsterRuns) {
    auto m = Card(10);
    BM(m).AddBuff(kRun, 2);
    BM(m).UpdateRoundPre();
    EXPECT_FALSE(m->BRun);
    BM(m).UpdateRoundPre();
    EXPECT_TRUE(m->BRun);
    EXPECT_TRUE(BM(m).BHaveBuffByID(kRun)) << "round-start buffs stay at 0 layers";

    auto dead = Card(10);
    BM(dead).AddBuff(kRun, 1);
    // Hit points are set directly instead of through DecHP, so only the check at the tick is
    // tested. With one layer, a living card would run on this call.
    dead->HP = 0;
    BM(dead).UpdateRoundPre();
    EXPECT_FALSE(dead->BRun) << "a dead carrier does not tick";
}

TEST_F(Buffs, RageGainsAttackOnEveryDeathAndDropsItsHandlerOffTheRow) {
    auto m = Card(10, 0);
    auto a = Card(11, 1);
    auto b = Card(11, 2);
    // The rage handler looks for its carrier in the run's row, so m has to be in it to gain
    // attack.
    SetRow({m, a, b});
    BM(m).AddBuff(kRage, 1);
    // 100 damage kills a card of 20 hit points, and that death raises the card-died event. Each
    // death adds the row's value1 of 2: 5 to 7 to 9.
    a->DecHP(DamageResult(EDamageType::Normal, 100), "", HeadTextColorType::DecHp, 0);
    EXPECT_EQ(m->Attack, 7);
    b->DecHP(DamageResult(EDamageType::Normal, 100), "", HeadTextColorType::DecHp, 0);
    EXPECT_EQ(m->Attack, 9);
    SetRow({a, b});  // m has left the row
    // The event is raised by hand. The handler finds its carrier gone and marks the buff removed;
    // attack already gained stays at 9.
    GameEventMgr::Instance().ExecuteEvent(GlobalVariable::Event_Card_die);
    EXPECT_TRUE(BM(m).GetABuffByID(kRage)->bremove);
    EXPECT_EQ(m->Attack, 9);
    GameEventMgr::Instance().ExecuteEvent(GlobalVariable::Event_Card_die);
    EXPECT_EQ(m->Attack, 9);
}

// The card and its buffs are destroyed at the end of the inner scope while the event lives on. A
// handler left registered would be run by a's death for a card that no longer exists.
TEST_F(Buffs, ACardThatLeavesWithoutDyingTakesItsHandlerAlong) {
    auto a = Card(11, 1);
    SetRow({a});
    {
        auto fled = Card(10, 0);
        BM(fled).AddBuff(kRage, 1);
    }  // gone without a death step
    a->DecHP(DamageResult(EDamageType::Normal, 100), "", HeadTextColorType::DecHp, 0);
    EXPECT_TRUE(a->BDie());
}

TEST_F(Buffs, MissingRowsAndIdZeroAddNothing) {
    ExpectLog missing("@@@  添加buff失败  数据空  id=999");
    auto m = Card(10);
    EXPECT_EQ(BM(m).AddBuff(0, 1), nullptr);
    EXPECT_EQ(BM(m).AddBuff(999, 1), nullptr);
    EXPECT_TRUE(BM(m).buffList.empty());
    bool logged = false;
    // The log is searched for the exact text, id included, so a change to the wording has to be
    // made in both strings of this test.
    for (const auto& e : eng::Log::Captured())
        if (e.message == "@@@  添加buff失败  数据空  id=999") logged = true;
    EXPECT_TRUE(logged);
}

// The two survivors are checked by index, so purging must also keep the order of the rest. kAttr
// stays although it lowers defence: the type decides, not the effect.
TEST_F(Buffs, PurgeTakesOnlyPoisonBleedAndCurse) {
    auto m = Card(10);
    for (int id : {kPoison, kBleed, kCurse, kAttr, kPlain}) BM(m).AddBuff(id, 1);
    BM(m).Jinghua();
    ASSERT_EQ(BM(m).buffList.size(), 2u);
    EXPECT_EQ(BM(m).buffList[0]->BuffID, kAttr);
    EXPECT_EQ(BM(m).buffList[1]->BuffID, kPlain);
    EXPECT_EQ(m->Attack, 8) << "the attribute buff stays on";
}

TEST_F(Buffs, LookupsByTypeIncludeRemovedButPresenceDoesNot) {
    auto m = Card(10);
    auto b = BM(m).AddBuff(kBleed, 1);
    // Set by hand so that the buff is marked but still in the list, a state in which the two kinds
    // of lookup differ.
    b->bremove = true;
    EXPECT_EQ(BM(m).GetABuffbyType(BuffType_liuxue), b);
    EXPECT_EQ(BM(m).GetBuffbyType(BuffType_liuxue).size(), 1u);
    EXPECT_FALSE(BM(m).BHaveBuffType(BuffType_liuxue));
}

TEST_F(Buffs, AllSeventyNineTypesHaveDistinctValues) {
    // The set drops duplicates, so two types sharing a value would make it smaller than 79. It is
    // also sorted, so its first and last elements are the lowest and highest type values.
    std::set<int> seen(std::begin(kAllBuffTypes), std::end(kAllBuffTypes));
    EXPECT_EQ(seen.size(), 79u);
    EXPECT_EQ(*seen.begin(), BuffType_Null);
    EXPECT_EQ(*seen.rbegin(), BuffType_monster_stealgold);
    EXPECT_EQ(BuffType_attchange_level, 65);
    EXPECT_EQ(BuffType_monster_chongfeng, 101);
}

// Zhufu rows are id, type and layers. Type 1 rows (1 to 4) are the blessings and type 2 rows (6
// and 7) the curses; each id also names the buff row that the hero receives.
class Blessings : public Buffs {
  protected:
    void SetUp() override {
        Buffs::SetUp();
        LoadBuffs({{.id = 1, .type = BuffType_Attribute, .attrIds = {1}, .attrs = {1}},
                   {.id = 2, .type = BuffType_Attribute, .attrIds = {2}, .attrs = {1}},
                   {.id = 3, .type = BuffType_Attribute, .attrIds = {4}, .attrs = {1}},
                   {.id = 4, .type = BuffType_Attribute, .attrIds = {5}, .attrs = {1}},
                   {.id = 6, .type = BuffType_Attribute, .attrIds = {1}, .attrs = {-1}},
                   {.id = 7, .type = BuffType_Attribute, .attrIds = {2}, .attrs = {-1}}});
        LoadZhufu({{1, 1, 2}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {6, 2, 1}, {7, 2, 3}});
    }
};

TEST_F(Blessings, EachBlessingIsNewUntilTheListStartsOver) {
    ExpectLog noTips("PanelManager: no tip layer");  // a card run without the UI
    auto hero = MakeHero();
    std::set<int> got;
    for (int i = 0; i < 2; ++i) {
        CreateAndAddZhufu(hero.get());
        got.insert(hero->haveZhufuList.back());
    }
    EXPECT_EQ(got.size(), 2u) << "no blessing twice while candidates are left";
    EXPECT_EQ(hero->haveZhufuList.size(), 2u);
    // With n = 4 candidates the limit is 4 - 3 = 1. The second call finds one received and goes
    // on; the third finds two, empties the list and then adds one, which leaves a size of 1.
    CreateAndAddZhufu(hero.get());
    EXPECT_EQ(hero->haveZhufuList.size(), 1u) << "with more than n - 3 received the list starts over";
    for (int id : hero->haveZhufuList) {
        ASSERT_TRUE(hero->buffManager->BHaveBuffByID(id));
        // Which blessing comes is not fixed by the test, so the layer count is checked only if it
        // was id 1, the one row with 2 layers.
        if (id == 1) {
            EXPECT_EQ(hero->buffManager->GetABuffByID(1)->Layer, 2);
        }
    }
}

TEST_F(Blessings, CursesAreNeverOnesTheHeroHolds) {
    auto hero = MakeHero();
    // Two curses exist, so two calls must hand out both in whichever order; a repeat would leave
    // one of the checks below failing.
    CreateAndAddZuzhou(hero.get());
    CreateAndAddZuzhou(hero.get());
    EXPECT_TRUE(hero->buffManager->BHaveBuffByID(6));
    EXPECT_TRUE(hero->buffManager->BHaveBuffByID(7));
    EXPECT_EQ(hero->buffManager->GetABuffByID(7)->Layer, 3);
    const size_t n = hero->buffManager->buffList.size();
    CreateAndAddZuzhou(hero.get());
    EXPECT_EQ(hero->buffManager->buffList.size(), n) << "no candidate left: nothing";
}

}  // namespace
}  // namespace cardtest
