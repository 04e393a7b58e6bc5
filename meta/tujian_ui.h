#pragma once
// Panel logic of TujianUI (the meta screens). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class TujianUI : public UILogicBase, public Singleton<TujianUI> {
public:
    TujianUI() = default;
};
