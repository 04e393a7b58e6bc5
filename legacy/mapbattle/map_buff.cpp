/*
 * Keeps the buffs lying on map cells and shows an effect object for each one that has an effect
 * resource. The manager owns the buffs; a buff requests its effect on construction, and the object
 * appears when the resource callback runs.
 */
#include "legacy/mapbattle/map_buff.h"

#include "config/data_manager.h"
#include "core/resource_manager.h"
#include "engine/log.h"
#include "legacy/mapbattle/map_run.h"

using eng::GameObject;

Mapbuff::Mapbuff(int32_t id, int32_t cellCode, BUnitbase* unit) : MapPos(cellCode), ID(id), AddUnit(unit) {
    buffConfig = DataManager::Instance().GetBuffData(id);
    if (!buffConfig) {
        eng::Log::Error("Mapbuff config null id=" + std::to_string(id));
        return;
    }
    CreateRes();
}

// A code is row * 100 + column, with cells of 64 units and y going down: 305 gives (352, -224).
eng::Vector3 Mapbuff::CellCentre(int32_t code) {
    return eng::Vector3(static_cast<float>((code % 100) * 64 + 32),
                        static_cast<float>(-(code / 100) * 64 - 32), 0);
}

void Mapbuff::CreateRes() {
    if (!buffConfig || buffConfig->Effect_res().empty()) return;
    const std::string name = buffConfig->Effect_res();
    // The callback may outlive the buff: the weak pointer covers a destroyed one, the flag a
    // released one.
    std::weak_ptr<bool> alive = alive_;
    ResourceManager::Instance().CreateResource(name, [this, alive, name](int32_t, const std::any&) {
        // A buff released before its effect arrived shows nothing.
        if (auto a = alive.lock(); !a || !*a) return;
        auto res = ResourceManager::Instance().GetResource(name);
        auto* tmpl = dynamic_cast<GameObject*>(res.get());
        if (!tmpl) {
            eng::Log::Error("Mapbuff effect not loaded: " + name);
            return;
        }
        GameObject* go = GameObject::Instantiate(*tmpl, GetMapBattleRun()->unit_transform());
        go->transform()->localScale = eng::Vector3::one();
        go->transform()->localPosition = CellCentre(MapPos);
        go->SetName("mapbuff_" + std::to_string(MapPos));
        objbuff = go;
    });
}

void Mapbuff::Release() {
    *alive_ = false;
    if (!objbuff) return;
    GameObject::Destroy(objbuff.get());
    objbuff.reset();
    MapPos = 1;
}

// One buff per cell: a second one is dropped, whatever its id.
void MapBuffManager::AddBuff(int32_t id, int32_t cellCode, BUnitbase* unit) {
    for (const auto& b : buffList)
        if (b->MapPos == cellCode) return;
    buffList.push_back(std::make_unique<Mapbuff>(id, cellCode, unit));
}

void MapBuffManager::RoundTick() {
    for (auto& b : buffList) b->UpdateRound();
}

void MapBuffManager::Clean() {
    // Clearing the list alone is not relied on to remove the effect objects; Release destroys
    // them.
    for (auto& b : buffList) b->Release();
    buffList.clear();
}

// An index outside the list reads as 0.
int32_t GlobalAtt::GetGlobalAtt(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(GAtt.size())) return 0;
    return GAtt[static_cast<size_t>(index)];
}
