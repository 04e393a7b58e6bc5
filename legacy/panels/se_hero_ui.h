#pragma once
// Panel logic of SeHeroUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include <cstdint>
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class SeHeroUI : public UILogicBase, public Singleton<SeHeroUI> {
public:
    SeHeroUI() = default;
    int32_t HeroIDS[5] = {1, 2, 3, 4, 5};
};
