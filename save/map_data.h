#pragma once
// The opened stages with the best score on each.
#include <cstdint>
#include <vector>

#include "core/singleton.h"
#include "save/binary_io.h"
#include "save/hero_data.h"

class MapData : public Singleton<MapData> {
  public:
    std::vector<Stagedata> OpenMapIDList;  // in the order opened
    int32_t lastStage = 1;

    // Empties the list, opens stage 1 and sets lastStage to 1.
    void ReInit();
    // False when the stage is already open; otherwise opens it (best 0) and
    // counts it toward the stages-opened achievement.
    bool AddStageOpen(int32_t id);
    bool bStageOpen(int32_t id) const;
    int32_t GetStageNum(int32_t id) const;
    // Raises the recorded best of an open stage; a lower score changes nothing.
    void SetStageNum(int32_t id, int32_t num);

    // The stage block of the save file. Load changes nothing unless the whole
    // block reads.
    void Save(save::BinaryWriter& w) const;
    void Load(save::BinaryReader& r);

  private:
    friend class Singleton<MapData>;
    MapData() = default;
    ~MapData() override = default;
};
