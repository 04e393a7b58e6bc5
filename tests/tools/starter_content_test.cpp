// What the game's code relies on in the authored tables beyond what the
// content check enforces: unlock rules, the stage chain, fixed card ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "config/tables_json_gen.h"

namespace {

// Reads authored JSON tables into typed table objects and asserts relations between their rows, so
// that a content edit breaking the game's assumptions fails here. Each test loads fresh tables
// through a reader that turns a record name into a path under the content directory, then finds
// rows by id with a linear lookup. The tests share no state and can run in any order. Some pin
// exact ids and values, while others gather ids across several tables and check that each one
// resolves or that enough rows qualify.
template <class Table>
std::shared_ptr<Table> Load(const char* record) {
    std::ifstream in(std::filesystem::path(QORV_CONTENT_DIR) / "tables" / (std::string(record) + ".json"));
    auto t = std::make_shared<Table>();
    tables::FromJson(*t, tables::Json::parse(in));
    return t;
}

// Scans in file order and returns the first row with the id, or null when there is none. The
// result shares ownership of the row, so it stays valid even when the table was a temporary.
// Callers assert on null before reading a row whose absence should be reported by id.
template <class Table>
std::shared_ptr<typename Table::Row> Row(const Table& t, int id) {
    for (const auto& r : t.Data())
        if (r->Id() == id) return r;
    return nullptr;
}

TEST(StarterContent, HeroesUnlockAsTheHeroScreenExpects) {
    auto heroes = Load<HeroConfigTable>("HeroConfig");
    // Must stop the test when it fails, because the next lines index positions 0 to 7 directly.
    // Ids have to match positions too: hero 1 sits at index 0 and hero 8 at index 7.
    ASSERT_GE(heroes->Data().size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(heroes->Data()[i]->Id(), i + 1);
    const auto& first = heroes->Data()[0]->Skillidlist();
    EXPECT_NE(std::find(first.begin(), first.end(), 1), first.end()) << "hero 1 starts with skill 1";
    // A value of -1 means the exact number is left open to the content. Hero 4 must have exactly
    // 600, while hero 6 passes with any positive value as long as its type is 1000.
    struct Unlock {
        int hero, type, value;
    } unlocks[] = {{4, 0, 600}, {5, 0, 800}, {6, 1000, -1}, {7, 1001, -1}, {8, 1002, -1}};
    for (const Unlock& u : unlocks) {
        auto h = Row(*heroes, u.hero);
        EXPECT_EQ(h->Open_type(), u.type) << u.hero;
        if (u.value >= 0) {
            EXPECT_EQ(h->Open_value(), u.value) << u.hero;
        }
        EXPECT_GT(h->Open_value(), 0) << u.hero;
    }
    EXPECT_NE(Row(*Load<SkillConfigTable>("SkillConfig"), Row(*heroes, 8)->Team_skill()), nullptr);
}

TEST(StarterContent, StagesFormTheNormalChainAndHeroEightsStage) {
    auto stages = Load<StageConfigTable>("StageConfig");
    // Starts at 2 because the rule names a predecessor: stage 5 must have Open_id 4, and so on up
    // to stage 12 with Open_id 11.
    for (int k = 2; k <= 12; ++k) {
        auto s = Row(*stages, k);
        ASSERT_NE(s, nullptr) << k;
        EXPECT_EQ(s->Type(), 1) << k;
        EXPECT_EQ(s->Open_id(), k - 1) << k;
        EXPECT_GT(s->Open_score(), 0) << k;
    }
    // Stage 18 stands outside the chain, so its type differs and its Open_id is 8 rather than 17.
    auto s18 = Row(*stages, 18);
    ASSERT_NE(s18, nullptr);
    EXPECT_EQ(s18->Type(), 2);
    EXPECT_EQ(s18->Open_id(), 8);
    EXPECT_EQ(s18->Open_score(), 600);
    EXPECT_EQ(stages->Data()[0]->Id(), 1);  // stage select lists file order
}

TEST(StarterContent, CardsTheRunDrawsByIdExistWithTheirKinds) {
    auto cards = Load<CardConfigTable>("CardConfig");
    // Ids are pinned together with their types, so renumbering or retyping one of these rows fails
    // here. Cards 48 and 49 have type 0, the type the difficulty test demands of monsters and
    // bosses.
    struct Fixed {
        int id, type;
    } fixed[] = {{1, 15}, {3, 14}, {4, 13}, {5, 5},   {6, 5},   {7, 5},   {8, 1},
                 {9, 1},  {10, 2}, {11, 2}, {12, 3},  {13, 4},  {15, 12}, {16, 6},
                 {17, 7}, {18, 8}, {19, 9}, {20, 10}, {21, 11}, {48, 0},  {49, 0}};
    for (const Fixed& f : fixed) {
        auto c = Row(*cards, f.id);
        ASSERT_NE(c, nullptr) << f.id;
        EXPECT_EQ(c->Type(), f.type) << f.id;
    }
    auto buffs = Load<BuffConfigTable>("BuffConfig");
    auto poison = Row(*buffs, 101);
    ASSERT_NE(poison, nullptr);
    EXPECT_EQ(poison->Buff_type(), 2);
    EXPECT_EQ(poison->Tick_time(), 1);
}

// Every effect kind, buff kind, event reward and event cost that the run
// interprets is carried by some row the run can reach.
TEST(StarterContent, EveryRuleTheRunAppliesIsReachable) {
    auto skills = Load<SkillConfigTable>("SkillConfig");
    auto buffs = Load<BuffConfigTable>("BuffConfig");
    auto cards = Load<CardConfigTable>("CardConfig");
    auto heroes = Load<HeroConfigTable>("HeroConfig");
    auto events = Load<SJConfigTable>("SJConfig");
    auto blessings = Load<ZhufuConfigTable>("ZhufuConfig");

    // A skill can list several effect kinds, so the set is the union over all entries of all
    // skills. One carrier is enough for a kind.
    std::set<int> kinds;
    for (const auto& sk : skills->Data())
        for (int k : sk->Skill_type()) kinds.insert(k);
    for (int k = 1; k <= 28; ++k) EXPECT_TRUE(kinds.count(k)) << "no skill uses effect kind " << k;
    for (int id : {211, 221, 229, 234}) {
        auto sk = Row(*skills, id);
        ASSERT_NE(sk, nullptr) << id;
        EXPECT_EQ(sk->Cast_type(), 1) << id;
        EXPECT_GE(sk->Profession(), 0) << id;
    }

    // Buffs reachable from skills, heroes, cards, blessings, event costs, the
    // fixed ids of the run, and the further buffs that buffs hand out.
    std::set<int> reach = {101, 102, 103, 104, 105, 106, 107, 108, 147, 304};
    for (const auto& sk : skills->Data())
        for (size_t i = 0; i < sk->Skill_type().size(); ++i) {
            const int k = sk->Skill_type()[i];
            // The skill lists run in parallel: entry i of the values belongs to entry i of the
            // types. For these kinds the second value is a buff id; kind 26 names two buffs, in
            // its second and third values.
            if (k == 4 || k == 6 || k == 18) reach.insert(sk->Skill_value2()[i]);
            if (k == 26) {
                reach.insert(sk->Skill_value2()[i]);
                reach.insert(sk->Skill_value3()[i]);
            }
        }
    for (const auto& h : heroes->Data())
        for (int b : h->Bufflist()) reach.insert(b);
    for (const auto& c : cards->Data())
        for (int b : c->Buff_list()) reach.insert(b);
    // A blessing's own id doubles as the id of its buff row, so every blessing needs a buff with
    // the same number.
    for (const auto& z : blessings->Data()) reach.insert(z->Id());
    for (const auto& e : events->Data())
        for (size_t i = 0; i < e->Usetype().size(); ++i)
            if (e->Usetype()[i] == 5) reach.insert(e->Usevalue1()[i]);
    // Buff kinds whose third value is the id of another buff. A kind that hands out buffs but is
    // absent from this set would leave those buffs uncounted.
    const std::set<int> givesValue3 = {25, 29, 36, 37, 39, 52, 53, 54, 72, 104, 105};
    // Repeats until a full pass adds nothing, since a buff can be handed out by one later in the
    // table. If B follows A, B gives A and A gives C, the first pass adds A, the second adds C and
    // the third ends the loop. It terminates because only ids with existing rows are added.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& b : buffs->Data()) {
            if (!reach.count(b->Id()) || !givesValue3.count(b->Buff_type())) continue;
            std::vector<int> more = {b->Value3()};
            if (b->Buff_type() == 54) more.push_back(b->Value2());
            for (int m : more) {
                ASSERT_NE(Row(*buffs, m), nullptr) << "buff " << b->Id() << " hands out missing buff " << m;
                // The insert stands left of the "or" so that it runs every time. With the operands
                // swapped, the first growth in a pass would short-circuit the later inserts.
                grew = reach.insert(m).second || grew;
            }
        }
    }
    std::set<int> types;
    for (int id : reach) {
        auto b = Row(*buffs, id);
        ASSERT_NE(b, nullptr) << "buff " << id << " is named but has no row";
        types.insert(b->Buff_type());
    }
    // Kinds 8 to 10, 23 and 74 to 99 are left out of the list, so no row has to carry them.
    std::vector<int> interpreted = {1, 2, 3, 4, 5, 6, 7, 11, 12};
    for (int t = 13; t <= 22; ++t) interpreted.push_back(t);
    for (int t = 24; t <= 73; ++t) interpreted.push_back(t);
    for (int t = 100; t <= 108; ++t) interpreted.push_back(t);
    for (int t : interpreted) EXPECT_TRUE(types.count(t)) << "no reachable buff of kind " << t;

    auto poison = Row(*buffs, 101);
    EXPECT_EQ(poison->Buff_type(), 2);
    EXPECT_EQ(poison->Tick_time(), 1);
    EXPECT_EQ(Row(*buffs, 107)->Buff_type(), 4);  // curse spells spread poison, bleed and curse
    EXPECT_EQ(Row(*buffs, 103)->Buff_type(), 3);
    auto flight = Row(*buffs, 304);
    EXPECT_EQ(flight->Buff_type(), 107);
    EXPECT_EQ(flight->Tick_time(), 2);

    std::set<int> rewards, costs;
    for (const auto& e : events->Data()) {
        for (int t : e->Type()) rewards.insert(t);
        for (int u : e->Usetype()) costs.insert(u);
    }
    for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 100})
        EXPECT_TRUE(rewards.count(t)) << "no event reward of kind " << t;
    for (int u : {1, 2, 3, 4, 5, 6, 14}) EXPECT_TRUE(costs.count(u)) << "no event cost of kind " << u;
    // The draw forgets seen events once all but three were met, so it needs more than three.
    EXPECT_GT(events->Data().size(), 3u);

    int bless = 0, curse = 0;
    for (const auto& z : blessings->Data()) {
        bless += z->Type() == 1;
        curse += z->Type() == 2;
        EXPECT_GT(z->Layer(), 0) << z->Id();
    }
    EXPECT_GE(bless, 4);  // the received list is emptied past n - 3
    EXPECT_GE(curse, 1);
}

// Skill offers need enough candidates: three a box, three of quality 3 for a
// big offer or an advertised shop re-roll, with the achievement rewards that
// the run withholds from a new player taken out.
TEST(StarterContent, OffersHaveEnoughSkillsForANewPlayer) {
    auto skills = Load<SkillConfigTable>("SkillConfig");
    auto tiers = Load<ChengjiuConfigTable>("ChengjiuConfig");
    std::set<int> withheld;
    // Tiers with a skill id of zero or less give no skill and are skipped. A reward skill must
    // have a non-negative profession, the same condition that admits a skill to the offer count
    // below.
    for (const auto& t : tiers->Data())
        if (t->Skillid() > 0) {
            withheld.insert(t->Skillid());
            auto sk = Row(*skills, t->Skillid());
            ASSERT_NE(sk, nullptr) << t->Id();
            EXPECT_GE(sk->Profession(), 0) << "reward skill " << t->Skillid() << " is never offered";
        }
    int all = 0, top = 0;
    for (const auto& sk : skills->Data()) {
        if (sk->Profession() < 0 || withheld.count(sk->Id())) continue;
        ++all;
        top += sk->Quality() == 3;
        if (sk->Cast_type() == 1) {
            EXPECT_GT(sk->Maxcd(), 0) << sk->Id();
        }
        EXPECT_GE(sk->Maxlevel(), 1) << sk->Id();
    }
    EXPECT_GE(all, 30);
    EXPECT_GE(top, 6);
}

// Later stages are harder: deeper, with stronger monsters and bosses, and each
// stage draws its own monster and boss cards.
TEST(StarterContent, StagesRiseInDifficulty) {
    auto stages = Load<StageConfigTable>("StageConfig");
    auto cards = Load<CardConfigTable>("CardConfig");
    // Averages a weighted sum of the first three attack values over the listed cards, with integer
    // division. Values 10, 3 and 2 give 10 + 12 + 8 = 30, and averaged with a card of 35 that
    // yields 32. Ids of zero or less are skipped and repeated ids weigh in again. An empty list
    // gives 0, which then fails the strict comparison with the previous stage.
    auto strength = [&](const tables::I32List& ids, bool boss) {
        int sum = 0, n = 0;
        for (int id : ids) {
            if (id <= 0) continue;
            auto c = Row(*cards, id);
            // A non-fatal check followed by a skip, because the fatal assertions of GoogleTest
            // only work in functions returning void and this lambda returns an int.
            EXPECT_NE(c, nullptr) << id;
            if (!c) continue;
            EXPECT_EQ(c->Type(), 0) << id << " is drawn as a monster";
            EXPECT_FALSE(c->Name().empty()) << id;
            EXPECT_FALSE(c->Desc().empty()) << id;
            sum += c->Att_value()[0] + 4 * c->Att_value()[1] + 4 * c->Att_value()[2];
            ++n;
            (void)boss;
        }
        return n ? sum / n : 0;
    };
    int lastLayer = 0, lastMonster = 0, lastBoss = 0, lastLevel = 0;
    for (int k = 1; k <= 12; ++k) {
        auto s = Row(*stages, k);
        ASSERT_NE(s, nullptr) << k;
        EXPECT_GT(s->Max_layer(), lastLayer) << k;
        // The starting level may stay equal from one stage to the next, whereas depth and both
        // averages must strictly rise.
        EXPECT_GE(s->Start_level(), lastLevel) << k;
        const int m = strength(s->Monster_id(), false), b = strength(s->Bossid(), true);
        EXPECT_GT(m, lastMonster) << k;
        EXPECT_GT(b, lastBoss) << k;
        EXPECT_GT(b, m) << k;
        lastLayer = s->Max_layer();
        lastLevel = s->Start_level();
        lastMonster = m;
        lastBoss = b;
        // The set removes repeats, so listing one boss twice does not satisfy the minimum of two.
        // It also serves to check that no boss appears among the ordinary monsters.
        std::set<int> bosses(s->Bossid().begin(), s->Bossid().end());
        EXPECT_GE(bosses.size(), 2u) << k;
        for (int id : s->Monster_id())
            EXPECT_FALSE(bosses.count(id)) << k << ": boss " << id << " drawn as a monster";
        bool goblin = false;
        for (int id : s->Sp_m_id()) {
            auto c = Row(*cards, id);
            ASSERT_NE(c, nullptr) << id;
            goblin = goblin || c->Subtype() == 1;
        }
        EXPECT_TRUE(goblin) << k << ": no goblin among the special monsters";
    }
    // Called for the card checks inside the helper. The averages are dropped because stage 18 is
    // not part of the 1 to 12 progression.
    strength(Row(*stages, 18)->Monster_id(), false);
    strength(Row(*stages, 18)->Bossid(), true);
    EXPECT_EQ(Row(*stages, 1)->Valuelist()[9], 0) << "no dice gamble on the first stage";
}

// A passive state skill shows its state's value through "s3" (entry 1 of the
// effect lists, which the run ignores); the shown value must be the buff's
// own value at every level, and never above the 70 the helper caps it at.
TEST(StarterContent, PassiveSkillTextsShowTheirStatesValue) {
    auto skills = Load<SkillConfigTable>("SkillConfig");
    auto buffs = Load<BuffConfigTable>("BuffConfig");
    int checked = 0;
    for (const auto& sk : skills->Data()) {
        if (sk->Cast_type() != 2 || sk->Describe().find("s3") == std::string::npos) continue;
        // Guards the reads of entries 0 and 1 that follow. Entry 0 must be kind 4, whose second
        // value names the buff, and entry 1 holds the displayed number.
        ASSERT_GE(sk->Skill_type().size(), 2u) << sk->Id();
        ASSERT_EQ(sk->Skill_type()[0], 4) << sk->Id();
        EXPECT_EQ(sk->Skill_type()[1], 0) << sk->Id() << ": the value entry must be one the run ignores";
        auto b = Row(*buffs, sk->Skill_value2()[0]);
        ASSERT_NE(b, nullptr) << sk->Id();
        // Comparing base with base and step with step makes text and buff agree at every level
        // without looping over levels.
        EXPECT_EQ(sk->Skill_value1()[1], b->Value1()) << sk->Id();
        EXPECT_EQ(sk->Skill_leveladd()[1], b->Value2()) << sk->Id();
        // Checks the highest level only. Base 10 with step 10 and 6 levels gives exactly 70 and
        // passes; step 11 gives 76 and fails.
        EXPECT_LE(sk->Skill_value1()[1] + sk->Skill_leveladd()[1] * sk->Maxlevel(), 70) << sk->Id();
        ++checked;
    }
    // Keeps the test from passing emptily if the filter stops matching: at least 11 skills must
    // have gone through the checks.
    EXPECT_GT(checked, 10);
}

}  // namespace
