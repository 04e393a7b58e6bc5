#pragma once
// Panel logic of UpSkillUI (the card battle run). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class UpSkillUI : public UILogicBase, public Singleton<UpSkillUI> {
public:
    UpSkillUI() = default;
};
