#pragma once
// What a map unit needs of the card battle run it was meant to fight in:
// the target query, the container of units, projectiles and map buffs, and
// the kill hook. The run answers as it does in this build (no targets, no
// container, nothing on a kill) until something installs another side.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace eng {
class GameObject;
}
class BUnitbase;

class MapBattleRun {
  public:
    virtual ~MapBattleRun() = default;
    // The targets of a unit for a target kind; no list at all is "none".
    virtual std::optional<std::vector<BUnitbase*>> GetSkillAimTarget(BUnitbase* unit, int32_t kind,
                                                                     bool all) = 0;
    // Where units, projectiles and map-buff effects go (null: the scene root).
    virtual eng::GameObject* unit_transform() = 0;
    virtual void KillEnemyAddGold(BUnitbase* unit) = 0;
};

// The installed run; without one, the run of this build.
std::shared_ptr<MapBattleRun> GetMapBattleRun();
void SetMapBattleRun(std::shared_ptr<MapBattleRun> run);
