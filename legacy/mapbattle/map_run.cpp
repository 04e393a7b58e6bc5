#include "legacy/mapbattle/map_run.h"

#include "core/singleton.h"

namespace {

class NoTargetsRun final : public MapBattleRun {
  public:
    std::optional<std::vector<BUnitbase*>> GetSkillAimTarget(BUnitbase*, int32_t, bool) override {
        return std::nullopt;
    }
    eng::GameObject* unit_transform() override { return nullptr; }
    void KillEnemyAddGold(BUnitbase*) override {}
};

std::shared_ptr<MapBattleRun>& Installed() {
    static std::shared_ptr<MapBattleRun> run;
    static const bool hooked = [] {
        SingletonRegistry::AddResetHook([] { Installed().reset(); });
        return true;
    }();
    (void)hooked;
    return run;
}

}  // namespace

std::shared_ptr<MapBattleRun> GetMapBattleRun() {
    auto& run = Installed();
    if (!run) run = std::make_shared<NoTargetsRun>();
    return run;
}

void SetMapBattleRun(std::shared_ptr<MapBattleRun> run) {
    Installed() = std::move(run);
}
