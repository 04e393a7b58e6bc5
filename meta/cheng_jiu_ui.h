#pragma once
// Panel logic of ChengJiuUI (the meta screens). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class ChengJiuUI : public UILogicBase, public Singleton<ChengJiuUI> {
public:
    ChengJiuUI() = default;
};
