/*
 * Lets the player raise one skill by a level. A tapped row stores its id in seID, and confirming
 * passes that id to the hero's slots and closes the panel.
 */
#include "battle/panels/up_skill_ui.h"

#include "battle/panels/skill_pick_list.h"
#include "battle/run/hero_skill_slots.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"

void UpSkillUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::UpSkillUI);
}

void UpSkillUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    const int listed = Init();
    skillpick::BindCommon(*this, seTrans, UIHostBase::VoidDelegate::Bind(this, &UpSkillUI::Confim));
    // Closing comes last, after BindCommon has used the panel's objects.
    if (listed == 0) CloseUI();
}

int UpSkillUI::Init() {
    return skillpick::List(
        *this, [](const SkillData& s) { return s.ID > 0 && s.Level < s.MaxLevel; },
        UIHostBase::VoidDelegate::Bind(this, &UpSkillUI::itemClick));
}

void UpSkillUI::itemClick(eng::GameObject* go) {
    // Select answers 0 for an unusable item, which keeps the earlier choice.
    if (const int id = skillpick::Select(*this, seTrans, go)) seID = id;
}

void UpSkillUI::Confim(eng::GameObject*) {
    if (seID <= 0) return;
    if (HeroSkillSlots* slots = CurrentSkillRun().HeroSlots()) slots->AddAndUpdateSkill(seID, true);
    CloseUI();
}
