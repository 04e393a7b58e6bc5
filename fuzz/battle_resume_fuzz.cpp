// A run snapshot "battledata_" resumed into a run on the game's own tables:
// the stage, the hero with its buffs and skill slots, the cards of the three
// slots, and then some turns played on it. Whatever the file holds, a resume
// must play without undefined arithmetic or out-of-range reads.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "battle/run/battle_screen.h"
#include "battle/run/battlelogic.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        fuzz::LoadContentTables();
        return true;
    }();
    (void)started;
    // A fresh engine each time: a run leaves its objects in the scene.
    eng::ResetEngineState();
    eng::Log::SetStderr(false);
    eng::Application::SetPersistentDataPath(fuzz::ScratchDir());
    eng::Time::SetFixedFrameTime(1.0 / 30.0);
    AudioTools::CreateSceneObject();
    SetBattleScreen(std::make_shared<NoBattleScreen>());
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
        for (int turn = 0; turn < 3; ++turn) {
            b.CardClickIndex(turn % 3);
            Frames(25);
        }
        BattleSnapshot again;
        b.FillSnapshot(again);
        b.BLoadBattle = false;
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fuzz::ScratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
    eng::Log::Clear();
    return 0;
}
