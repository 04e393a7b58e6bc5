// The whole table load as the game does it: any bytes delivered as one of
// the game's tables (first byte) over the game's own tables, then every row
// getter and row list the game reads. Ends in a counted table or a logged
// refusal, never a crash. The game's table is put back after each input.
#include <cstdint>
#include <vector>

#include "config/data_manager.h"
#include "engine/log.h"
#include "fuzz/content_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    eng::Log::SetStderr(false);
    static const bool loaded = (fuzz::LoadContentTables(), true);
    (void)loaded;
    auto& dm = DataManager::Instance();
    const auto& name = DataManager::TXT_NAME_ARRAY[data[0] % DataManager::kTableCount];
    const std::vector<uint8_t> bytes(data + 1, data + size);
    dm.ParseLoadedTxt(name, data[0] >= 0xf0 ? nullptr : &bytes);
    for (int32_t id : {-1, 0, 1, 2, 5, 8, 21, 100, 1001}) {
        (void)dm.GetItemConfig(id);
        (void)dm.GetHeroData(id);
        (void)dm.GetSkillConfig(id);
        (void)dm.GetBuffData(id);
        (void)dm.GetLevelConfig(id);
        (void)dm.GetLanguageConfig(id);
        (void)dm.GetSceneConfig(id);
        (void)dm.GetChengjiuConfig(id);
        (void)dm.GetCardConfig(id);
        (void)dm.GetBattleSkillConfig(id);
        (void)dm.GetStageConfig(id);
        (void)dm.GetSJConfig(id);
        (void)dm.GetZhufuConfig(id);
    }
    (void)dm.GetHeroList();
    (void)dm.GetChengjiuList();
    (void)dm.GetStageData();
    for (const auto& [table, content] : fuzz::ContentTables())
        if (table == name) dm.ParseLoadedTxt(table, &content);
    // What the input logged goes with it: memory kept past the input reads
    // to the fuzzer as a possible leak, and each costs a whole leak scan.
    eng::Log::Clear();
    return 0;
}
