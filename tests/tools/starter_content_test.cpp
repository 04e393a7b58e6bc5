// What the game's code relies on in the authored tables beyond what the
// content check enforces: unlock rules, the stage chain, fixed card ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "config/tables_json_gen.h"

namespace {

template <class Table>
std::shared_ptr<Table> Load(const char* record) {
    std::ifstream in(std::filesystem::path(QORV_CONTENT_DIR) / "tables" / (std::string(record) + ".json"));
    auto t = std::make_shared<Table>();
    tables::FromJson(*t, tables::Json::parse(in));
    return t;
}

template <class Table>
std::shared_ptr<typename Table::Row> Row(const Table& t, int id) {
    for (const auto& r : t.Data())
        if (r->Id() == id) return r;
    return nullptr;
}

TEST(StarterContent, HeroesUnlockAsTheHeroScreenExpects) {
    auto heroes = Load<HeroConfigTable>("HeroConfig");
    ASSERT_GE(heroes->Data().size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(heroes->Data()[i]->Id(), i + 1);
    const auto& first = heroes->Data()[0]->Skillidlist();
    EXPECT_NE(std::find(first.begin(), first.end(), 1), first.end()) << "hero 1 starts with skill 1";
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
    for (int k = 2; k <= 12; ++k) {
        auto s = Row(*stages, k);
        ASSERT_NE(s, nullptr) << k;
        EXPECT_EQ(s->Type(), 1) << k;
        EXPECT_EQ(s->Open_id(), k - 1) << k;
        EXPECT_GT(s->Open_score(), 0) << k;
    }
    auto s18 = Row(*stages, 18);
    ASSERT_NE(s18, nullptr);
    EXPECT_EQ(s18->Type(), 2);
    EXPECT_EQ(s18->Open_id(), 8);
    EXPECT_EQ(s18->Open_score(), 600);
    EXPECT_EQ(stages->Data()[0]->Id(), 1);  // stage select lists file order
}

TEST(StarterContent, CardsTheRunDrawsByIdExistWithTheirKinds) {
    auto cards = Load<CardConfigTable>("CardConfig");
    struct Fixed {
        int id, type;
    } fixed[] = {{1, 15}, {3, 14}, {4, 13}, {5, 5},  {6, 5},  {7, 5},  {8, 1},  {9, 1},  {10, 2}, {11, 2},
                 {12, 3}, {13, 4}, {15, 12}, {16, 6}, {17, 7}, {18, 8}, {19, 9}, {20, 10}, {21, 11}, {48, 0},
                 {49, 0}};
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

}  // namespace
