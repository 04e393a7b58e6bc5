#pragma once
// Panel logic of EquipTipInfoUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include <string>
#include <vector>

#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class EquipTipInfoUI : public UILogicBase, public Singleton<EquipTipInfoUI> {
  public:
    EquipTipInfoUI() = default;
    std::vector<std::string> atticon = {"Icon_Heart05", "Icon_Sword01", "Icon_Shield05"};
};
