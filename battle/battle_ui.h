#pragma once
// Panel logic of BattleUI (the card battle run). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class BattleUI : public UILogicBase, public Singleton<BattleUI> {
public:
    BattleUI() = default;
};
