#pragma once
// Panel logic of GameSetUI (the meta screens). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class GameSetUI : public UILogicBase, public Singleton<GameSetUI> {
public:
    GameSetUI() = default;
};
