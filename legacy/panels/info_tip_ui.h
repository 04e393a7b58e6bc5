#pragma once
// Panel logic of InfoTipUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class InfoTipUI : public UILogicBase, public Singleton<InfoTipUI> {
public:
    InfoTipUI() = default;
    int tipindex = 1;
};
