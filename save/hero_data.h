#pragma once
// One owned hero and one opened stage: the records the save file holds in
// lists.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "save/binary_io.h"

class HeroConfig;
namespace eng {
class Transform;
}

class HeroData {
  public:
    HeroData() = default;
    explicit HeroData(int32_t id) : ID(id) {}

    int32_t ID = 0;
    int32_t Level = 1;                             // not saved
    int32_t Score = 0;                             // score of the latest settled run with this hero
    std::shared_ptr<const HeroConfig> heroConfig;  // attached by init
    std::vector<int32_t> SkillList;
    int32_t TFPoint = 3;
    std::array<int32_t, 6> TrainData{};
    // Training levels per attribute, as the hero screen's training table has
    // them.
    static constexpr int32_t kMaxTrainLevel = 5;
    // The highest level any screen writes: the earlier meta game's training
    // panel trains its first row up to 300. A save holding more is junk.
    static constexpr int32_t kMaxStoredTrainLevel = 300;

    // The hero's block of the save file.
    void Save(save::BinaryWriter& writer) const;
    void Load(save::BinaryReader& reader);
    // The smallest block a file can hold: nine values and the skill count.
    static constexpr size_t kMinBlockBytes = 10 * 4;

    // Attaches the hero's table row (nothing else fills it).
    void init();
    void InitHeroShow(eng::Transform* transform) {}
    // The display name from the hero's table row; empty without a row.
    std::string GetName();

    friend bool operator==(const HeroData& a, const HeroData& b) {
        return a.ID == b.ID && a.Level == b.Level && a.Score == b.Score && a.SkillList == b.SkillList &&
               a.TFPoint == b.TFPoint && a.TrainData == b.TrainData;
    }
};

struct Stagedata {
    int32_t id = 0;
    int32_t num = 0;  // best run score on the stage
    friend bool operator==(const Stagedata&, const Stagedata&) = default;
};
