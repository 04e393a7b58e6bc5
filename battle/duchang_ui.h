#pragma once
// Panel logic of DuchangUI (the card battle run). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class DuchangUI : public UILogicBase, public Singleton<DuchangUI> {
public:
    DuchangUI() = default;
};
