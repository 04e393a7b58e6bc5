// Skill casts: every effect kind's outcome, target lists, the special
// timelines and the choice of cast class.
#include <gtest/gtest.h>

#include <functional>

#include "battle/run/card_skill_base.h"
#include "tests/battle/run/skill_fakes.h"
#include "tests/support/expect_log.h"

namespace {

// Checks what a skill cast leaves behind on fake cards, from single effect entries up to whole
// casts stepped frame by frame. The table of cases drives the first test: every case starts from
// fresh cards, runs its set-up, casts once and then checks hit points, buffs and recorded hits.
// Later tests build a cast by hand or get one from the manager, then either fire its effects at
// once or step it until the fake run records the end. Rows have to be loaded before a cast is
// built on them, and a cast that aims at a card needs its target first.
class SkillCast : public SkillTest {
  protected:
    // Casts skill row `r` by `caster` on `target` (effect list at once).
    void Cast(const SkillRow& r, SkillCard* caster, SkillCard* target, int level = 1) {
        // The table's cases share id 10, so every cast relies on this load taking the place of the
        // previous case's row.
        LoadSkills({r});
        CardSkillBase s(caster, r.id, level);
        // Setting the target by hand and firing the effects skips PlayInit and the frame steps, so
        // no timing enters into the result.
        s.Target = target;
        s.TriggerEff();
    }
};

// One effect entry, its set-up and what it must leave behind.
struct KindCase {
    // Shown by the scoped trace when a check fails; the leading number is the effect kind under
    // test.
    const char* name;
    SkillRow row;
    int level;
    // Runs on fresh cards just before the cast. `m` points at the fixture's three monsters, and
    // the cast is aimed at the first of them.
    std::function<void(SkillCast&, FakeCard& hero, FakeCard* m)> setup;
    std::function<void(FakeCard& hero, FakeCard* m)> check;
};

std::vector<KindCase> Cases() {
    auto none = [](SkillCast&, FakeCard&, FakeCard*) {};
    return {
        {"1 damage x3 on all monsters",
         {.id = 10, .type = {1}, .targets = {3}, .v1 = {100}, .v3 = {3}},
         1,
         none,
         [](FakeCard&, FakeCard* m) {
             for (int i = 0; i < 3; ++i) {
                 ASSERT_EQ(m[i].hits.size(), 3u) << i;
                 EXPECT_EQ(m[i].hits[0].kind, SkillHit::Skill);
             }
             // Attack 10 at 100 % is 10 a hit, so three hits bring 100 down to 70.
             EXPECT_EQ(m[0].hp, 70);
         }},
        {"1 damage x3=0 strikes once, growth by level",
         {.id = 10, .type = {1}, .targets = {2}, .v1 = {100}, .v3 = {0}, .add = {50}},
         2,
         none,
         [](FakeCard&, FakeCard* m) {
             // v1 100 plus add 50 for each of 2 levels makes the 200 %: growth counts the full
             // level, not the level less one.
             ASSERT_EQ(m[0].hits.size(), 1u);
             EXPECT_EQ(m[0].hits[0].value, 20);  // 10 attack x 200 %
         }},
        {"1 damage x3<0 not at all",
         {.id = 10, .type = {1}, .targets = {2}, .v1 = {100}, .v3 = {-1}},
         1,
         none,
         [](FakeCard&, FakeCard* m) { EXPECT_TRUE(m[0].hits.empty()); }},
        {"2 heals % of max hp",
         {.id = 10, .type = {2}, .targets = {1}, .v1 = {25}, .v2 = {1}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard*) { h.hp = 10; },
         [](FakeCard& h, FakeCard*) { EXPECT_EQ(h.hp, 35); }},
        {"2 gains % of max mp",
         {.id = 10, .type = {2}, .targets = {1}, .v1 = {25}, .v2 = {0}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard*) { h.mp = 0; },
         [](FakeCard& h, FakeCard*) { EXPECT_EQ(h.mp, 25); }},
        {"3 and 27 do nothing at cast",
         {.id = 10, .type = {3, 27, 99}, .targets = {1, 2, 2}, .v1 = {5, 5, 5}, .v2 = {1, 1, 1}},
         1,
         none,
         [](FakeCard& h, FakeCard* m) {
             // The first entry aims at the hero and the other two at the monster, so both sides
             // are checked for being left alone.
             EXPECT_EQ(h.changed[1], 0);
             EXPECT_TRUE(m[0].hits.empty());
         }},
        {"4 buff with v layers",
         {.id = 10, .type = {4}, .targets = {3}, .v1 = {2}, .v2 = {700}, .add = {1}},
         3,
         none,
         [](FakeCard& h, FakeCard* m) {
             // Layers are v1 2 plus add 1 x level 3, which is 5, on every monster because target
             // kind 3 takes the whole row.
             for (int i = 0; i < 3; ++i) EXPECT_EQ(m[i].BuffLayers(700), 5);
             EXPECT_EQ(m[0].ById(700)->adder, &h);
         }},
        {"5 damage only on cards that have not acted",
         {.id = 10, .type = {5}, .targets = {3}, .v1 = {100}, .v3 = {2}},
         1,
         [](SkillCast&, FakeCard&, FakeCard* m) { m[1].firstAttacked = false; },
         [](FakeCard&, FakeCard* m) {
             // Here firstAttacked still being true is what counts as not having acted. m[1], set
             // to false, is passed over, while the others take v3 = 2 hits.
             EXPECT_EQ(m[0].hits.size(), 2u);
             EXPECT_TRUE(m[1].hits.empty());
         }},
        {"6 buff only on cards that have not acted",
         {.id = 10, .type = {6}, .targets = {3}, .v1 = {1}, .v2 = {700}},
         1,
         [](SkillCast&, FakeCard&, FakeCard* m) { m[2].firstAttacked = false; },
         [](FakeCard&, FakeCard* m) {
             EXPECT_TRUE(m[0].HasBuff(700));
             EXPECT_FALSE(m[2].HasBuff(700));
         }},
        {"7 poison burst then removed",
         {.id = 10, .type = {7}, .targets = {2}, .v1 = {4}},
         1,
         [](SkillCast&, FakeCard&, FakeCard* m) { m[0].buffs.push_back({.id = 33, .type = 2, .layers = 5}); },
         [](FakeCard&, FakeCard* m) {
             ASSERT_EQ(m[0].hits.size(), 1u);
             // The burst is layers times v1: 5 x 4 = 20. The buff is recognised by its type 2, not
             // by its id, and goes away once it has been paid out.
             EXPECT_EQ(m[0].hits[0].value, 20);
             EXPECT_FALSE(m[0].HasBuff(33));
         }},
        {"9 monster cooldowns by x1 without growth",
         {.id = 10, .type = {9}, .targets = {2}, .v1 = {2}, .add = {10}},
         3,
         [](SkillCast&, FakeCard&, FakeCard* m) {
             m[0].skills = {SkillData{.Level = 1, .ID = 5, .CD = 1, .CastType = ECast_Active},
                            SkillData{.Level = 1, .ID = 6, .CD = 0, .CastType = ECast_Passive}};
         },
         [](FakeCard&, FakeCard* m) {
             // 1 + v1 2 = 3. With growth, add 10 at level 3 would put 30 more on top. The passive
             // skill keeps its 0.
             EXPECT_EQ(m[0].skills[0].CD, 3);
             EXPECT_EQ(m[0].skills[1].CD, 0);
         }},
        {"10 max-hp strike: self direct, targets double",
         {.id = 10, .type = {10}, .targets = {3}, .v1 = {10}},
         1,
         none,
         [](FakeCard& h, FakeCard* m) {
             ASSERT_EQ(h.hits.size(), 1u);
             // 10 % of 100 max hp costs the caster 10, and a target takes twice that, 20.
             EXPECT_EQ(h.hits[0].value, 10);
             EXPECT_EQ(h.hits[0].dtype, 1);
             EXPECT_EQ(m[1].hits[0].value, 20);
             EXPECT_EQ(m[1].hits[0].kind, SkillHit::Normal);
         }},
        {"11 clears shown buffs of others",
         {.id = 10, .type = {11}, .targets = {2}},
         1,
         [](SkillCast& t, FakeCard& h, FakeCard* m) {
             // Just one of the three meets both conditions, shown and added by someone other than
             // the caster. The first fails on its adder and the third on being hidden.
             m[0].buffs.push_back({.id = 1, .adder = &h});
             m[0].buffs.push_back({.id = 2, .adder = &m[0]});
             m[0].buffs.push_back({.id = 3, .adder = &m[0], .shown = false});
         },
         [](FakeCard&, FakeCard* m) {
             EXPECT_TRUE(m[0].HasBuff(1));
             EXPECT_FALSE(m[0].HasBuff(2));
             EXPECT_TRUE(m[0].HasBuff(3));
         }},
        {"12 drain: twice attack beats 10% of 1000",
         {.id = 10, .type = {12}, .targets = {2}, .v1 = {10}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard* m) {
             // Twice the attack is 160 and 10 % of 1000 is 100, so the larger one is used.
             // Starting at 1 hp with a maximum of 1000 leaves room for the whole drain to come
             // back: 1 + 160 = 161.
             h.attack = 80;
             h.hp = 1;
             h.maxHp = 1000;
             m[0].maxHp = m[0].hp = 1000;
         },
         [](FakeCard& h, FakeCard* m) {
             EXPECT_EQ(m[0].hits[0].value, 160);
             EXPECT_EQ(m[0].hits[0].dtype, 1);
             EXPECT_EQ(h.hp, 161);
         }},
        {"12 drain: 10% of 5000",
         {.id = 10, .type = {12}, .targets = {2}, .v1 = {10}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard* m) {
             // The hero's maximum stays at 100 here, so a hit of 500 shows that the percentage is
             // taken from the target's maximum. It also beats twice the attack, 160.
             h.attack = 80;
             m[0].maxHp = m[0].hp = 5000;
         },
         [](FakeCard&, FakeCard* m) { EXPECT_EQ(m[0].hits[0].value, 500); }},
        {"13 survivor hits back v times",
         {.id = 10, .type = {13}, .targets = {2}, .v1 = {2}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard* m) {
             // 1000 hp lets the target outlive both strikes, so it answers with two hits of its
             // own.
             h.attack = 10;
             m[0].hp = m[0].maxHp = 1000;
         },
         [](FakeCard& h, FakeCard* m) {
             EXPECT_EQ(m[0].hits.size(), 2u);
             ASSERT_EQ(h.hits.size(), 2u);
             EXPECT_EQ(h.hits[0].value, 10);
         }},
        {"13 a killed target does not hit back",
         {.id = 10, .type = {13}, .targets = {2}, .v1 = {2}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard* m) {
             // If a strike takes the full 60, the first leaves 40 hp and the second kills.
             // Expecting no hit on the hero then means that replies wait until all strikes have
             // landed.
             h.attack = 60;
             m[0].hp = 100;
         },
         [](FakeCard& h, FakeCard*) { EXPECT_TRUE(h.hits.empty()); }},
        {"14 doubles poison and curse",
         {.id = 10, .type = {14}, .targets = {2}},
         1,
         [](SkillCast&, FakeCard&, FakeCard* m) {
             m[0].buffs.push_back({.id = 33, .type = 2, .layers = 3});
             m[0].buffs.push_back({.id = 34, .type = 3, .layers = 2});
         },
         [](FakeCard&, FakeCard* m) {
             // Types 2 and 3 double in place: 3 layers become 6 and 2 become 4.
             EXPECT_EQ(m[0].BuffLayers(33), 6);
             EXPECT_EQ(m[0].BuffLayers(34), 4);
         }},
        {"15 cleanses caster",
         {.id = 10, .type = {15}, .targets = {1}},
         1,
         none,
         [](FakeCard& h, FakeCard*) { EXPECT_TRUE(h.jinghua); }},
        {"16 armour break by x1",
         {.id = 10, .type = {16}, .targets = {2}, .v1 = {4}, .add = {100}},
         5,
         [](SkillCast&, FakeCard&, FakeCard* m) { m[0].baseDef = m[0].defense = 10; },
         [](FakeCard&, FakeCard* m) {
             // Growth must stay out: add 100 at level 5 would break 500 more. The loss goes into
             // the added defence, and UpdateAtt then rebuilds 10 - 4 = 6, which is why the set-up
             // fills baseDef as well.
             EXPECT_EQ(m[0].addAtt[2], -4);
             EXPECT_EQ(m[0].defense, 6);
         }},
        {"17 shield bash at least 1",
         {.id = 10, .type = {17}, .targets = {2}, .v1 = {50}},
         1,
         none,
         [](FakeCard&, FakeCard* m) { EXPECT_EQ(m[0].hits[0].value, 1); }},
        {"18 self wound then buff",
         {.id = 10, .type = {18}, .targets = {1}, .v1 = {10}, .v2 = {701}},
         1,
         none,
         [](FakeCard& h, FakeCard*) {
             // v1 10 shows up twice, as a direct hit of 10 and as 10 layers of the buff named in
             // v2.
             EXPECT_EQ(h.hits[0].value, 10);
             EXPECT_EQ(h.hits[0].dtype, 1);
             EXPECT_EQ(h.BuffLayers(701), 10);
         }},
        {"19 flat heal / flat magic",
         {.id = 10, .type = {19, 19}, .targets = {1, 1}, .v1 = {7, 3}, .v2 = {1, 0}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard*) {
             // v2 picks what is restored, 1 for hit points and 0 for magic. Both values start low
             // enough for the flat amounts to fit under the maximum.
             h.hp = 50;
             h.mp = 0;
         },
         [](FakeCard& h, FakeCard*) {
             EXPECT_EQ(h.hp, 57);
             EXPECT_EQ(h.mp, 3);
         }},
        {"20 hit points into magic",
         {.id = 10, .type = {20}, .targets = {1}, .v1 = {20}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard*) { h.mp = 0; },
         [](FakeCard& h, FakeCard*) {
             // 20 % of 100 hit points leave the hero and arrive as 20 magic.
             EXPECT_EQ(h.hp, 80);
             EXPECT_EQ(h.mp, 20);
         }},
        {"21 life steal only when hp changed",
         {.id = 10, .type = {21, 21}, .targets = {2, 2}, .v1 = {100, 100}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard* m) {
             // The first strike takes the target from 10 to 0 and heals 10. The second finds it at
             // 0 already, nothing changes, and no heal follows; a heal per strike would end at 70.
             h.hp = 50;
             m[0].hp = 10;
         },
         [](FakeCard& h, FakeCard*) { EXPECT_EQ(h.hp, 60); }},
        {"22 burns magic when the target has any",
         {.id = 10, .type = {22}, .targets = {2}, .v1 = {55}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard* m) {
             h.hp = 50;
             m[0].mp = m[0].maxMp = 20;
         },
         [](FakeCard& h, FakeCard* m) {
             EXPECT_EQ(m[0].mp, 14);  // trunc(10 x 0.55 + 0.5) = 6
             EXPECT_TRUE(m[0].hits.empty());
             // What was burned returns to the hero as hit points, 50 + 6, and the magic loss takes
             // the place of a hit.
             EXPECT_EQ(h.hp, 56);
         }},
        {"22 hurts when the target has none",
         {.id = 10, .type = {22}, .targets = {2}, .v1 = {55}},
         1,
         none,
         [](FakeCard&, FakeCard* m) { EXPECT_EQ(m[0].hits[0].value, 6); }},
        {"23 hero heals itself",
         {.id = 10, .type = {23}, .targets = {1}, .v1 = {100}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard*) { h.hp = 50; },
         [](FakeCard& h, FakeCard*) { EXPECT_EQ(h.hp, 60); }},
        {"24 attack and defence trade",
         {.id = 10, .type = {24}, .targets = {2}},
         1,
         [](SkillCast&, FakeCard&, FakeCard* m) {
             m[0].baseAtk = m[0].attack = 30;
             m[0].baseDef = m[0].defense = 0;
         },
         [](FakeCard&, FakeCard* m) {
             // A plain swap would leave attack at 0, but it stops at 1. The base value stays 30,
             // so the trade lives in the added values: UpdateAtt reaches 1 from 30 with -29.
             EXPECT_EQ(m[0].attack, 1);
             EXPECT_EQ(m[0].defense, 30);
             EXPECT_EQ(m[0].baseAtk, 30);
         }},
        {"25 defence 9 loses 5",
         {.id = 10, .type = {25}, .targets = {2}},
         1,
         [](SkillCast&, FakeCard&, FakeCard* m) { m[0].defense = 9; },
         [](FakeCard&, FakeCard* m) { EXPECT_EQ(m[0].changed[2], -5); }},
        {"25 defence 15 loses 7",
         {.id = 10, .type = {25}, .targets = {2}},
         1,
         [](SkillCast&, FakeCard&, FakeCard* m) { m[0].defense = 15; },
         [](FakeCard&, FakeCard* m) { EXPECT_EQ(m[0].changed[2], -7); }},
        {"26 buffs both sides with 5 layers",
         {.id = 10, .type = {26}, .targets = {2}, .v2 = {801}, .v3 = {802}},
         1,
         none,
         [](FakeCard& h, FakeCard* m) {
             // v2 names the caster's buff and v3 the target's. The row gives neither v1 nor
             // growth, so the 5 layers do not come from it.
             EXPECT_EQ(h.BuffLayers(801), 5);
             EXPECT_EQ(m[0].BuffLayers(802), 5);
             EXPECT_EQ(m[0].ById(802)->skillId, 10);
         }},
        {"28 hero heals itself by attack",
         {.id = 10, .type = {28}, .targets = {1}, .v1 = {150}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard*) { h.hp = 50; },
         [](FakeCard& h, FakeCard*) { EXPECT_EQ(h.hp, 65); }},
        {"later entries see earlier results",
         {.id = 10, .type = {1, 21}, .targets = {2, 2}, .v1 = {1000, 100}},
         1,
         [](SkillCast&, FakeCard& h, FakeCard*) { h.hp = 50; },
         [](FakeCard& h, FakeCard* m) {
             // 1000 % of attack 10 is exactly the target's 100 hp. The second entry therefore
             // meets a dead card, which shows that entries run in order on live values.
             EXPECT_EQ(m[0].hp, 0);
             EXPECT_EQ(h.hp, 50) << "a dead target's hp does not change, so no heal";
         }},
    };
}

TEST_F(SkillCast, EveryEffectKindByTable) {
    for (const KindCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Assigning a fresh card keeps its address, so the run's row still points at the right
        // cards. It also clears heroCard.slots, so in this test the hero's Skills() is the card's
        // own list.
        heroCard = FakeCard{};
        heroCard.hero = true;
        heroCard.monster = false;
        heroCard.maxMp = heroCard.mp = 100;
        for (auto& card : m) card = FakeCard{};
        c.setup(*this, heroCard, m);
        Cast(c.row, &heroCard, &m[0], c.level);
        c.check(heroCard, m);
    }
}

TEST_F(SkillCast, KillingStrikeTeachesTheVictimsSkills) {
    LoadSkills(
        {{.id = 10, .type = {8}, .targets = {2}, .v1 = {1000}}, {.id = 51, .type = {1}, .targets = {2}}});
    // Both monsters carry skill 51, so whether the victim dies is the one thing that decides if it
    // is learned.
    m[0].skills = {SkillData{.Level = 1, .ID = 51}};
    m[1].skills = {SkillData{.Level = 1, .ID = 51}};
    // The strike does 1000 % of 10 = 100. That is far too little here, but exactly enough for m[0]
    // with its default 100 hp.
    m[1].hp = 100000;
    CardSkillBase s(&heroCard, 10, 1);
    s.Target = &m[1];
    s.TriggerEff();
    // The survivor has to come first: once the kill has taught skill 51, the slots would hold it
    // and this check could not pass.
    EXPECT_FALSE(slots->BHaveSkill(51)) << "survivor: nothing learned";
    s.Target = &m[0];
    s.TriggerEff();
    EXPECT_TRUE(slots->BHaveSkill(51));
}

TEST_F(SkillCast, MonsterHealersPickTheRowsMonsters) {
    LoadSkills({{.id = 10, .type = {23}, .targets = {1}, .v1 = {100}},
                {.id = 11, .type = {28}, .targets = {1}, .v1 = {100}}});
    m[0].hp = 50;
    m[1].hp = 30;
    m[2].hp = 0;  // dead cards are skipped
    CardSkillBase mini(&m[0], 10, 0);
    // The target is set to the hero on purpose, to show that kind 23 cast by a monster picks its
    // own target.
    mini.Target = &heroCard;
    mini.TriggerEff();
    // m[1] has the lowest hit points among the living and gains 100 % of attack 10. m[2] at 0
    // would win if dead cards counted.
    EXPECT_EQ(m[1].hp, 40);
    EXPECT_EQ(mini.Target, &m[1]);
    CardSkillBase all(&m[0], 11, 0);
    // No target is set, as kind 28 cast by a monster goes through the row. m[1] starts from the 40
    // the first cast left it.
    all.TriggerEff();
    EXPECT_EQ(m[0].hp, 60);
    EXPECT_EQ(m[1].hp, 50);
    EXPECT_EQ(m[2].hp, 0);
}

TEST_F(SkillCast, TargetLists) {
    LoadSkills({{.id = 10}});
    // With an empty slot and an item card in the row, m[0] is the one card left that a row-wide
    // target list may return.
    run.row[1] = nullptr;
    m[2].monster = false;  // an item card
    CardSkillBase s(&heroCard, 10, 1);
    EXPECT_EQ(s.GetTargetList(1), std::vector<SkillCard*>{&heroCard});
    // A missing target gives an empty list, not a list holding null, so effects have nothing to
    // loop over.
    EXPECT_TRUE(s.GetTargetList(2).empty()) << "no target yet";
    s.Target = &m[0];
    EXPECT_EQ(s.GetTargetList(3), std::vector<SkillCard*>{&m[0]});
    EXPECT_TRUE(s.GetTargetList(4).empty());
    CardSkillBase mon(&m[0], 10, 1);
    mon.Target = &heroCard;
    // Target kind 3 depends on the caster's side: for a monster it means the hero, not the row.
    EXPECT_EQ(mon.GetTargetList(3), std::vector<SkillCard*>{&heroCard});
    EXPECT_EQ(s.GetMiniHP(), &m[0]);
}

TEST_F(SkillCast, ManagerChoosesTheCastClassById) {
    LoadSkills({{.id = 211, .v1 = {6}}, {.id = 221}, {.id = 229}, {.id = 234}, {.id = 1}});
    auto& mgr = CardSkillManager::Instance();
    EXPECT_NE(dynamic_cast<Skill_211*>(mgr.GetSkillInstance(&heroCard, 211, 1).get()), nullptr);
    EXPECT_NE(dynamic_cast<Skill_221*>(mgr.GetSkillInstance(&heroCard, 221, 1).get()), nullptr);
    // 234 shares its class with 221.
    EXPECT_NE(dynamic_cast<Skill_221*>(mgr.GetSkillInstance(&heroCard, 234, 1).get()), nullptr);
    EXPECT_NE(dynamic_cast<Skill_229*>(mgr.GetSkillInstance(&heroCard, 229, 1).get()), nullptr);
    auto plain = mgr.GetSkillInstance(&heroCard, 1, 1);
    // dynamic_cast would also accept a derived cast class, so the exact type is compared to show
    // that an ordinary id gets the plain one.
    EXPECT_EQ(typeid(*plain), typeid(CardSkillBase));
    EXPECT_EQ(plain->effstr, "kz_card_click_effectpkg");
    EXPECT_FLOAT_EQ(plain->endTime, 0.8f);
}

// Runs a cast's frame steps until its end (at most 200 frames); returns the frames.
int RunCast(CardSkillBase& s, FakeRun& run) {
    int f = 0;
    // The end is seen through the run's `ended` list, so it must be empty before the call or no
    // step is made. The cap of 200 frames, about 6.7 s, keeps a cast that never ends from hanging
    // the test.
    while (run.ended.empty() && f < 200) {
        s.Update(1.0f / 30);
        ++f;
    }
    return f;
}

TEST_F(SkillCast, Skill211StrikesSixTimesAndASurvivorPunishes) {
    LoadSkills({{.id = 211, .type = {1}, .targets = {2}, .v1 = {6}}});
    // 1000 hp keeps the target alive through all six strikes, so each one is answered and the hero
    // takes six hits too.
    m[0].hp = m[0].maxHp = 1000;
    auto s = CardSkillManager::Instance().GetSkillInstance(&heroCard, 211, 0);
    s->PlayInit(&m[0]);
    const int frames = RunCast(*s, run);
    EXPECT_EQ(m[0].hits.size(), 6u);
    EXPECT_EQ(heroCard.hits.size(), 6u);
    EXPECT_GE(frames, 30);  // the sixth strike lands at 1.0 s
    EXPECT_LE(frames, 32);
    EXPECT_EQ(run.ended.size(), 1u);
    // One more step after the end must not report the end a second time.
    s->Update(1.0f / 30);
    EXPECT_EQ(run.ended.size(), 1u);
}

TEST_F(SkillCast, Skill221And234StrikeRandomMonsters) {
    LoadSkills({{.id = 221, .type = {1}, .v1 = {50}}, {.id = 234, .type = {1}, .v1 = {4}}});
    // The strikes pick their victims at random, so the pool is large enough that nobody dies and
    // drops out halfway.
    for (auto& c : m) c.hp = c.maxHp = 10000;
    auto s = CardSkillManager::Instance().GetSkillInstance(&heroCard, 221, 0);
    s->PlayInit(&m[0]);
    RunCast(*s, run);
    int total = 0;
    for (auto& c : m) {
        total += static_cast<int>(c.hits.size());
        for (auto& h : c.hits) EXPECT_EQ(h.value, 5);  // 50 % of 10
    }
    // How the strikes spread over the row is random; their number is fixed, so the sum is checked.
    EXPECT_EQ(total, 6);

    for (auto& c : m) c.hits.clear();
    // Without this RunCast would return at once on the end left by the first cast.
    run.ended.clear();
    auto s2 = CardSkillManager::Instance().GetSkillInstance(&heroCard, 234, 0);
    s2->PlayInit(&m[0]);
    RunCast(*s2, run);
    total = 0;
    for (auto& c : m) {
        total += static_cast<int>(c.hits.size());
        // In 221's row v1 50 is a percentage. Here v1 4 matches the number of strikes and each
        // does the full attack of 10; as a percentage it would truncate to 0.
        for (auto& h : c.hits) EXPECT_EQ(h.value, 10);
    }
    EXPECT_EQ(total, 4);

    // With no monster left the strikes fall on nothing and the cast still ends.
    run.ended.clear();
    run.row = {nullptr, nullptr, nullptr};
    auto s3 = CardSkillManager::Instance().GetSkillInstance(&heroCard, 221, 0);
    s3->PlayInit(&m[0]);
    RunCast(*s3, run);
    EXPECT_EQ(run.ended.size(), 1u);
}

TEST_F(SkillCast, Skill229ThreeWavesOverTheRow) {
    LoadSkills({{.id = 229, .type = {1}, .v1 = {100}}});
    for (auto& c : m) c.hp = c.maxHp = 10000;
    auto s = CardSkillManager::Instance().GetSkillInstance(&heroCard, 229, 0);
    s->PlayInit(&m[0]);
    const int frames = RunCast(*s, run);
    // Each wave strikes every card in the row once, so three waves give nine hits, three per card.
    for (auto& c : m) EXPECT_EQ(c.hits.size(), 3u);
    // Frames over 30 are seconds. The tolerance lets the end fall on frame 22 or 23, since 0.75 s
    // is not a whole number of frames.
    EXPECT_NEAR(frames / 30.0, 0.75, 0.05);
}

TEST_F(SkillCast, CastWithoutTargetLogsAndShowsNothing) {
    ExpectLog noTarget("play skill Target == null");
    LoadSkills({{.id = 1}});
    CardSkillBase s(&heroCard, 1, 1);
    // The captured output is thrown away; the log line itself is expected through noTarget, which
    // must exist before the call.
    testing::internal::CaptureStdout();
    s.PlayInit(nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.Target, nullptr);
}

}  // namespace
