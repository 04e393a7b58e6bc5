#pragma once
// Panel logic of UnitInfoUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class UnitInfoUI : public UILogicBase, public Singleton<UnitInfoUI> {
  public:
    UnitInfoUI() = default;
};
