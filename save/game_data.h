#pragma once
// The player's lasting progress between runs.
//
// Currencies are kept as their shown value minus `baseRandom`. Every change
// fires the money-changed event (1100). Values saturate instead of wrapping,
// gold stays within 0..99,999,999, and spending a negative amount is refused.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "save/hero_data.h"
#include "save/item_data.h"
#include "save/progress_file.h"

enum class GameDataLoad {
    Loaded,      // the file was read whole and applied
    Unreadable,  // the file exists but could not be read, ends early or holds junk; nothing applied
    Missing,     // no file
};

class GameData : public Singleton<GameData> {
  public:
    static constexpr int32_t AllHeroNum = 8;
    static constexpr int32_t MaxNormalStageNum = 12;
    static inline bool bPay = false;
    static constexpr int32_t MaxHeroLevel = 50;
    static constexpr int32_t MaxGold = 99999999;
    static constexpr int32_t kAchievementSlots = 15;

    std::vector<HeroData> HeroDataList;
    int32_t Level = 0;
    std::array<int32_t, kAchievementSlots> ChengjiuData{};
    std::array<int32_t, kAchievementSlots> ChengjiuMaxData{};
    std::array<int32_t, kAchievementSlots> ChengjiuStar{};
    int32_t TeachIndex = 0;
    std::array<int32_t, 5> timeStap{};
    int32_t GiftTime = 0;
    int32_t TeamTagIndex = -1;
    int32_t StageId = 1;
    int32_t StageNum = 1;
    int32_t CurrentHeroID = 0;
    std::vector<int32_t> TuJianSkillIDList;
    int32_t HeroAdNum = 0;
    int32_t HeroAdNum2 = 0;
    bool bHaveBattleSave = false;
    bool isSaveBattleManual = false;
    int32_t shilianchangNum = 0;
    int32_t TeamLeaderID = 1;
    std::array<int32_t, 6> TeamIdList{};
    std::array<int32_t, 5> TeamEquipCardUIDs{};
    int32_t baseRandom = 0;
    int32_t _diamond = 0;
    int32_t _gold = 0;
    int32_t _bone = 0;
    std::vector<ItemData> ItemList;
    int32_t cardUIDIndex = 0;
    std::string FileName = "gamedata21_";

    // --- progress and heroes ---
    void Init();
    void AddHero(int32_t heroid);
    bool BHaveHero(int32_t id) const;
    HeroData* GetHeroData(int32_t hid);
    void SortHero();
    static bool HeroSort(const HeroData& a, const HeroData& b) { return a.ID < b.ID; }
    void SortTuJianSkill();
    static int SkillSort(int32_t skillA, int32_t skillB);
    void NextStage(int32_t id);
    void NextStageNum(int32_t mid, int32_t num);
    int32_t GetFight(const std::vector<int32_t>&) const { return 0; }

    // --- currencies ---
    int32_t GetDiamond() const;
    int32_t GetGold() const;
    int32_t GetBone() const;
    void AddDiamond(int32_t num);
    void AddBone(int32_t num);
    void AddGold(int32_t num);
    // False (and nothing changes) for a negative amount.
    bool UseDiamond(int32_t num);
    bool UseGold(int32_t num);
    bool UseBone(int32_t num);

    // --- achievements ---
    void ChengjiuInit();
    void TriggerChengjiu(int32_t index);
    void AddStageNum() { CountUp(1); }
    void AddKillMonster() { CountUp(4); }
    void AddKillBoss() { CountUp(5); }
    void AddOpenBox() { CountUp(6); }
    void AddShijian() { CountUp(8); }
    void AddKillGebulin() { CountUp(10); }
    void UpdateTujianChengjiu();
    void ChengJiuJifen(int32_t score);
    void CheckChengJiuGold();

    // --- cooldown clocks (memory only) ---
    static int64_t ClockValue();
    void SetMovieBoxCDTime(int32_t index);
    int32_t GetMovieBoxCDTime(int32_t index) const;
    void SetGiftTime();
    int32_t GetGiftTime() const;

    // --- legacy team ---
    bool BInTeam(int32_t id) const;
    int32_t GetTeamHeroNum() const;

    // --- inventory (legacy panels) ---
    void AddItem(int32_t id, int32_t num);
    void AddItem(ItemData* item);
    int32_t GetCardUID() { return cardUIDIndex++; }
    int32_t GetItemNum(int32_t id) const;
    ItemData* GetItemDataByID(int32_t id);
    ItemData* GetItemData(int32_t uid);
    void ChangeItemNum(int32_t id, int32_t num);
    void RemoveItemByID(int32_t id, int32_t num);
    void RemoveItemByUID(int32_t uid, int32_t num);
    void SortCard();
    static int Cardsort(const ItemData& a, const ItemData& b);

    // --- the save file ---
    std::string SavePath() const;
    // Writes the file (atomically, keeping the previous good one as ".bak")
    // and hands it to the cloud save. False when the file could not be written.
    bool Save();
    // Reads the file. Nothing is applied unless the whole file reads.
    GameDataLoad Load();
    // The same from another file (the backup, a downloaded copy). The saves
    // that follow still go to SavePath().
    GameDataLoad LoadFile(const std::string& path);
    // Forgets what a load that failed left behind (the goals it rebuilt), so
    // that the next load (the backup, the cloud copy) starts as a fresh
    // process would: the stage-18 opening of that load is not counted.
    void ClearFailedLoad();
    // Why the last Load did not load (empty after a load).
    const std::string& LastLoadError() const { return loadError_; }
    // The record's saved fields, as the file holds them.
    save::ProgressImage ToImage() const;

  private:
    friend class Singleton<GameData>;
    GameData() = default;
    ~GameData() override = default;

    std::string loadError_;
    void ApplyImage(const save::ProgressImage& image);
    static void DropUnknownEntries(save::ProgressImage& image);
    void CountUp(int32_t kind);
    void SetCurrency(int32_t& stored, int64_t shown);
    int32_t Shown(int32_t stored) const;
};
