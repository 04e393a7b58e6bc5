#pragma once
// Cards and buffs on their own: a fresh process, tables made in code, a
// stand-in run (StubRun) and, where a test needs widgets, a small
// battle-screen tree with one row slot and the hero panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/run/buff.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/card_run.h"
#include "engine/object.h"
#include "tests/support/reset.h"

namespace cardtest {

struct BuffRow {
    int id = 0;
    int type = 0;
    int tick = 0;  // 1 round end, 2 round start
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

// The run as the cards see it, answered from plain fields; what the cards
// send to the run is recorded.
struct StubRun : cardrun::CardRun {
    eng::GameObject* uiRoot = nullptr;
    UIHostBase* host = nullptr;
    CHero* hero = nullptr;
    std::vector<CardBase*> row;
    int32_t level = 1;
    int32_t bossNum = 0;
    std::vector<int32_t> bossIds;
    bool stateNormal = true;
    bool loadBattle = false;
    int32_t goldGained = 0;
    int32_t heroStateOpened = 0;
    struct Text {
        std::string text;
        HeadTextColorType type;
        int32_t index;
    };
    std::vector<Text> texts;

    eng::GameObject* UIRoot() override { return uiRoot; }
    UIHostBase* ScreenHost() override { return host; }
    CHero* Hero() override { return hero; }
    std::vector<CardBase*> Row() override { return row; }
    int32_t Level() override { return level; }
    int32_t BossNum() override { return bossNum; }
    bool BBoss(int32_t cardId) override {
        for (int32_t id : bossIds)
            if (id == cardId) return true;
        return false;
    }
    bool LoadBattle() override { return loadBattle; }
    bool StateNormal() override { return stateNormal; }
    void ShowTextEff(const std::string& text, HeadTextColorType type, int32_t index) override {
        texts.push_back({text, type, index});
    }
    void AddAndUpdateGold(int32_t n) override { goldGained += n; }
    void OpenHeroState() override { ++heroStateOpened; }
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

    std::shared_ptr<StubRun> stubRun = std::make_shared<StubRun>();
    StubRun& stub = *stubRun;
    eng::GameObject* screen = nullptr;
};

}  // namespace cardtest
