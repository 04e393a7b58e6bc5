/*
 * Holds the saved records behind the earlier meta game: how each one is streamed, and the values
 * worked out from its fields and the wall clock. TeamData owns a whole file, chosen by TeamIndex,
 * and goes through Encode and Decode. The other records write into a stream the caller supplies,
 * so their Save and Load must list the same fields in the same order, as nothing in the bytes
 * names a field. Waiting times are stored as the second they began, and what remains is computed
 * on each request.
 */
#include "legacy/panels/legacy_records.h"

#include <algorithm>

#include "config/data_manager.h"
#include "config/tables.h"
#include "core/battle_funcion.h"
#include "core/file_path.h"
#include "core/game_event_mgr.h"
#include "core/global_variable.h"
#include "engine/log.h"
#include "save/atomic_file.h"
#include "save/save_env.h"

namespace {

int64_t Now() {
    return save::env::ClockSeconds();
}

// Saturates instead of wrapping, so sums made in 64 bits and clock seconds stay at the nearest
// 32-bit limit.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// --- TeamData -------------------------------------------------------------------

std::string TeamData::SlotPath(int32_t slot) {
    return FilePath::GetDataFilePath(FileName + std::to_string(slot), false);
}

bool TeamData::SlotExists(int32_t slot) {
    return save::FileExists(SlotPath(slot));
}

void TeamData::DeleteSlot(int32_t slot) {
    save::DeleteWithCompanions(SlotPath(slot));
}

void TeamData::init(const std::vector<int32_t>& heroIds) {
    HeroDataList.clear();
    for (int32_t id : heroIds) HeroDataList.emplace_back(id);
    randomseed = BattleFuncion::GetRandom(20, 50);
    // Stored gold is offset by the seed, so a new team shows zero: with a seed of 30, gold is -30
    // and GetGold returns 0. The two fields must change together.
    gold = -randomseed;
}

// The pointer goes into HeroDataList, so a later init or successful Load invalidates it. Null
// means the hero is not in the team.
HeroData* TeamData::GetHeroData(int32_t id) {
    for (auto& h : HeroDataList)
        if (h.ID == id) return &h;
    return nullptr;
}

int32_t TeamData::GetGold() const {
    return Clamp32(int64_t{gold} + randomseed);
}

void TeamData::AddGold(int32_t amount) {
    gold = Clamp32(int64_t{gold} + amount);
    // Raised after the field has changed, so a listener that calls GetGold reads the new amount.
    GameEventMgr::Instance().ExecuteEvent(BattleConfig::GoldChange_event);
}

// Stops the shown gold at zero by holding the stored value at -randomseed. With seed 30 and gold
// 20 (50 shown), using 80 gives max(-60, -30) = -30, which shows as 0. The caller gets no sign
// that the amount was not covered, so it has to check GetGold first.
void TeamData::UseGold(int32_t amount) {
    gold = Clamp32(std::max<int64_t>(int64_t{gold} - amount, -int64_t{randomseed}));
    GameEventMgr::Instance().ExecuteEvent(BattleConfig::GoldChange_event);
}

std::vector<uint8_t> TeamData::Encode() const {
    save::BinaryWriter w;
    w.WriteInt32(randomseed);
    w.WriteInt32(gold);
    w.WriteInt32(static_cast<int32_t>(HeroDataList.size()));
    for (const auto& h : HeroDataList) h.Save(w);
    return w.Take();
}

bool TeamData::Decode(std::span<const uint8_t> bytes, std::string* error) {
    try {
        save::BinaryReader r(bytes);
        const int32_t seed = r.ReadInt32();
        const int32_t g = r.ReadInt32();
        const int32_t n = r.ReadCount(HeroData::kMinBlockBytes);
        // Everything is read into locals first, and the members are assigned only after the last
        // hero has loaded. A ReadError thrown halfway therefore changes nothing.
        std::vector<HeroData> heroes(static_cast<size_t>(n));
        for (auto& h : heroes) h.Load(r);
        randomseed = seed;
        gold = g;
        HeroDataList = std::move(heroes);
        return true;
    } catch (const save::ReadError& e) {
        if (error) *error = e.what();
        return false;
    }
}

// TeamIndex picks the file here and in Load, so it must be set before either call. It is not part
// of the stored bytes.
bool TeamData::Save() {
    std::string error;
    const auto bytes = Encode();
    if (save::WriteFileAtomic(SlotPath(TeamIndex), bytes, &error)) return true;
    eng::Log::Error("TeamData Save " + SlotPath(TeamIndex) + ": " + error);
    return false;
}

bool TeamData::Load() {
    const std::string path = SlotPath(TeamIndex);
    save::FileRead f = save::ReadWholeFile(path);
    std::string error = f.error;
    if (f.status == save::FileReadStatus::Ok && Decode(f.bytes, &error)) {
        // Marked only after the bytes have decoded, since a file can be read in full and still not
        // parse.
        save::MarkKnownGood(path);
        return true;
    }
    if (f.status == save::FileReadStatus::Missing) error = "missing";
    eng::Log::Error("TeamData Load " + path + ": " + error);
    return false;
}

// --- ZhaomuData -----------------------------------------------------------------

void ZhaomuData::Init() {
    HeroIDs.fill(0);
    RefreshHeros(0);
    freeTime = 0;
}

void ZhaomuData::RefreshHeros(int32_t) {
    std::vector<int32_t> candidates;
    if (auto list = DataManager::Instance().GetHeroList()) {
        for (const auto& row : *list) {
            if (!row) continue;
            // Ends the scan at the first id above 21, so the result depends on the order of the
            // list.
            if (row->Id() > 21) break;
            candidates.push_back(row->Id());
        }
    }
    HeroIDs.fill(0);
    if (!candidates.empty()) {
        const int32_t total = 10 * static_cast<int32_t>(candidates.size());
        for (auto& slot : HeroIDs) {
            int32_t r = BattleFuncion::GetRandom(0, total);
            // Each candidate takes 10 off the draw, and the one that brings it below 1 wins. With
            // three candidates (total 30) a draw of 15 goes to 5, then -5, and picks the second.
            // The three slots are drawn independently, so an id can repeat.
            for (int32_t id : candidates) {
                r -= 10;
                if (r < 1) {
                    slot = id;
                    break;
                }
            }
        }
    }
    // An id stays 0 when there were no candidates, and each such slot is logged.
    for (int32_t id : HeroIDs)
        if (id == 0) eng::Log::Error("RefreshHeros erron id=0");
}

int32_t ZhaomuData::GetFreeTime() const {
    const int64_t r = int64_t{freeTime} + kCycle - Now();
    // The last four seconds already count as finished. A remainder above two cycles means the
    // stored time lies far ahead of the clock, and it is dropped rather than shown. With freeTime
    // 1000 and a clock of 1100 the result is 7100.
    if (r <= 4 || r > 2 * kCycle) return 0;
    return static_cast<int32_t>(r);
}

void ZhaomuData::SetFreeTime() {
    freeTime = Clamp32(Now());
}

void ZhaomuData::Save(save::BinaryWriter& w) const {
    // The three ids come first and the time last; Load relies on that order.
    for (int32_t id : HeroIDs) w.WriteInt32(id);
    w.WriteInt32(freeTime);
}

void ZhaomuData::Load(save::BinaryReader& r) {
    for (auto& id : HeroIDs) id = r.ReadInt32();
    freeTime = r.ReadInt32();
}

// --- ShiLianData ----------------------------------------------------------------

ItemData* ShiLianData::GetItemData(int32_t uid) {
    // The pointer goes into EquipsList and holds only until that vector is changed.
    for (auto& it : EquipsList)
        if (it.UID == uid) return &it;
    eng::Log::Error("shilian error GetCardData null uid=" + std::to_string(uid));
    return nullptr;
}

HeroData* ShiLianData::Hero(int32_t slot) const {
    if (slot < 0 || slot >= static_cast<int32_t>(Herodatas.size())) return nullptr;
    return Herodatas[static_cast<size_t>(slot)].get();
}

// --- BossData -------------------------------------------------------------------

int32_t BossData::MaxHPAt(int32_t level) {
    // 32-bit arithmetic that wraps, as the stored values always did.
    const uint32_t l = static_cast<uint32_t>(level);
    // Level 10 gives 10 * 70 * 71 + 300 = 50000, and level 0 gives 300.
    return static_cast<int32_t>(l * (l + 60u) * (l + 61u) + 300u);
}

int32_t BossData::GetLevel() const {
    // Each kill raises the effective level by five: Level 10 with two kills acts as level 20.
    return static_cast<int32_t>(static_cast<uint32_t>(Level) + 5u * static_cast<uint32_t>(killNum));
}

void BossData::Init() {
    killTime = 0;
    killNum = 0;
    // With killNum just cleared, the base Level is also the effective one, so this matches
    // GetBossMaxHP.
    HP = MaxHPAt(Level);
}

void BossData::reInit() {
    HP = GetBossMaxHP();
}

void BossData::KillBoss() {
    // Counted before the refill, because the new maximum depends on killNum. A level 10 boss comes
    // back at level 15 with 85800 HP.
    killNum = static_cast<int32_t>(static_cast<uint32_t>(killNum) + 1u);
    killTime = Clamp32(Now());
    HP = GetBossMaxHP();
}

float BossData::GetHossHpBarValue() const {
    const int32_t max = GetBossMaxHP();
    return max == 0 ? 0.0f : static_cast<float>(HP) / static_cast<float>(max);
}

int32_t BossData::GetBossLefeCDTime() const {
    // The wait is 1800 seconds from the kill: killed at 1000 with the clock at 1600, 1200 remain.
    // A clock behind killTime gives more than 1800 and counts as no wait.
    const int64_t r = int64_t{killTime} + 1800 - Now();
    if (r < 0 || r > 1800) return 0;
    return static_cast<int32_t>(r);
}

void BossData::Save(save::BinaryWriter& w) const {
    w.WriteInt32(ID);
    w.WriteInt32(Level);
    w.WriteInt32(Index);
    w.WriteInt32(killNum);
    w.WriteInt32(killTime);
    w.WriteInt32(HP);
}

void BossData::Load(save::BinaryReader& r) {
    ID = r.ReadInt32();
    Level = r.ReadInt32();
    Index = r.ReadInt32();
    killNum = r.ReadInt32();
    killTime = r.ReadInt32();
    // Must come last, as the cap is computed from the Level and killNum just read. A stored HP
    // above the maximum is cut down to it.
    HP = std::min(r.ReadInt32(), GetBossMaxHP());
}

// --- HeroBossData ---------------------------------------------------------------

void HeroBossData::Save(save::BinaryWriter& w) const {
    w.WriteInt32(Layer);
    for (size_t i = 0; i < BossIDS.size(); ++i) {
        w.WriteInt32(BossIDS[i]);
        w.WriteInt32(Equip1List[i]);
        w.WriteInt32(Equip2List[i]);
        // These two constants keep each entry five integers long. Load reads and discards them, so
        // dropping them on one side would shift every later field.
        w.WriteInt32(1);
        w.WriteInt32(1);
    }
}

void HeroBossData::Load(save::BinaryReader& r) {
    Layer = std::min(r.ReadInt32(), kMaxLayer);
    for (size_t i = 0; i < BossIDS.size(); ++i) {
        BossIDS[i] = r.ReadInt32();
        Equip1List[i] = r.ReadInt32();
        Equip2List[i] = r.ReadInt32();
        r.ReadInt32();
        r.ReadInt32();
    }
}

// --- StudyData, TeamTagData -----------------------------------------------------

StudyData::StudyData(int32_t id) : ID(id), Level(1) {
    iConfig = DataManager::Instance().GetItemConfig(id);
    // A missing config is logged and iConfig stays null, so users of the record must check it.
    if (!iConfig) eng::Log::Error("StudyData ID=" + std::to_string(id));
}

void StudyData::Save(save::BinaryWriter& w) const {
    w.WriteInt32(ID);
    w.WriteInt32(Level);
}

void StudyData::Load(save::BinaryReader& r) {
    ID = r.ReadInt32();
    Level = r.ReadInt32();
    // The config is not stored, only looked up again from the ID just read.
    iConfig = DataManager::Instance().GetItemConfig(ID);
}

void TeamTagData::Save(save::BinaryWriter& w) const {
    for (int32_t id : TeamID) w.WriteInt32(id);
    w.WriteInt32(TeamLeader);
}

void TeamTagData::Load(save::BinaryReader& r) {
    for (auto& id : TeamID) id = r.ReadInt32();
    TeamLeader = r.ReadInt32();
}
