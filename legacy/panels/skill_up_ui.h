#pragma once
// Panel logic of SkillUpUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include <cstdint>

#include "core/singleton.h"
#include "ui/panel_manager.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_type.h"

class SkillUpUI : public UILogicBase, public Singleton<SkillUpUI> {
  public:
    SkillUpUI() = default;
    int32_t heroID = 0;
    int32_t skillID = 0;
    // Stores the hero and skill and opens the panel.
    void Open(int32_t hero, int32_t skill) {
        heroID = hero;
        skillID = skill;
        PanelManager::Instance().CreatePanel(EUILogicType::SkillUpUI);
    }
};
