#pragma once
// Panel logic of SkillUpUI (the legacy panels): the skill level-up view,
// registered in UILogicManager; it closes and does nothing else.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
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
    void BindPanel(UIHostBase* host) override;
    void LevelUp(eng::GameObject*) {}
};
