#pragma once
// Panel logic of EndAdUI (the card battle run). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class EndAdUI : public UILogicBase, public Singleton<EndAdUI> {
public:
    EndAdUI() = default;
};
