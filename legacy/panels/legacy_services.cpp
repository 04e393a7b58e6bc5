/*
 * Fills every service with a stub, so a panel can call any of them without first testing for an
 * empty std::function, which would throw.
 */
#include "legacy/panels/legacy_services.h"

#include "engine/log.h"

LegacyServices::LegacyServices() {
    StartBattle = [](int32_t mapId) {
        eng::Log::Warning("legacy: no battle screen to start map " + std::to_string(mapId));
    };
    AddRunGold = [](int32_t) {};
    EquipChoiceBack = [] {};
    // Drops the reward callback, so nothing is paid out until a real function is installed.
    ShowAd = [](const std::string&, std::function<void()>) {};
    Track = [](const std::string&, const std::string&, const std::string&) {};
    OpenSettings = [] {};
    OpenCodex = [] {};
    MapId = [] { return 1; };
    Upgrades = [] { return RunUpgrades{}; };
    RestartBattle = [] {};
    LeaveBattle = [] {};
    ShowTeachHint = [] {};
    AddGoldEffect = [](int32_t) {};
    GuideClickBack = [](int32_t) {};
    UnitSpace = []() -> eng::GameObject* { return nullptr; };
    OpenTitle = [] {};
    OpenStageSelect = [] {};
}
