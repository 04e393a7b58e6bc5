#pragma once
// The real game, headless, started to its title screen, with a battle
// screen opened on stage 1 by the first hero: the content tables as built,
// the run's own frame step and timers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/harness.h"

class CardBase;

namespace screentest {

constexpr const char* kLayer = "UIRoot_uipkg/Camera/UIParent/";
constexpr const char* kBattle = "UIRoot_uipkg/Camera/UIParent/BattleUI";

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    eng::Harness& h() { return *harness_; }
    // Opens the battle screen and waits until the row is dealt and the run
    // takes taps.
    void OpenBattle();
    // A fresh row: a monster (101) left and right, `id` in the middle, taps
    // allowed. Answers the middle card.
    std::shared_ptr<CardBase> DealBetweenMonsters(int id);
    // Waits (up to 5 s) until the run takes taps again.
    bool WaitNormal();
    std::string Text(const std::string& pathUnderBattle) const;
    bool Active(const std::string& pathUnderLayer) const;
    std::vector<std::string> Toasts() const;
    std::string Shot(const std::string& name);

  private:
    std::unique_ptr<eng::Harness> harness_;
};

}  // namespace screentest
