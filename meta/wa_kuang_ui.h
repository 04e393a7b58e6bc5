#pragma once
// Panel logic of WaKuangUI (the meta screens). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class WaKuangUI : public UILogicBase, public Singleton<WaKuangUI> {
public:
    WaKuangUI() = default;
};
