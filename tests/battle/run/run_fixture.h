#pragma once
// A headless run on a small hand-made content set: one hero, two stages,
// a handful of monsters, a boss and every special card the draw can return.
// Frames advance the game clock by 1/30 s; timers and the run's frame step
// run as the battle screen would run them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/run/battle_screen.h"
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "config/data_manager.h"
#include "config/thrift_serialize.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/timer_manager.h"
#include "engine/time.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"

namespace runfix {

template <class Table>
void Install(ETXT_NAME table, std::vector<std::shared_ptr<typename Table::Row>> rows) {
    Table t(std::move(rows));
    const auto bytes = Communication::ThriftSerialize::Serialize(&t);
    DataManager::Instance().GetHolder(table)->ParseData(&*bytes);
}

// Buff ids of the test set, by what they do.
enum TestBuff : int32_t {
    kArmour = 900,      // type 6
    kBleed = 901,       // type 4
    kExecute = 902,     // type 22, value 20
    kKillGold = 903,    // type 27, value 3
    kLowHpUp = 904,     // type 31, value 50
    kDamageUp = 905,    // type 35
    kThorns = 906,      // type 64, value 4
    kReviveOnce = 907,  // type 49, value 50
    kFirstFalse = 908,  // type 41: each monster's first answer fails
    kStealGold = 909,   // type 108
};

inline std::shared_ptr<CardConfig> Card(int32_t id, int32_t type, std::vector<int32_t> att,
                                        int32_t subtype = 0) {
    auto c = std::make_shared<CardConfig>();
    c->SetId(id);
    c->SetModel("card_" + std::to_string(id) + "_iconpkg");
    c->SetName("card" + std::to_string(id));
    c->SetType(type);
    c->SetSubtype(subtype);
    c->SetAtt_value(std::move(att));
    c->SetAdd_value({0, 0, 0});
    return c;
}

inline std::shared_ptr<BuffConfig> BuffRow(int32_t id, int32_t type, int32_t v1, int32_t v3 = 0) {
    auto b = std::make_shared<BuffConfig>();
    b->SetId(id);
    b->SetBuff_type(type);
    b->SetValue1(v1);
    b->SetValue2(0);
    b->SetValue3(v3);
    return b;
}

inline std::shared_ptr<StageConfig> Stage(int32_t id, int32_t type, int32_t openId, int32_t openScore) {
    auto s = std::make_shared<StageConfig>();
    s->SetId(id);
    s->SetName("stage" + std::to_string(id));
    s->SetType(type);
    s->SetBossid({201, 0});
    s->SetMonster_id({101, 102, 103, 104, 105, 101, 102, 103, 104, 105, 101, 102, 103, 104, 105});
    s->SetSp_m_id({301, 301});
    s->SetStart_level(1);
    s->SetAdd_level(2);
    s->SetAdd_level_list({1, 1, 2, 2});
    // box cd, box %, shop cd, shop %, altar cd, altar %, attribute cd, %,
    // dice cd, dice %, big hp %, big mp %, hp %, mp %, loot cd.
    s->SetValuelist({10, 10, 15, 10, 12, 10, 14, 10, 25, 5, 33, 33, 45, 35, 4});
    s->SetOpen_id(openId);
    s->SetOpen_score(openScore);
    s->SetMax_layer(0);
    return s;
}

inline void InstallContent() {
    std::vector<std::shared_ptr<CardConfig>> cards;
    for (int32_t id : {101, 102, 103, 104, 105}) cards.push_back(Card(id, ECardType_Monster, {20, 5, 1}));
    cards.push_back(Card(301, ECardType_Monster, {15, 4, 0}, EMonsterType_gebulin));
    cards.push_back(Card(302, ECardType_Monster, {15, 4, 0}, EMonsterType_bianfu));
    cards.push_back(Card(48, ECardType_Monster, {15, 4, 0}));  // a portal cave's snake
    cards.push_back(Card(201, ECardType_Monster, {60, 8, 2}));
    cards.push_back(Card(1, ECardType_kong, {0}));
    cards.push_back(Card(3, ECardType_tupo, {0}));
    cards.push_back(Card(4, ECardType_chuansongmen, {0}));
    cards.push_back(Card(5, ECardType_Gold, {3, 6}));
    cards.push_back(Card(6, ECardType_Gold, {6, 9}));
    cards.push_back(Card(7, ECardType_Gold, {9, 12}));
    cards.push_back(Card(8, ECardType_HP, {10}));
    cards.push_back(Card(9, ECardType_HP, {20}));
    cards.push_back(Card(10, ECardType_Mp, {5}));
    cards.push_back(Card(11, ECardType_Mp, {10}));
    cards.push_back(Card(12, ECardType_Box, {0}));
    cards.push_back(Card(13, ECardType_Shop, {0}));
    cards.push_back(Card(15, ECardType_Gold, {1, 2}));
    cards.push_back(Card(16, ECardType_Jitan_shuxing, {0}));
    cards.push_back(Card(17, ECardType_Jitan, {0}));
    cards.push_back(Card(18, ECardType_Duping, {3}));
    cards.push_back(Card(19, ECardType_Duchang, {0}));
    cards.push_back(Card(20, ECardType_bossjiangli, {0}));
    cards.push_back(Card(21, ECardType_Npc, {0}));
    Install<CardConfigTable>(ETXT_NAME::CardConfig, cards);

    auto hero = std::make_shared<HeroConfig>();
    hero->SetId(1);
    hero->SetName("hero1");
    hero->SetModel("hero_1_iconpkg");
    hero->SetAtt_value({100, 10, 2, 20, 0, 0});
    hero->SetOpen_type(0);
    auto hero2 = std::make_shared<HeroConfig>();
    hero2->SetId(2);
    hero2->SetName("hero2");
    hero2->SetModel("hero_2_iconpkg");
    hero2->SetAtt_value({100, 10, 2, 20, 0, 0});
    hero2->SetOpen_type(1);
    hero2->SetOpen_value(9);
    Install<HeroConfigTable>(ETXT_NAME::HeroConfig, {hero, hero2});

    Install<StageConfigTable>(ETXT_NAME::StageConfig,
                              {Stage(1, 1, 0, 0), Stage(2, 1, 1, 6), Stage(3, 2, 1, 1000)});

    Install<BuffConfigTable>(ETXT_NAME::BuffConfig,
                             {BuffRow(kArmour, 6, 0), BuffRow(kBleed, 4, 0), BuffRow(kExecute, 22, 20),
                              BuffRow(kKillGold, 27, 3), BuffRow(kLowHpUp, 31, 50), BuffRow(kDamageUp, 35, 0),
                              BuffRow(kThorns, 64, 4), BuffRow(kReviveOnce, 49, 50),
                              BuffRow(kFirstFalse, 41, 0), BuffRow(kStealGold, 108, 0), BuffRow(101, 2, 0)});
}

// The run's screen side as a test sets it: an answer that is set replaces the
// screenless one.
struct ScreenHooks {
    std::function<void(int32_t gold, int32_t gain)> GoldChanged;
    std::function<void()> OpenBattleEnd, OpenEndAd, ShowShop;
    std::function<void(std::shared_ptr<CardBase>)> OpenCardInfo;
    std::function<bool()> ShopOpen;
    std::function<void(const std::string&)> Toast;

    // Makes these hooks the run's screen (until the next reset).
    void Install() {
        struct Hooked final : NoBattleScreen {
            ScreenHooks* h;
            explicit Hooked(ScreenHooks* hooks) : h(hooks) {}
            void GoldChanged(int32_t gold, int32_t gain) override {
                if (h->GoldChanged) h->GoldChanged(gold, gain);
            }
            void OpenBattleEnd() override {
                h->OpenBattleEnd ? h->OpenBattleEnd() : NoBattleScreen::OpenBattleEnd();
            }
            void OpenEndAd() override { h->OpenEndAd ? h->OpenEndAd() : NoBattleScreen::OpenEndAd(); }
            void OpenCardInfo(std::shared_ptr<CardBase> card) override {
                if (h->OpenCardInfo) h->OpenCardInfo(std::move(card));
            }
            bool ShopOpen() override { return h->ShopOpen && h->ShopOpen(); }
            void ShowShop() override {
                if (h->ShowShop) h->ShowShop();
            }
            void Toast(const std::string& text) override {
                h->Toast ? h->Toast(text) : NoBattleScreen::Toast(text);
            }
        };
        SetBattleScreen(std::make_shared<Hooked>(this));
    }
};

class RunTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        TimerManager::Instance().Init();
        eng::Time::SetFixedFrameTime(1.0 / 30.0);
        // The main scene's sound players: the run plays its sounds.
        AudioTools::CreateSceneObject();
        // Runs save, resume and end: the game's trace lines.
        ExpectLog::GameTraces();
        BattleFuncion::SetRandomSeed(12345);
        InstallContent();
        auto& gd = GameData::Instance();
        gd.Init();
        for (auto& h : gd.HeroDataList) h.SkillList.clear();
        // Played before, so the first-run teaching card stays away.
        MapData::Instance().SetStageNum(1, 1);
        screen.OpenEndAd = [this] { ++endAdOpened; };
        screen.OpenBattleEnd = [this] { ++battleEndOpened; };
        screen.Toast = [this](const std::string& t) { toasts.push_back(t); };
        screen.Install();
    }

    static Battlelogic& b() { return Battlelogic::Instance(); }

    static void Frame() {
        eng::Time::BeginFrame();
        Battlelogic::Instance().Update();
        TimerManager::Instance().OnUpdate();
    }
    static void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 30.0 + 0.5); i < n; ++i) Frame();
    }
    // A fresh run on `stage`, played until the deal is over (state Normal).
    void Start(int32_t stage = 1) {
        b().mapID = stage;
        b().BLoadBattle = false;
        b().InitBattle();
        Run(2.1);
    }
    // Puts a card of `id` into slot `i` at once.
    static CardBase& Put(int32_t i, int32_t id) {
        b().PlaceCard(i, id);
        return *b().CardList[static_cast<size_t>(i)];
    }

    ScreenHooks screen;
    int endAdOpened = 0;
    int battleEndOpened = 0;
    std::vector<std::string> toasts;
};

}  // namespace runfix
