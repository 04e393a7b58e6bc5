/*
 * Lets the player raise the level cap of one skill. A tap on a row stores its id in seID,
 * confirming passes that id to the hero's slots, and both confirming and cancelling end in Close,
 * which hands the card back before it closes the panel.
 */
#include "battle/panels/tp_skill_ui.h"

#include "battle/panels/run_panel_roles.h"
#include "battle/panels/skill_pick_list.h"
#include "battle/run/hero_skill_slots.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

void TpSkillUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::TpSkillUI);
}

void TpSkillUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    const int listed = Init();
    uifind::SetActive(uifind::Child(transform.get(), "info/tip"), listed == 0);
    skillpick::BindCommon(*this, seTrans, UIHostBase::VoidDelegate::Bind(this, &TpSkillUI::Confim));
    if (auto* can = uifind::Child(transform.get(), "info/can"))
        h->AddClick(can, UIHostBase::VoidDelegate::Bind(this, &TpSkillUI::Close));
}

int TpSkillUI::Init() {
    return skillpick::List(
        *this,
        [](const SkillData& s) {
            // With a config maximum of 5, a skill is listed while its own cap is below 1005.
            return s.ID > 0 && s.Config->Btp() == 1 && s.MaxLevel < s.Config->Maxlevel() + kMaxBreakthrough;
        },
        UIHostBase::VoidDelegate::Bind(this, &TpSkillUI::itemClick));
}

void TpSkillUI::itemClick(eng::GameObject* go) {
    if (const int id = skillpick::Select(*this, seTrans, go)) seID = id;
}

void TpSkillUI::Confim(eng::GameObject* go) {
    // Without a selection the panel stays open and the card is not handed back yet.
    if (seID <= 0) return;
    if (HeroSkillSlots* slots = CurrentSkillRun().HeroSlots()) slots->TpSkill(seID);
    Close(go);
}

void TpSkillUI::Close(eng::GameObject*) {
    if (!host) return;  // closed already: hand back once
    GetRunRewards()->CardChoiceBack();
    CloseUI();
}
