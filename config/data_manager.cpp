/*
 * Loads the game's tables by resource name, each into its own holder, and serves rows, whole
 * tables and row lists from those holders. LoadAllData requests every name; each completion passes
 * through LoadTxtCallBack to ParseLoadedTxt, which fills the holder and counts successes until the
 * finish callback is due. The getters read whatever the last parse left, so before a load they
 * return null. The name array, the enum names and ETXT_NAME share one order, which ties a resource
 * to its holder and its dump file.
 */
#include "config/data_manager.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "config/tables_json_gen.h"
#include "core/file_path.h"
#include "core/file_utils.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/own_files.h"

// FindEnum casts a position in this array straight to ETXT_NAME, so the order must match the enum:
// "HeroConfig_txtpkg" at index 1 becomes the value 1. A new table needs an entry here, in
// kEnumNames and in the constructor.
const std::array<std::string, DataManager::kTableCount> DataManager::TXT_NAME_ARRAY = {
    "ItemConfig_txtpkg",  "HeroConfig_txtpkg",        "SkillConfig_txtpkg", "BuffConfig_txtpkg",
    "LevelConfig_txtpkg", "LanguageConfig_txtpkg",    "SceneConfig_txtpkg", "ChengjiuConfig_txtpkg",
    "CardConfig_txtpkg",  "BattleSkillConfig_txtpkg", "StageConfig_txtpkg", "SJConfig_txtpkg",
    "ZhufuConfig_txtpkg",
};

namespace {
// Has one entry more than there are tables: "Max" sits at index kTableCount, which is why EnumName
// accepts that index too.
constexpr const char* kEnumNames[] = {
    "ItemConfig",     "HeroConfig",  "SkillConfig",    "BuffConfig", "LevelConfig",
    "LanguageConfig", "SceneConfig", "ChengjiuConfig", "CardConfig", "BattleSkillConfig",
    "StageConfig",    "SJConfig",    "ZhufuConfig",    "Max",
};

// The returned pointer addresses the list but shares ownership of the whole table. A caller can
// therefore keep the list across a reload, which builds a new table and leaves the old one to its
// remaining owners.
template <class Table>
std::shared_ptr<const typename Table::RowList> RowListOf(const std::shared_ptr<Table>& t) {
    if (!t || !t->HasData()) return nullptr;
    return std::shared_ptr<const typename Table::RowList>(t, &t->Data());
}

template <class Table>
void DumpTable(const std::shared_ptr<Table>& t, const std::filesystem::path& file) {
    tables::Json j = tables::Json::object();
    // A table that was never parsed is written as an empty object, so its file still appears.
    if (t) tables::ToJson(*t, j);
    std::string error;
    // A failed write is only logged, so the remaining tables are still dumped.
    if (!eng::files::ReplaceFile(file.string(), j.dump(), &error))
        eng::Log::Warning("OutputAllData: " + error);
}
}  // namespace

// Holders are created once and stay; a load replaces the table inside them. The getters name the
// holder class again for each key, so a changed pairing must be changed in both places.
DataManager::DataManager() {
    m_TxtDic[ETXT_NAME::ItemConfig] = std::make_unique<ItemDataBase>();
    m_TxtDic[ETXT_NAME::HeroConfig] = std::make_unique<HeroDataBase>();
    m_TxtDic[ETXT_NAME::SkillConfig] = std::make_unique<SkillDataBase>();
    m_TxtDic[ETXT_NAME::BuffConfig] = std::make_unique<BuffDataBase>();
    m_TxtDic[ETXT_NAME::LevelConfig] = std::make_unique<LevelDataBase>();
    m_TxtDic[ETXT_NAME::LanguageConfig] = std::make_unique<LanguageDataBase>();
    m_TxtDic[ETXT_NAME::SceneConfig] = std::make_unique<SceneDataBase>();
    m_TxtDic[ETXT_NAME::ChengjiuConfig] = std::make_unique<ChengjiuDataBase>();
    m_TxtDic[ETXT_NAME::CardConfig] = std::make_unique<CardDataBase>();
    m_TxtDic[ETXT_NAME::BattleSkillConfig] = std::make_unique<BattleSkillDataBase>();
    m_TxtDic[ETXT_NAME::StageConfig] = std::make_unique<StageDataBase>();
    m_TxtDic[ETXT_NAME::SJConfig] = std::make_unique<SJDataBase>();
    m_TxtDic[ETXT_NAME::ZhufuConfig] = std::make_unique<ZhufuDatabase>();
}

// The match is exact, suffix included. An unknown name gives Max, which has no holder, and
// ParseLoadedTxt turns that into a failure.
ETXT_NAME DataManager::FindEnum(const std::string& name) {
    for (int i = 0; i < kTableCount; ++i)
        if (TXT_NAME_ARRAY[i] == name) return static_cast<ETXT_NAME>(i);
    return ETXT_NAME::Max;
}

const char* DataManager::EnumName(ETXT_NAME e) {
    const int i = static_cast<int>(e);
    return i >= 0 && i <= kTableCount ? kEnumNames[i] : "Max";
}

// The pointer stays owned by m_TxtDic; null means no holder is registered for the value.
AbstractDataBase* DataManager::GetHolder(ETXT_NAME e) const {
    auto it = m_TxtDic.find(e);
    return it == m_TxtDic.end() ? nullptr : it->second.get();
}

void DataManager::LoadAllData(ResourceLoadFinish callback) {
    FileUtils::ensureFolder(FilePath::GetDataFilePath("", false));
    m_LoadAllDataCallBack = std::move(callback);
    // Count and failures are cleared before the first request, so that a completion arriving
    // during the loop is not wiped out.
    m_iLoadCount = 0;
    m_FailedTables.clear();
    // The name is passed twice: as the resource to load and as the parameter that tells
    // LoadTxtCallBack which table has arrived.
    for (const std::string& name : TXT_NAME_ARRAY)
        ResourceManager::Instance().CreateResource(
            name, [this](int32_t id, const std::any& param) { LoadTxtCallBack(id, param); }, name, nullptr);
}

void DataManager::LoadTxtCallBack(int32_t /*loadId*/, const std::any& param) {
    // The pointer form of any_cast gives null for a wrong type instead of throwing. Without a name
    // there is nothing to add to m_FailedTables, so this case is only logged.
    const std::string* name = std::any_cast<std::string>(&param);
    if (!name || name->empty()) {
        tables::LogError("Load txtname is null!");
        return;
    }
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = ResourceManager::Instance().GetBytesResource(*name);
    } catch (const std::exception& e) {
        tables::LogError("LoadTxtCallBack " + *name + ": " + e.what());
        m_FailedTables.push_back(*name);
        return;
    }
    // A resource without bytes is not a failure here: null makes the holder build a table without
    // rows, and it counts as loaded. Only an exception while fetching marks the table as failed.
    ParseLoadedTxt(*name, bytes ? &*bytes : nullptr);
}

// Returns false and records the name when the holder is missing or the parse throws; the holder
// then keeps the rows read before the error. A failure does not raise the count, so with 12 of 13
// tables parsed the finish callback has not run.
bool DataManager::ParseLoadedTxt(const std::string& name, const std::vector<uint8_t>* bytes) {
    try {
        AbstractDataBase* holder = GetHolder(FindEnum(name));
        // Thrown inside the try so that an unknown name is logged and recorded like a failed
        // parse.
        if (!holder) throw std::invalid_argument("no table has the resource name \"" + name + "\"");
        holder->ParseData(bytes);
    } catch (const std::exception& e) {
        tables::LogError("LoadTxtCallBack " + name + ": " + e.what());
        m_FailedTables.push_back(name);
        return false;
    }
    ++m_iLoadCount;
    // True from the 13th success on. The count is reset only by LoadAllData, so a further
    // successful parse after that runs the callback again.
    if (m_iLoadCount > kTableCount - 1 && m_LoadAllDataCallBack) {
        // A copy: the callback may start a new load, which replaces the stored one.
        ResourceLoadFinish done = m_LoadAllDataCallBack;
        // An exception from the callback is logged and does not change the result, because the
        // table itself was parsed.
        try {
            done(std::any());
        } catch (const std::exception& e) {
            tables::LogError(std::string("LoadAllData callback: ") + e.what());
        }
    }
    return true;
}

void DataManager::OutputAllData() {
    OutputAllData((std::filesystem::path(eng::Application::dataPath()) / "GameData").string());
}

// File names come from EnumName, for example HeroConfig.json, not from the resource names.
void DataManager::OutputAllData(const std::string& folder) {
    eng::files::MakeFolders(folder);
    const std::filesystem::path dir(folder);
    auto file = [&](ETXT_NAME e) { return dir / (std::string(EnumName(e)) + ".json"); };
    DumpTable(Holder<ItemDataBase>(ETXT_NAME::ItemConfig).GetData(), file(ETXT_NAME::ItemConfig));
    DumpTable(Holder<HeroDataBase>(ETXT_NAME::HeroConfig).GetData(), file(ETXT_NAME::HeroConfig));
    DumpTable(Holder<SkillDataBase>(ETXT_NAME::SkillConfig).GetData(), file(ETXT_NAME::SkillConfig));
    DumpTable(Holder<BuffDataBase>(ETXT_NAME::BuffConfig).GetData(), file(ETXT_NAME::BuffConfig));
    DumpTable(Holder<LevelDataBase>(ETXT_NAME::LevelConfig).GetData(), file(ETXT_NAME::LevelConfig));
    DumpTable(Holder<LanguageDataBase>(ETXT_NAME::LanguageConfig).GetData(), file(ETXT_NAME::LanguageConfig));
    DumpTable(Holder<SceneDataBase>(ETXT_NAME::SceneConfig).GetData(), file(ETXT_NAME::SceneConfig));
    DumpTable(Holder<ChengjiuDataBase>(ETXT_NAME::ChengjiuConfig).GetData(), file(ETXT_NAME::ChengjiuConfig));
    DumpTable(Holder<CardDataBase>(ETXT_NAME::CardConfig).GetData(), file(ETXT_NAME::CardConfig));
    DumpTable(Holder<BattleSkillDataBase>(ETXT_NAME::BattleSkillConfig).GetData(),
              file(ETXT_NAME::BattleSkillConfig));
    DumpTable(Holder<StageDataBase>(ETXT_NAME::StageConfig).GetData(), file(ETXT_NAME::StageConfig));
    DumpTable(Holder<SJDataBase>(ETXT_NAME::SJConfig).GetData(), file(ETXT_NAME::SJConfig));
    DumpTable(Holder<ZhufuDatabase>(ETXT_NAME::ZhufuConfig).GetData(), file(ETXT_NAME::ZhufuConfig));
}

// As with the other lookups by id, the result is null when the table is not parsed or lacks the
// id. The row is shared with the table, so a change made through it is seen by every other user.
std::shared_ptr<ItemConfig> DataManager::GetItemConfig(int32_t id) const {
    return Holder<ItemDataBase>(ETXT_NAME::ItemConfig).GetData(id);
}

// Writes the texts for ids 4 and 5 into the shared row on every call, so they also hold after a
// reload has brought in fresh rows.
std::shared_ptr<HeroConfig> DataManager::GetHeroData(int32_t id) const {
    auto row = Holder<HeroDataBase>(ETXT_NAME::HeroConfig).GetData(id);
    if (row && row->Id() == 4) row->SetOpen_des(kHero4OpenDes);
    if (row && row->Id() == 5) row->SetOpen_des(kHero5OpenDes);
    return row;
}

std::shared_ptr<SkillConfig> DataManager::GetSkillConfig(int32_t id) const {
    return Holder<SkillDataBase>(ETXT_NAME::SkillConfig).GetData(id);
}
std::shared_ptr<BuffConfig> DataManager::GetBuffData(int32_t id) const {
    return Holder<BuffDataBase>(ETXT_NAME::BuffConfig).GetData(id);
}
std::shared_ptr<LevelConfig> DataManager::GetLevelConfig(int32_t id) const {
    return Holder<LevelDataBase>(ETXT_NAME::LevelConfig).GetData(id);
}
std::shared_ptr<LanguageConfig> DataManager::GetLanguageConfig(int32_t id) const {
    return Holder<LanguageDataBase>(ETXT_NAME::LanguageConfig).GetData(id);
}
std::shared_ptr<SceneConfig> DataManager::GetSceneConfig(int32_t id) const {
    return Holder<SceneDataBase>(ETXT_NAME::SceneConfig).GetData(id);
}
std::shared_ptr<ChengjiuConfig> DataManager::GetChengjiuConfig(int32_t id) const {
    return Holder<ChengjiuDataBase>(ETXT_NAME::ChengjiuConfig).GetData(id);
}
std::shared_ptr<CardConfig> DataManager::GetCardConfig(int32_t id) const {
    return Holder<CardDataBase>(ETXT_NAME::CardConfig).GetData(id);
}
std::shared_ptr<BattleSkillConfig> DataManager::GetBattleSkillConfig(int32_t id) const {
    return Holder<BattleSkillDataBase>(ETXT_NAME::BattleSkillConfig).GetData(id);
}
std::shared_ptr<StageConfig> DataManager::GetStageConfig(int32_t id) const {
    return Holder<StageDataBase>(ETXT_NAME::StageConfig).GetData(id);
}
std::shared_ptr<SJConfig> DataManager::GetSJConfig(int32_t id) const {
    return Holder<SJDataBase>(ETXT_NAME::SJConfig).GetData(id);
}
std::shared_ptr<ZhufuConfig> DataManager::GetZhufuConfig(int32_t id) const {
    return Holder<ZhufuDatabase>(ETXT_NAME::ZhufuConfig).GetData(id);
}

// The table getters return the current table object. A pointer kept across a reload still shows
// the old rows, so ask again afterwards.
std::shared_ptr<ItemConfigTable> DataManager::GetItemTable() const {
    return Holder<ItemDataBase>(ETXT_NAME::ItemConfig).GetData();
}
std::shared_ptr<SkillConfigTable> DataManager::GetSkillConfigTable() const {
    return Holder<SkillDataBase>(ETXT_NAME::SkillConfig).GetData();
}
std::shared_ptr<LanguageConfigTable> DataManager::GetLanguageTable() const {
    return Holder<LanguageDataBase>(ETXT_NAME::LanguageConfig).GetData();
}
std::shared_ptr<SceneConfigTable> DataManager::GetSceneConfigTable() const {
    return Holder<SceneDataBase>(ETXT_NAME::SceneConfig).GetData();
}
std::shared_ptr<BattleSkillConfigTable> DataManager::GetBattleSkillConfigTable() const {
    return Holder<BattleSkillDataBase>(ETXT_NAME::BattleSkillConfig).GetData();
}
std::shared_ptr<SJConfigTable> DataManager::GetSJTable() const {
    return Holder<SJDataBase>(ETXT_NAME::SJConfig).GetData();
}
std::shared_ptr<ZhufuConfigTable> DataManager::GetZhufuTable() const {
    return Holder<ZhufuDatabase>(ETXT_NAME::ZhufuConfig).GetData();
}

std::shared_ptr<const HeroConfigTable::RowList> DataManager::GetHeroList() const {
    auto list = RowListOf(Holder<HeroDataBase>(ETXT_NAME::HeroConfig).GetData());
    // Both rows are set only when there are at least five; a list of four leaves even its fourth
    // row unchanged. The list is const, but the rows it points to can still be modified.
    if (list && list->size() > 4) {
        // By position, whatever the ids of the fourth and fifth rows.
        if (const auto& r = list->items()[3]) r->SetOpen_des(kHero4OpenDes);
        if (const auto& r = list->items()[4]) r->SetOpen_des(kHero5OpenDes);
    }
    return list;
}

std::shared_ptr<const ChengjiuConfigTable::RowList> DataManager::GetChengjiuList() const {
    return RowListOf(Holder<ChengjiuDataBase>(ETXT_NAME::ChengjiuConfig).GetData());
}

// StageDataBase is a plain list holder without GetDataList, so the list pointer is built by
// RowListOf; it is null when the table has no list.
std::shared_ptr<const StageConfigTable::RowList> DataManager::GetStageData() const {
    return RowListOf(Holder<StageDataBase>(ETXT_NAME::StageConfig).GetData());
}
