/*
 * Holds the one MapBattleRun that units ask for targets and a parent object, in a seam whose
 * default side, NoTargetsRun, answers with no target list, a null container and no action on a
 * kill.
 */
#include "legacy/mapbattle/map_run.h"

#include "engine/seam.h"

namespace {

class NoTargetsRun final : public MapBattleRun {
  public:
    std::optional<std::vector<BUnitbase*>> GetSkillAimTarget(BUnitbase*, int32_t, bool) override {
        return std::nullopt;
    }
    eng::GameObject* unit_transform() override { return nullptr; }
    void KillEnemyAddGold(BUnitbase*) override {}
};

using MapBattleRunSeam = eng::Seam<MapBattleRun, NoTargetsRun>;

}  // namespace

std::shared_ptr<MapBattleRun> GetMapBattleRun() {
    return MapBattleRunSeam::Get();
}

void SetMapBattleRun(std::shared_ptr<MapBattleRun> run) {
    MapBattleRunSeam::Set(std::move(run));
}
