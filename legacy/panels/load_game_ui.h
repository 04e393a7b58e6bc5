#pragma once
// Panel logic of LoadGameUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class LoadGameUI : public UILogicBase, public Singleton<LoadGameUI> {
public:
    LoadGameUI() = default;
};
