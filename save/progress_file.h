#pragma once
// The player save file "gamedata21_": little-endian 32-bit values, no header.
//
//   baseRandom, _diamond, _gold, _bone, TeachIndex, StageId, StageNum,
//   CurrentHeroID, HeroAdNum, Level,
//   n, n x (stage id, best), lastStage,
//   h, h x (ID, Score, TFPoint, TrainData[6], s, s x skill id),
//   t, t x collected skill id,
//   ChengjiuData[15], ChengjiuStar[15],
//   HeroAdNum2, bHaveBattleSave (1 or 0)
//
// Decoding goes into a separate image so that a file that fails part-way
// changes nothing in the live record.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "save/hero_data.h"

namespace save {

struct ProgressImage {
    int32_t baseRandom = 0;
    int32_t diamond = 0;
    int32_t gold = 0;
    int32_t bone = 0;
    int32_t TeachIndex = 0;
    int32_t StageId = 1;
    int32_t StageNum = 1;
    int32_t CurrentHeroID = 0;
    int32_t HeroAdNum = 0;
    int32_t Level = 0;
    std::vector<Stagedata> stages;
    int32_t lastStage = 1;
    std::vector<HeroData> heroes;
    std::vector<int32_t> tujian;
    std::array<int32_t, 15> chengjiuData{};
    std::array<int32_t, 15> chengjiuStar{};
    int32_t HeroAdNum2 = 0;
    bool bHaveBattleSave = false;

    friend bool operator==(const ProgressImage&, const ProgressImage&) = default;
};

struct ProgressDecode {
    bool ok = false;
    std::string error;            // why the file failed (ok == false)
    std::string heroAdNum2Error;  // set when the file ended before HeroAdNum2
    std::string flagError;        // set when it ended before bHaveBattleSave
    size_t consumed = 0;          // bytes read
};

std::vector<uint8_t> EncodeProgress(const ProgressImage& image);
// Reads a whole file into `out`. A file that lacks only the last one or two
// fields still decodes (they read as 0 and false); a failure anywhere before
// them leaves `ok` false, and `out` must then be thrown away.
ProgressDecode DecodeProgress(std::span<const uint8_t> bytes, ProgressImage& out);

// The last stage of the older linear progress (GameData::NextStage stops there).
inline constexpr int32_t kLastLinearStage = 20;

// A file that decodes can still be junk (random bytes, a file of 0xFF): one
// holding values the game itself never writes is no progress. Checked: shown
// gold within 0..99,999,999, diamonds and bones not below 0, training levels
// within 0..HeroData::kMaxStoredTrainLevel, StageId and lastStage within
// 1..kLastLinearStage, StageNum within 0..99,999,999. Returns why, or empty.
std::string CheckProgressBounds(const ProgressImage& image);

// The stage block, shared with MapData's own Save and Load.
void WriteStageBlock(BinaryWriter& w, const std::vector<Stagedata>& stages, int32_t lastStage);
void ReadStageBlock(BinaryReader& r, std::vector<Stagedata>& stages, int32_t& lastStage);

}  // namespace save
