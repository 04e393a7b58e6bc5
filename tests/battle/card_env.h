#pragma once
// Cards and buffs on their own: a fresh process, tables made in code, a
// stand-in run (card_run::Stub) and, where a test needs widgets, a small
// battle-screen tree with one row slot and the hero panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/buff.h"
#include "battle/c_hero.h"
#include "battle/card_base.h"
#include "battle/card_run.h"
#include "engine/object.h"
#include "tests/support/reset.h"

namespace card_test {

struct BuffRow {
    int id = 0;
    int type = 0;
    int tick = 0;          // 1 round end, 2 round start
    int v1 = 0, v2 = 0, v3 = 0;
    int bshow = 0;
    int priority = 0;
    std::vector<int> attrIds = {};
    std::vector<int> attrs = {};
    std::string icon = {};
};

struct CardRow {
    int id = 0;
    int type = 0;  // ECardType
    int subtype = 0;
    std::vector<int> att = {};  // hp, attack, defence (or amounts)
    std::vector<int> add = {};  // growth per level, tenths
    std::vector<int> buffs = {};
    std::vector<int> layers = {};
    std::vector<int> skills = {};
    std::string model = "m_iconpkg";
};

struct HeroRow {
    int id = 1;
    std::vector<int> att = {100, 10, 2, 50, 0, 0};
    std::vector<int> buffs = {};
    std::vector<int> skills = {};
};

struct SkillRow {
    int id = 0;
    int cast = 1;
    int maxlevel = 5;
    int maxcd = 2;
    std::vector<int> type = {}, v1 = {}, v2 = {}, add = {};
};

struct ZhufuRow {
    int id = 0;
    int type = 1;
    int layer = 1;
};

class CardTest : public FreshProcessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void LoadBuffs(const std::vector<BuffRow>& rows);
    void LoadCards(const std::vector<CardRow>& rows);
    void LoadHeroes(const std::vector<HeroRow>& rows);
    void LoadSkills(const std::vector<SkillRow>& rows);
    void LoadZhufu(const std::vector<ZhufuRow>& rows);

    // A monster made with the run stand-in (level, boss list as set in stub).
    std::shared_ptr<CardBase> Card(int id, int index = 0);
    // The hero, set as the stand-in run's hero.
    std::shared_ptr<CHero> MakeHero(int id = 1);
    // Puts cards into the stand-in's row.
    void SetRow(const std::vector<std::shared_ptr<CardBase>>& cards);

    // The battle screen tree: "info/card/0..2" slots and "info/hero/info".
    eng::GameObject* BuildScreen();
    eng::GameObject* Find(const std::string& path) const;
    std::string LabelText(const std::string& path) const;

    // Runs timers for `seconds` of game time in 1/30 s steps.
    void Advance(double seconds);

    card_run::Stub stub;
    eng::GameObject* screen = nullptr;
};

}  // namespace card_test
