#pragma once
// The table rows the legacy panels show by a fixed id in their code (a forge
// material, the box's diamonds, the ad heroes of the hero choice): each must
// have its row, or the panel shows an empty cell. The content's tests check
// this list against the tables.
#include <cstdint>
#include <string>
#include <vector>

namespace legacy {

struct ShownRow {
    std::string table;  // "HeroConfig", "ItemConfig"
    int32_t id;
    std::string where;  // the panel and constant that show it
};

std::vector<ShownRow> ShownRows();

}  // namespace legacy
