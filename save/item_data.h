#pragma once
// One inventory entry of the legacy panels. Counts are kept as count - 10.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "save/binary_io.h"

class ItemConfig;

class ItemData {
  public:
    static constexpr int32_t random = 10;  // the count offset

    ItemData() = default;
    explicit ItemData(int32_t id);

    int32_t ID = 0;
    int32_t num = 0;  // count - random
    std::shared_ptr<const ItemConfig> Config;
    int32_t UID = 0;
    int32_t Level = 0;
    bool bEquip = false;
    int32_t Type = 7;
    std::vector<int32_t> atttype;
    std::vector<int32_t> attvalue;

    // Config = the item row of ID, Type = its type.
    void init();
    int32_t GetNum() const;
    void SetNum(int32_t count);
    void ChangeNum(int32_t delta);
    std::array<int32_t, 5> GetAddAtt() const;
    void CreateRandomAtt() {}

    void Save(save::BinaryWriter& w) const;
    void Load(save::BinaryReader& r);
};
