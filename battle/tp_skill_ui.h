#pragma once
// Panel logic of TpSkillUI (the card battle run). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class TpSkillUI : public UILogicBase, public Singleton<TpSkillUI> {
public:
    TpSkillUI() = default;
};
