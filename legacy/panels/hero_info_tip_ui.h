#pragma once
// Panel logic of HeroInfoTipUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class HeroInfoTipUI : public UILogicBase, public Singleton<HeroInfoTipUI> {
public:
    HeroInfoTipUI() = default;
    int type = 1;
};
