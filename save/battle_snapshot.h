#pragma once
// The values of a run in progress, and their file "battledata_":
// little-endian 32-bit values and one closing byte, no header.
//
//   0   mapid, heroid, BossBarNum, BossNum, KillBossNum, KillMonsterNum,
//       score (shown - 10), m_goldNum (shown - 51), Level
//   36  CardID[3]
//   48  6 x (AddAtt[i], EventAtt[i])
//   96  HP, MP
//   104 12 x (SID[i], SCD[i], SLevel[i], SMaxLevel[i])
//   296 SkillNum
//   300 ItemCD[15]
//   360 b, b x (buffid, buffLayer, buffLevel, buffSkillID)
//   364 + 16b  BEndAD (one byte, 1 or 0)
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "save/binary_io.h"

struct BattleSnapshot {
    int32_t mapid = 0;
    int32_t heroid = 0;
    int32_t BossBarNum = 0;
    int32_t BossNum = 0;
    int32_t KillBossNum = 0;
    int32_t KillMonsterNum = 0;
    int32_t score = 0;      // shown score - 10, as the run holds it
    int32_t m_goldNum = 0;  // shown gold - 51, as the run holds it
    int32_t Level = 0;
    std::array<int32_t, 3> CardID{};
    std::array<int32_t, 6> AddAtt{};
    std::array<int32_t, 6> EventAtt{};
    std::array<int32_t, 12> SID{};
    std::array<int32_t, 12> SCD{};
    std::array<int32_t, 12> SLevel{};
    std::array<int32_t, 12> SMaxLevel{};
    int32_t SkillNum = 0;
    int32_t HP = 0;
    int32_t MP = 0;
    std::array<int32_t, 15> ItemCD{};
    // Parallel lists: entry i of each describes one buff.
    std::vector<int32_t> buffid;
    std::vector<int32_t> buffLayer;
    std::vector<int32_t> buffLevel;
    std::vector<int32_t> buffSkillID;
    bool BEndAD = true;

    friend bool operator==(const BattleSnapshot&, const BattleSnapshot&) = default;
};

namespace save {

inline constexpr size_t kSnapshotFixedBytes = 365;
inline constexpr size_t kSnapshotBuffBytes = 16;

// What a snapshot brings into a run is bounded on reading, so that a damaged
// or hand-made file cannot push the run's sums and products past 32 bits:
// HP, MP and the attributes within +-kMaxSnapshotStat, buff layers within
// 0..kMaxBuffLayers, the boss bar, floor and kill counts within
// 0..kMaxSnapshotCount, the shown score and gold within 0..kMaxSnapshotStat.
// A stage the stage table has no row for, or a level outside
// 0..kMaxSnapshotLevel, is no run this game can play: the snapshot does not
// read.
inline constexpr int32_t kMaxSnapshotStat = 10000000;
inline constexpr int32_t kMaxBuffLayers = 10000;
inline constexpr int32_t kMaxSnapshotCount = 1000000;
inline constexpr int32_t kMaxSnapshotLevel = 100000;

// The buff count is the length of `buffid`; a shorter companion list writes
// 0 for its missing entries, so the file always stays well formed.
std::vector<uint8_t> EncodeSnapshot(const BattleSnapshot& s);

struct SnapshotDecode {
    bool ok = false;
    std::string error;
};
// Reads a whole snapshot into `out`, bounded as above; on failure `out` must
// be thrown away.
SnapshotDecode DecodeSnapshot(std::span<const uint8_t> bytes, BattleSnapshot& out);

}  // namespace save
