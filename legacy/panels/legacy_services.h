#pragma once
// What the legacy panels need from the screens of other subsystems (the
// battle screen, the rewarded-ad front, the analytics tracker, the settings
// panel), gathered in one place as functions. The application start installs
// the real ones; tests stand in with plain recorders. The defaults do
// nothing (no video is ever ready, no battle starts).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/singleton.h"

namespace eng {
class GameObject;
}

class LegacyServices : public Singleton<LegacyServices> {
  public:
    LegacyServices();

    // Sets the next run's map id and opens the battle screen with its banner.
    std::function<void(int32_t mapId)> StartBattle;
    // The running card battle: gold into the run, and the equipment pick's
    // answer (the row slot of the chosen card is replaced).
    std::function<void(int32_t gold)> AddRunGold;
    std::function<void()> EquipChoiceBack;
    // A rewarded video for the ad scene; `reward` runs when it pays out.
    std::function<void(const std::string& scene, std::function<void()> reward)> ShowAd;
    // One analytics event with one property.
    std::function<void(const std::string& event, const std::string& key, const std::string& value)> Track;
    // The settings panel outside a run.
    std::function<void()> OpenSettings;
    // The skill codex.
    std::function<void()> OpenCodex;

    // --- the older battle screen, for the in-battle panels ---
    // The run's upgrade levels and the counters the upgrade entries show.
    struct RunUpgrades {
        std::array<int32_t, 8> levels{};
        int32_t maxHCID = 4, zyMaxID = 2, changePosStartNum = 1;
    };
    std::function<int32_t()> MapId;
    std::function<RunUpgrades()> Upgrades;
    // Stops the run and starts a new one on the open battle screen.
    std::function<void()> RestartBattle;
    // Clears the run and closes the battle screen.
    std::function<void()> LeaveBattle;
    // The battle screen's teaching hint.
    std::function<void()> ShowTeachHint;
    std::function<void(int32_t gold)> AddGoldEffect;
    // The battle's answer to a tutorial step's click.
    std::function<void(int32_t step)> GuideClickBack;
    // The parent of the battle's units (null without a battle).
    std::function<eng::GameObject*()> UnitSpace;
    std::function<void()> OpenTitle;
    std::function<void()> OpenStageSelect;
};
