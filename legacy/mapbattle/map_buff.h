#pragma once
// Buffs placed on map cells (at most one a cell), shown as an effect on the
// cell's tile, and the global attribute array of the map battle.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/tables.h"
#include "core/singleton.h"
#include "engine/object.h"

class BUnitbase;

class Mapbuff {
  public:
    // Made through MapBuffManager::AddBuff (the effect load needs a shared owner).
    Mapbuff(int32_t id, int32_t cellCode, BUnitbase* unit);
    void CreateRes();
    void UpdateRound() { ++currentRound; }
    void Release();

    int32_t MapPos = 0;
    int32_t ID = 0;
    BUnitbase* AddUnit = nullptr;
    std::shared_ptr<BuffConfig> buffConfig;
    int32_t currentRound = 0;
    eng::Ref<eng::GameObject> objbuff;

    // The tile centre of a cell code (column + row * 100).
    static eng::Vector3 CellCentre(int32_t code);

  private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class MapBuffManager : public Singleton<MapBuffManager> {
    friend class Singleton<MapBuffManager>;

  public:
    void AddBuff(int32_t id, int32_t cellCode, BUnitbase* unit);
    void RoundTick();
    void Clean();

    std::vector<std::unique_ptr<Mapbuff>> buffList;

  private:
    MapBuffManager() = default;
};

class GlobalAtt : public Singleton<GlobalAtt> {
    friend class Singleton<GlobalAtt>;

  public:
    // 0 for an index outside the array.
    int32_t GetGlobalAtt(int32_t index) const;
    void Reset() { GAtt = {}; }

    std::array<int32_t, 5> GAtt{};

  private:
    GlobalAtt() = default;
};
