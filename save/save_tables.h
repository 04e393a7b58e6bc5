#pragma once
// The few table facts the save data reads, in one place (the rows are looked
// up through DataManager; a missing row reads as zeros).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HeroConfig;
class ItemConfig;

namespace save::rows {

struct Achievement {
    int32_t Id = 0;
    int32_t Neednum = 0;
    int32_t Star = 0;
    int32_t Type = 0;
};
// Every achievement row, in table order.
std::vector<Achievement> Achievements();

struct SkillOrder {
    int32_t Quality = 0;
    int32_t Cast_type = 0;
};
SkillOrder SkillOrderOf(int32_t skillId);

struct Item {
    std::shared_ptr<const ItemConfig> row;
    int32_t Type = 0;
    int32_t Subtype = 0;
    int32_t Quality = 0;
    std::vector<int32_t> Att_type;
    std::vector<int32_t> Att_value;
};
Item ItemOf(int32_t itemId);
Item ItemOf(std::shared_ptr<const ItemConfig> row);

// The number of entries above 0 in `monster_id1` of a scene row.
int32_t SceneMonsterKinds(int32_t sceneId);

// Whether the stage / hero table has a row with that id. Any id passes while
// the table has no rows at all (not loaded), so nothing is dropped for want
// of a table.
bool StageKnown(int32_t stageId);
bool HeroKnown(int32_t heroId);

std::shared_ptr<const HeroConfig> HeroRow(int32_t heroId);
std::string HeroName(const HeroConfig* row);

}  // namespace save::rows
