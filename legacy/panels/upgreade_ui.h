#pragma once
// Panel logic of UpgreadeUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include <cstdint>

#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class UpgreadeUI : public UILogicBase, public Singleton<UpgreadeUI> {
  public:
    UpgreadeUI() = default;
    int MaxHeroNum = 11;
    // Gold cost of each upgrade step: four tracks of twelve levels.
    int32_t upgold[4][12] = {
        {100, 200, 300, 450, 600, 800, 1000, 1300, 1600, 2000, 2500, 3000},
        {150, 300, 450, 650, 900, 1200, 1500, 1900, 2400, 3000, 3700, 4500},
        {200, 400, 600, 900, 1200, 1600, 2000, 2600, 3200, 4000, 5000, 6000},
        {300, 600, 900, 1300, 1800, 2400, 3000, 3800, 4800, 6000, 7500, 9000},
    };
};
