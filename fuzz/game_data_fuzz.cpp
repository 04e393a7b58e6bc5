// The player's save "gamedata21_" and the run snapshot "battledata_", read and
// applied to the game's records over the game's own tables. A file that loads
// is then used as the game uses it (currencies, heroes, achievements) and must
// save and load back the same.
#include <cstdint>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/scene_dump.h"
#include "fuzz/content_tables.h"
#include "fuzz/fuzz_support.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "save/map_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine and the tables once; the records start as a new player's.
    static const bool started = [] {
        eng::ResetEngineState();
        eng::Log::SetStderr(false);
        eng::Application::SetPersistentDataPath(fuzz::ScratchDir());
        fuzz::LoadContentTables();
        return true;
    }();
    (void)started;
    GameData::Instance().Init();
    BattleSaveData::Instance().Values() = BattleSnapshot{};

    auto& gd = GameData::Instance();
    const std::string path = gd.SavePath();
    fuzz::WriteFile(path, data, size);
    if (gd.Load() == GameDataLoad::Loaded) {
        (void)gd.GetDiamond();
        (void)gd.GetGold();
        (void)gd.GetBone();
        for (const auto& h : std::vector<HeroData>(gd.HeroDataList)) (void)gd.GetHeroData(h.ID);
        gd.SortHero();
        gd.SortTuJianSkill();
        gd.UpdateTujianChengjiu();
        gd.CheckChengJiuGold();
        gd.ChengJiuJifen(1000);
        (void)gd.GetTeamHeroNum();
        const auto image = gd.ToImage();
        if (!gd.Save()) __builtin_trap();
        if (gd.Load() != GameDataLoad::Loaded) __builtin_trap();
        if (!(gd.ToImage() == image)) __builtin_trap();
    }

    auto& snap = BattleSaveData::Instance();
    fuzz::WriteFile(snap.SavePath(), data, size);
    if (snap.LoadLocal() == SnapshotLoad::Loaded) {
        const BattleSnapshot taken = snap.Values();
        if (!snap.Save()) __builtin_trap();
        snap.Values() = BattleSnapshot{};
        if (snap.LoadLocal() != SnapshotLoad::Loaded || !(snap.Values() == taken)) __builtin_trap();
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fuzz::ScratchDir(), ec))
        std::filesystem::remove_all(e.path(), ec);
    eng::Log::Clear();
    return 0;
}
