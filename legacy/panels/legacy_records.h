#pragma once
// The earlier meta game's own records: a saved team per slot file
// ("teamdata1".."teamdata4"), the recruiting offer, the trial team, and four
// records that only know how to stream themselves. Every binary form is a
// run of little-endian 32-bit integers with no header.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "save/binary_io.h"
#include "save/hero_data.h"
#include "save/item_data.h"

class ItemConfig;

class TeamData : public Singleton<TeamData> {
  public:
    static inline const std::string FileName = "teamdata";
    static constexpr int32_t kSlots = 4;

    int32_t TeamIndex = 1;
    int32_t randomseed = 10;
    int32_t gold = 0;  // shown gold - randomseed
    int32_t diamond = 0;
    std::vector<HeroData> HeroDataList;

    // The save-folder path of a slot's file.
    static std::string SlotPath(int32_t slot);
    static bool SlotExists(int32_t slot);
    // Removes the slot's file with its ".tmp" and ".bak" companions.
    static void DeleteSlot(int32_t slot);

    void init(const std::vector<int32_t>& heroIds);
    HeroData* GetHeroData(int32_t id);
    HeroData* GetHeroDataByID(int32_t id) { return GetHeroData(id); }
    int32_t GetGold() const;
    void AddGold(int32_t amount);
    void UseGold(int32_t amount);
    int32_t GetTeamNum() const { return 0; }
    void ChangeHeroPos(const std::vector<int32_t>&) {}

    std::vector<uint8_t> Encode() const;
    // All or nothing: a short or damaged file leaves the record as it was.
    bool Decode(std::span<const uint8_t> bytes, std::string* error);
    // Writes the slot's file whole (beside it, then renamed over it).
    bool Save();
    // False (logged) for a missing, short or damaged file; the record stays as it was.
    bool Load();

  private:
    friend class Singleton<TeamData>;
    TeamData() = default;
};

class ZhaomuData : public Singleton<ZhaomuData> {
  public:
    static constexpr int32_t kCycle = 7200;

    std::array<int32_t, 3> HeroIDs{};
    int32_t freeTime = 0;

    void Init();
    // Three weighted draws among the heroes listed before the first id above 21.
    void RefreshHeros(int32_t kind);
    int32_t GetFreeTime() const;
    void SetFreeTime();
    void Save(save::BinaryWriter& w) const;
    void Load(save::BinaryReader& r);

  private:
    friend class Singleton<ZhaomuData>;
    ZhaomuData() = default;
};

class ShiLianData : public Singleton<ShiLianData> {
  public:
    int32_t Layer = 0;
    std::array<std::shared_ptr<HeroData>, 4> Herodatas{};
    int32_t TeamLaderId = 1;
    std::vector<ItemData> EquipsList;
    int32_t index = 1;
    int32_t equipuid = 100;
    int32_t mapIndex = 0;
    std::vector<int32_t> teamleaderid = {21, 20, 19, 18, 15, 16, 14, 12, 10, 9, 8, 7, 6, 5, 4, 2, 1};

    void ReInit() { Layer = 1; }
    void Init() {}
    void Save(save::BinaryWriter&) const {}
    void Load(save::BinaryReader&) {}
    ItemData* GetItemData(int32_t uid);
    // The tower hero of a slot; null for an empty slot or one out of range.
    HeroData* Hero(int32_t slot) const;

  private:
    friend class Singleton<ShiLianData>;
    ShiLianData() = default;
};

class BossData {
  public:
    BossData() = default;
    BossData(int32_t id, int32_t level, int32_t index) : ID(id), Index(index), Level(level) {}

    int32_t ID = 0;
    int32_t Index = 0;
    int32_t Level = 0;
    int32_t killTime = 0;
    int32_t killNum = 0;
    int32_t HP = 0;

    static int32_t MaxHPAt(int32_t level);
    void Init();
    void reInit();
    void KillBoss();
    int32_t GetLevel() const;
    int32_t GetBossMaxHP() const { return MaxHPAt(GetLevel()); }
    int32_t getBossCurrentHP() const { return HP; }
    void SetHP(int32_t value) { HP = value; }
    float GetHossHpBarValue() const;
    int32_t GetBossLefeCDTime() const;
    void Save(save::BinaryWriter& w) const;
    void Load(save::BinaryReader& r);
};

class HeroBossData : public Singleton<HeroBossData> {
  public:
    static constexpr int32_t kMaxLayer = 50;

    int32_t Layer = -1;
    std::array<int32_t, 5> BossIDS{};
    std::array<int32_t, 5> Equip1List{};
    std::array<int32_t, 5> Equip2List{};
    std::vector<int32_t> heroids;

    void ReInit() { Layer = 1; }
    void Init() {}
    void Save(save::BinaryWriter& w) const;
    void Load(save::BinaryReader& r);

  private:
    friend class Singleton<HeroBossData>;
    HeroBossData() = default;
};

class StudyData {
  public:
    StudyData() = default;
    explicit StudyData(int32_t id);

    int32_t ID = 0;
    int32_t Level = 0;
    std::shared_ptr<const ItemConfig> iConfig;

    void Save(save::BinaryWriter& w) const;
    void Load(save::BinaryReader& r);
};

class TeamTagData {
  public:
    std::array<int32_t, 4> TeamID{};
    int32_t TeamLeader = 0;

    void Save(save::BinaryWriter& w) const;
    void Load(save::BinaryReader& r);
};
