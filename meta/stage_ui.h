#pragma once
// Panel logic of StageUI (the meta screens). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class StageUI : public UILogicBase, public Singleton<StageUI> {
public:
    StageUI() = default;
};
