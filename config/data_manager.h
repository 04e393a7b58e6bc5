#pragma once
// The registry of the 13 design tables: loads them at start through the
// resource manager and answers lookups. Rows are shared objects read in
// place; a lookup scans the rows in resource order and the first row with
// the id wins; a missing id gives null.
#include <any>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/data_base.h"
#include "core/resource_manager.h"
#include "core/singleton.h"

// The loaded tables; value names are the record type names.
enum class ETXT_NAME : int32_t {
    ItemConfig = 0,
    HeroConfig = 1,
    SkillConfig = 2,
    BuffConfig = 3,
    LevelConfig = 4,
    LanguageConfig = 5,
    SceneConfig = 6,
    ChengjiuConfig = 7,
    CardConfig = 8,
    BattleSkillConfig = 9,
    StageConfig = 10,
    SJConfig = 11,
    ZhufuConfig = 12,
    Max = 13,  // the "not found" answer of FindEnum
};

class DataManager : public Singleton<DataManager> {
  public:
    static constexpr int kTableCount = 13;
    // Resource names of the tables, in ETXT_NAME order.
    static const std::array<std::string, kTableCount> TXT_NAME_ARRAY;

    // Starts the load of the 13 tables through the resource manager and
    // returns at once; `callback` runs (with an empty parameter) right after
    // the 13th table has been parsed.
    void LoadAllData(ResourceLoadFinish callback);
    // The per-resource callback: the parameter is the resource name.
    void LoadTxtCallBack(int32_t loadId, const std::any& param);

    // Position of `name` in TXT_NAME_ARRAY (exact, case-sensitive), or Max.
    static ETXT_NAME FindEnum(const std::string& name);
    static const char* EnumName(ETXT_NAME e);

    // A delivered table once its bytes are at hand: parse `bytes` (null: a
    // resource without bytes, read as a table without rows) into the table
    // named by the resource name and count it; the 13th count calls the
    // completion callback. Errors are logged and leave the table uncounted.
    // Returns whether it was counted.
    bool ParseLoadedTxt(const std::string& name, const std::vector<uint8_t>* bytes);

    // Tables parsed since the last LoadAllData.
    int32_t LoadCount() const { return m_iLoadCount; }
    // Resource names whose delivery failed since the last LoadAllData (the
    // completion then never comes; start-up can show these).
    const std::vector<std::string>& FailedTables() const { return m_FailedTables; }

    // Writes every table as JSON to <folder>/<Record>.json; the default
    // folder is "GameData" under the application's data folder.
    void OutputAllData();
    void OutputAllData(const std::string& folder);

    // --- row getters: the first row with the id, or null ---
    std::shared_ptr<ItemConfig> GetItemConfig(int32_t id) const;
    // Hero 4 and 5 get their unlock texts set (see GetHeroList).
    std::shared_ptr<HeroConfig> GetHeroData(int32_t id) const;
    std::shared_ptr<SkillConfig> GetSkillConfig(int32_t id) const;
    std::shared_ptr<BuffConfig> GetBuffData(int32_t id) const;
    std::shared_ptr<LevelConfig> GetLevelConfig(int32_t id) const;
    std::shared_ptr<LanguageConfig> GetLanguageConfig(int32_t id) const;
    std::shared_ptr<SceneConfig> GetSceneConfig(int32_t id) const;
    std::shared_ptr<ChengjiuConfig> GetChengjiuConfig(int32_t id) const;
    std::shared_ptr<CardConfig> GetCardConfig(int32_t id) const;
    std::shared_ptr<BattleSkillConfig> GetBattleSkillConfig(int32_t id) const;
    std::shared_ptr<StageConfig> GetStageConfig(int32_t id) const;
    std::shared_ptr<SJConfig> GetSJConfig(int32_t id) const;
    std::shared_ptr<ZhufuConfig> GetZhufuConfig(int32_t id) const;

    // --- table getters: the table of the last parse, or null before it ---
    std::shared_ptr<ItemConfigTable> GetItemTable() const;
    std::shared_ptr<SkillConfigTable> GetSkillConfigTable() const;
    std::shared_ptr<LanguageConfigTable> GetLanguageTable() const;
    std::shared_ptr<SceneConfigTable> GetSceneConfigTable() const;
    std::shared_ptr<BattleSkillConfigTable> GetBattleSkillConfigTable() const;
    std::shared_ptr<SJConfigTable> GetSJTable() const;
    std::shared_ptr<ZhufuConfigTable> GetZhufuTable() const;

    // --- row lists: the table's list itself (not a copy), or null ---
    // With 5 rows or more, the fourth and fifth rows get the unlock texts of
    // heroes 4 and 5, whatever their ids.
    std::shared_ptr<const HeroConfigTable::RowList> GetHeroList() const;
    std::shared_ptr<const ChengjiuConfigTable::RowList> GetChengjiuList() const;
    std::shared_ptr<const StageConfigTable::RowList> GetStageData() const;

    // The holder of a table (null for Max).
    AbstractDataBase* GetHolder(ETXT_NAME e) const;

    static constexpr const char* kHero4OpenDes = "最高分获得600分解锁";
    static constexpr const char* kHero5OpenDes = "最高分获得800分解锁";

  private:
    friend class Singleton<DataManager>;
    DataManager();

    template <class H>
    H& Holder(ETXT_NAME e) const {
        return static_cast<H&>(*m_TxtDic.at(e));
    }

    std::map<ETXT_NAME, std::unique_ptr<AbstractDataBase>> m_TxtDic;
    int32_t m_iLoadCount = 0;
    ResourceLoadFinish m_LoadAllDataCallBack;
    std::vector<std::string> m_FailedTables;
};
