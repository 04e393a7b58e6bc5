// A run snapshot "battledata_" resumed into a run on the game's own tables:
// the stage, the hero with its buffs and skill slots, the cards of the three
// slots, and then the run played on to its end and the figures of its
// summary. Whatever the file holds, a resume must play without undefined
// arithmetic or out-of-range reads.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "battle/panels/battle_end_ui.h"
#include "battle/run/battle_screen.h"
#include "battle/run/battlelogic.h"
#include "battle/run/card_base.h"
#include "battle/run/run_events.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "fuzz/content_tables.h"
#include "fuzz/fuzz_support.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"

namespace {

void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        eng::Time::BeginFrame();
        Battlelogic::Instance().Update();
        TimerManager::Instance().OnUpdate();
    }
}

// The run's screen without its panels: the revive offer is declined, and the
// summary is noted for the figures it shows.
struct EndScreen final : NoBattleScreen {
    bool ended = false;
    void OpenBattleEnd() override { ended = true; }
    void OpenEndAd() override { Battlelogic::Instance().ShowEnd(); }
    void Toast(const std::string&) override {}
};

// Cards whose tap opens a panel, which has no layout here: the run would wait
// on it for ever.
bool OpensAPanel(int32_t type) {
    switch (type) {
        case ECardType_Box:
        case ECardType_Shop:
        case ECardType_Jitan_shuxing:
        case ECardType_Jitan:
        case ECardType_Duchang:
        case ECardType_bossjiangli:
        case ECardType_Npc:
        case ECardType_chuansongmen:
        case ECardType_tupo:
            return true;
        default:
            return false;
    }
}

// The slot to tap: a monster first, then a bottom card, else a card that
// needs no panel. A row of panel cards gets one of the stage's monsters.
int32_t Pick(Battlelogic& b) {
    for (int32_t type : {ECardType_Monster, ECardType_kong})
        for (int32_t i = 0; i < 3; ++i)
            if (const auto& c = b.CardList[static_cast<size_t>(i)]; c && c->Type == type) return i;
    for (int32_t i = 0; i < 3; ++i)
        if (const auto& c = b.CardList[static_cast<size_t>(i)]; c && !OpensAPanel(c->Type)) return i;
    const auto& monsters = b.stageConfig ? b.stageConfig->Monster_id() : std::vector<int32_t>{};
    if (!monsters.empty() && monsters[0] > 0) b.PlaceCard(0, monsters[0]);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh engine each time: a run leaves its objects in the scene. The
    // reset empties the tables too, so they are put back after it.
    eng::ResetEngineState();
    fuzz::LoadContentTables();
    eng::Log::SetStderr(false);
    eng::Application::SetPersistentDataPath(fuzz::ScratchDir());
    eng::Time::SetFixedFrameTime(1.0 / 30.0);
    AudioTools::CreateSceneObject();
    auto screen = std::make_shared<EndScreen>();
    SetBattleScreen(screen);
    TimerManager::Instance().Init();
    BattleFuncion::SetRandomSeed(size);
    GameData::Instance().Init();
    auto& snap = BattleSaveData::Instance();
    snap.Values() = BattleSnapshot{};
    fuzz::WriteFile(snap.SavePath(), data, size);
    if (snap.LoadLocal() == SnapshotLoad::Loaded) {
        auto& b = Battlelogic::Instance();
        b.BLoadBattle = true;
        b.InitBattle();
        Frames(70);  // the deal
        BattleSnapshot again;
        b.FillSnapshot(again);
        // On to the end, within a bound: a panel the run waits on has no
        // layout here.
        for (int step = 0; step < 300 && !screen->ended; ++step) {
            if (b.battleState == EBattleState_Normal) b.CardClickIndex(Pick(b));
            Frames(12);
        }
        if (screen->ended) {
            // What the summary shows and settles.
            const int32_t gold = b.GetGold(), score = b.GetScore();
            const int32_t bonus = BattleEndUI::Bonus(score, b.KillBossNum);
            GameData::Instance().AddGold(runmath::Add(gold, bonus));
            GameData::Instance().ChengJiuJifen(score);
            runevents::RunEnd();
        }
        b.BLoadBattle = false;
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fuzz::ScratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
    eng::Log::Clear();
    return 0;
}
