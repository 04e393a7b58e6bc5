// What new and dying cards do with the buffs around them: the hero's
// new-card and kill buffs, a dying monster's buffs for the row and the hero,
// a monster's own skills, and the resumed hero.
#include <gtest/gtest.h>

#include "battle/run/battlelogic.h"
#include "battle/run/card_skill_card.h"
#include "battle/run/hero_skill_slots.h"
#include "engine/event_log.h"
#include "save/battle_save_data.h"
#include "tests/battle/run/card_env.h"
#include "tests/support/expect_log.h"

namespace cardtest {
namespace {

// The last three ids are the buffs handed out by the others through v2 or v3, so the tests can
// tell from them who received what.
enum : int {
    kNewItem = 1,
    kNewMonsterDef = 2,
    kHeroGainOnMonster = 3,
    kMonsterGain = 4,
    kBossBuffs = 5,
    kKillAddBuff = 6,
    kBossAtt = 7,
    kBossFull = 8,
    kDieRowAtt = 9,
    kDieHeroBuff = 10,
    kDieRowBuff = 11,
    kGift = 12,
    kGift2 = 13,
    kPassive = 14,
};

// The hero is a member because HB() reaches through it; a test must assign it from MakeHero()
// before calling HB(). The tests that also set the stub do so before making the card or hero that
// reads it.
class Kills : public CardTest {
  protected:
    void SetUp() override {
        CardTest::SetUp();
        // For the rows that hand out a buff, v1 is the number of layers and v3 the buff given;
        // kBossBuffs gives two, named in v2 and v3. kMonsterGain also uses v2, which raises its
        // one layer to 2.
        LoadBuffs({
            {.id = kNewItem, .type = BuffType_newcard_notmonster_AddHPorMP, .v1 = 7},
            {.id = kNewMonsterDef, .type = BuffType_newcard_monster_decDefence, .v1 = -3},
            {.id = kHeroGainOnMonster, .type = BuffType_newcard_monster_addherobuff, .v1 = 2, .v3 = kGift},
            {.id = kMonsterGain,
             .type = BuffType_newcard_monster_addmonsterbuff,
             .v1 = 1,
             .v2 = 1,
             .v3 = kGift2},
            {.id = kBossBuffs, .type = BuffType_newcard_boss_addbuff, .v1 = 4, .v2 = kGift, .v3 = kGift2},
            {.id = kKillAddBuff, .type = BuffType_kill_addbuff, .v1 = 3, .v3 = kGift},
            {.id = kBossAtt, .type = BuffType_killboss_addatt},
            {.id = kBossFull, .type = BuffType_killboss_addallhpandmp},
            {.id = kDieRowAtt, .type = BuffType_monster_cardDie_addAllattack, .v1 = 4},
            {.id = kDieHeroBuff, .type = BuffType_monster_cardDie_addHerobuff, .v1 = 2, .v3 = kGift},
            {.id = kDieRowBuff, .type = BuffType_monster_cardDie_addCardbuff, .v1 = 1, .v3 = kGift2},
            {.id = kGift, .type = BuffType_Null, .tick = 1},
            {.id = kGift2, .type = BuffType_Null},
            {.id = kPassive, .type = BuffType_Null},
        });
        // Skill 50 is passive and gives the buff named in v2, with v1 = 2 layers plus add = 1 per
        // level. Skill 51 is a cast skill with a cooldown of 3.
        LoadSkills({{.id = 50, .cast = 2, .type = {4}, .v1 = {2}, .v2 = {kPassive}, .add = {1}},
                    {.id = 51, .cast = 1, .maxcd = 3}});
        LoadCards({{.id = 10, .att = {50, 5, 4}},
                   {.id = 11, .att = {10, 2, 0}},
                   {.id = 12, .att = {10, 2, 0}, .skills = {50, 51, 0}},
                   {.id = 20, .type = ECardType_HP, .att = {30}}});
    }
    BuffManager& HB() { return *hero->buffManager; }
    std::shared_ptr<CHero> hero;
};

TEST_F(Kills, NewCardsMeetTheHerosBuffs) {
    hero = MakeHero();
    // Both values are set well below their maxima, so the 7 points fit wherever they go. The test
    // checks the sum because either of the two may receive them.
    hero->HP = 50;
    hero->MP = 0;
    HB().AddBuff(kNewItem, 1);
    Card(20);
    EXPECT_EQ(hero->HP + hero->MP, 57) << "a new item card gives 7 health or magic";

    HB().AddBuff(kNewMonsterDef, 1);
    HB().AddBuff(kHeroGainOnMonster, 1);
    HB().AddBuff(kMonsterGain, 1);
    // Making the card is what triggers the buffs, so they must be on the hero by now. Defence
    // drops from 4 to 4 - 3 = 1.
    auto m = Card(10);
    EXPECT_EQ(m->Defense, 1);
    auto gift = HB().GetABuffByID(kGift);
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->Layer, 2);
    EXPECT_FALSE(gift->bNew) << "marked not new, so it ticks this round";
    auto given = m->buffManager->GetABuffByID(kGift2);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->Layer, 2);

    stub.bossIds = {11};
    HB().AddBuff(kBossBuffs, 1);
    Card(11);
    // A boss is also a new monster: 2 layers from the first monster, 2 more for this one and 4
    // from the boss buff. The boss buff's second gift goes to the hero as well, not to the boss.
    EXPECT_EQ(HB().GetABuffByID(kGift)->Layer, 2 + 2 + 4);
    EXPECT_EQ(HB().GetABuffByID(kGift2)->Layer, 4);
}

// A card's tap writes its turn when the tap ends; a monster a skill kills
// writes one of its own.
TEST_F(Kills, ASkillsKillIsATurnOfTheRun) {
    hero = MakeHero();
    auto& b = Battlelogic::Instance();
    auto turns = [] {
        size_t n = 0;
        // The comparison yields a bool, which adds 1 for an entry of kind turn and 0 otherwise; an
        // entry without a kind counts as 0.
        for (const auto& e : eng::EventLog::Entries()) n += e.value("kind", "") == "turn";
        return n;
    };
    struct Case {
        EBattleState state;
        size_t turns;
    } cases[] = {{EBattleState_Normal, 0}, {EBattleState_skillPlay, 1}, {EBattleState_skillWait, 1}};
    for (const auto& c : cases) {
        auto m = Card(11);
        // The log also holds entries from earlier cases, so just the difference across the call is
        // compared.
        const size_t before = turns();
        b.battleState = c.state;
        b.CreateCardLoot(m.get());
        EXPECT_EQ(turns() - before, c.turns) << "state " << static_cast<int>(c.state);
    }
    // Battlelogic is a single shared instance, so a skill state left behind would reach the code
    // that runs next.
    b.battleState = EBattleState_Normal;
}

TEST_F(Kills, KillBuffsOfTheHeroPayOnDeathAndAfterAQuarterSecond) {
    hero = MakeHero();
    HB().AddBuff(kKillAddBuff, 1);
    HB().AddBuff(kBossAtt, 1);
    HB().AddBuff(kBossFull, 1);
    hero->HP = 10;
    hero->MP = 0;
    stub.bossIds = {11};
    auto boss = Card(11);
    boss->DecHP(DamageResult(EDamageType::Normal, 1000), "", HeadTextColorType::DecHp, 0);
    // The boss kill raises the maxima by 10 and attack and defence by 1. The refill reaches the
    // raised maxima, 110 and 60, and not the old 100 and 50, so the order of these two effects
    // matters.
    EXPECT_EQ(hero->MaxHp, 110);
    EXPECT_EQ(hero->MaxMp, 60);
    EXPECT_EQ(hero->Attack, 11);
    EXPECT_EQ(hero->Defense, 3);
    EXPECT_EQ(hero->HP, 110);
    EXPECT_EQ(hero->MP, 60);
    // The gift of the kill buff comes later than the stat rewards. It is still absent after 0.2
    // seconds and there after 0.3, with the 3 layers of v1.
    EXPECT_FALSE(HB().BHaveBuffByID(kGift));
    Advance(0.2);
    EXPECT_FALSE(HB().BHaveBuffByID(kGift));
    Advance(0.1);
    ASSERT_TRUE(HB().BHaveBuffByID(kGift));
    EXPECT_EQ(HB().GetABuffByID(kGift)->Layer, 3);
}

TEST_F(Kills, ADyingMonstersBuffsReachTheLivingRowAndTheHero) {
    hero = MakeHero();
    auto dying = Card(10, 0);
    auto alive = Card(11, 1);
    auto dead = Card(11, 2);
    // Setting HP directly makes the card count as dead without running its own death step, so it
    // stays in the row as a bystander.
    dead->HP = 0;
    SetRow({dying, alive, dead});
    dying->buffManager->AddBuff(kDieRowAtt, 1);
    dying->buffManager->AddBuff(kDieHeroBuff, 1);
    dying->buffManager->AddBuff(kDieRowBuff, 1);
    dying->DecHP(DamageResult(EDamageType::Normal, 100), "", HeadTextColorType::DecHp, 0);
    // 2 + 4 = 6: the dying card's v1 is added to the attack of its living neighbour.
    EXPECT_EQ(alive->Attack, 6);
    EXPECT_EQ(dead->Attack, 2) << "dead cards get nothing";
    EXPECT_EQ(HB().GetABuffByID(kGift)->Layer, 2);
    EXPECT_TRUE(alive->buffManager->BHaveBuffByID(kGift2));
    EXPECT_FALSE(dead->buffManager->BHaveBuffByID(kGift2));
}

TEST_F(Kills, MonsterSkillsStartOnFullCooldownAndPassivesGiveBuffs) {
    auto m = Card(12);
    // The zero in the card's skill list is skipped, which leaves two entries, with the cast skill
    // at index 1.
    ASSERT_EQ(m->SkillList.size(), 2u);
    EXPECT_EQ(m->SkillList[1].CD, 3);
    ASSERT_TRUE(m->buffManager->BHaveBuffByID(kPassive));
    // 2 layers as the base plus 1 for level 1. The buff also keeps the id of the skill that gave
    // it.
    EXPECT_EQ(m->buffManager->GetABuffByID(kPassive)->Layer, 3);
    EXPECT_EQ(m->buffManager->GetABuffByID(kPassive)->SkillID, 50);
    // The second argument names the skill just cast. With 0 the cooldown runs down by one; with 51
    // that skill goes back to its full 3.
    m->UpdateSkillCD(nullptr, 0);
    EXPECT_EQ(m->SkillList[1].CD, 2);
    m->UpdateSkillCD(nullptr, 51);
    EXPECT_EQ(m->SkillList[1].CD, 3) << "the cast skill starts over";
}

TEST_F(Kills, SkillsSeeTheCardThroughItsAdapter) {
    hero = MakeHero();
    auto m = Card(10);
    SkillCard* sm = m->AsSkillCard();
    SkillCard* sh = hero->AsSkillCard();
    EXPECT_TRUE(sm->IsMonster());
    EXPECT_TRUE(sh->IsHero());
    EXPECT_EQ(CardOf(sm), m.get());
    SkillHit hit;
    hit.kind = SkillHit::Skill;
    hit.value = 7;
    hit.attacker = sh;
    sm->DecHP(hit);
    // The hit takes its full value, 50 - 7 = 43; the card's defence of 4 isn't subtracted on this
    // path.
    EXPECT_EQ(sm->HP(), 43);
    sm->AddBuff(kGift2, 2, sh, 9);
    EXPECT_EQ(sm->BuffLayers(kGift2), 2);
    // The giver was passed as an adapter but is stored as the card behind it, so code that reads
    // the buff can compare it with ordinary cards.
    EXPECT_EQ(m->buffManager->GetABuffByID(kGift2)->Addunit(), hero.get());
    // The addresses are compared to show that the adapter hands out the hero's own slot list. A
    // copy would lose whatever a skill changes in it.
    EXPECT_EQ(&sh->Skills(), &sh->Slots()->SkillList);
}

TEST_F(Kills, AResumedHeroTakesItsBuffsSlotsAndNumbersBack) {
    // The expected message must be announced before MakeHero(), which is where the unknown id 999
    // is met and logged.
    ExpectLog missing("@@@  添加buff失败  数据空  id=999");
    auto& s = BattleSaveData::Instance();
    // The four buff arrays are parallel: index 0 describes one buff in all of them, index 1 the
    // next.
    s.buffid = {kGift, 999};
    s.buffLayer = {5, 1};
    s.buffLevel = {3, 1};
    s.buffSkillID = {51, 0};
    s.AddAtt = {0, 2, 0, 0, 0, 0};
    s.HP = 40;
    s.MP = 9;
    s.SkillNum = 10;
    s.SID[0] = 51;
    s.SCD[0] = 1;
    s.SLevel[0] = 2;
    s.SMaxLevel[0] = 6;
    // MakeHero() reads this switch, so the saved values above have to be complete before the call.
    stub.loadBattle = true;
    hero = MakeHero();
    EXPECT_EQ(hero->HP, 40);
    EXPECT_EQ(hero->MP, 9);
    // The saved bonus at index 1 is attack: 10 + 2 = 12.
    EXPECT_EQ(hero->Attack, 12);
    EXPECT_EQ(hero->SkillNum, 10);
    ASSERT_EQ(HB().buffList.size(), 1u) << "an unknown saved buff is skipped";
    EXPECT_EQ(HB().buffList[0]->Layer, 5);
    EXPECT_EQ(HB().buffList[0]->SkillLevel, 3);
    EXPECT_EQ(HB().buffList[0]->SkillID, 51);
    EXPECT_EQ(hero->SkillList[0].ID, 51);
    // The cooldown length isn't among the values set above; it comes from the skill's row. The
    // maximum level of 6 does come from the save.
    EXPECT_EQ(hero->SkillList[0].MaxCD, 3);
    EXPECT_EQ(hero->SkillList[0].MaxLevel, 6);
    EXPECT_TRUE(hero->BHaveSkill(51)) << "the slots hold the restored records";
    // The restored skill is at level 2 of 6, so it can still be learned again.
    EXPECT_TRUE(hero->BCouldAddSkill(51));
}

}  // namespace
}  // namespace cardtest
