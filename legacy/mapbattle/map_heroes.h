#pragma once
// The two concrete map units: a hero or monster made from its HeroConfig
// row, and a summoned unit that copies a share of its parent.
#include <cstdint>
#include <functional>

#include "legacy/mapbattle/map_unit.h"

namespace eng::ui {
class UISlider;
class UILabel;
}  // namespace eng::ui

class BHero : public BUnitbase {
  public:
    BHero(int32_t designId, int32_t unitId);

    void LoadAndInstance();
    void LoadAndOnlyInstance();
    void EnemyLoadAndInstance();
    void Instance();
    void InstanceOnlyObj() {}
    void InstanceEnemy() {}
    void initAttHero() {}

    void OnDecHp(BUnitbase*) override {}
    void OnDie() override;
    void DieRelease() override;
    void ReviveHero(float fraction) override;

    eng::Ref<eng::GameObject> heroobj;
    eng::Ref<eng::ui::UISlider> bossOutPutbar;
    eng::Ref<eng::ui::UILabel> bossOutPutLabel;
};

class CallUnit : public BUnitbase {
  public:
    CallUnit(int32_t designId, int32_t unitId);

    void LoadAndInstance(std::function<void()> end);
    void Instance() {}
    void InitAtt(float fraction);
    void InitAtt2();
    void ChangeMat();

    std::shared_ptr<HeroConfig> monsterConfig;
    eng::Ref<eng::GameObject> modelt;
    BUnitbase* ParentUnit = nullptr;
};
