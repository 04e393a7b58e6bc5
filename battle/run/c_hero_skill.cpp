// The hero's skill-slot operations, forwarded to its HeroSkillSlots. The
// slots work on the card's own SkillList and SkillNum, so the run, the
// panels and the slots always see the same records.
#include <string>

#include "battle/run/c_hero.h"
#include "battle/run/card_run.h"
#include "battle/run/hero_skill_slots.h"

void CHero::SyncSkillSlots() {
    if (!slots) return;
    TargetIndex = slots->TargetIndex;
    lastSkillClickIndex = slots->lastSkillClickIndex;
}

void CHero::PushSkillSlots() {
    if (SkillList.size() < static_cast<size_t>(kSlotCount)) SkillList.resize(kSlotCount);
}

void CHero::AddAndUpdateSkill(int32_t id, bool bshoweff) {
    if (!slots) return;
    slots->AddAndUpdateSkill(id, bshoweff);
    SyncSkillSlots();
}

bool CHero::BCouldAddSkill(int32_t id) {
    return slots && slots->BCouldAddSkill(id);
}

bool CHero::BHaveSkill(int32_t id) {
    return slots && slots->BHaveSkill(id);
}

void CHero::AddASkillNum() {
    if (!slots) return;
    slots->AddASkillNum();
    SyncSkillSlots();
}

int32_t CHero::GetMaxCD(int32_t cd) {
    return slots ? slots->GetMaxCD(cd) : cd;
}

void CHero::AddOrUpSkillEff(SkillData& sdata) {
    if (!slots) return;
    slots->AddOrUpSkillEff(sdata);
    SyncSkillSlots();
}

void CHero::UpdateSkillCD(CardSkillBase* skill, int32_t skillid) {
    if (!slots) return;
    slots->UpdateSkillCD(skill, skillid);
    SyncSkillSlots();
}

void CHero::UpdateSkillUI() {
    if (slots) slots->UpdateSkillUI();
}

void CHero::BuffTriggerSkillEff(int32_t id) {
    if (slots) slots->BuffTriggerSkillEff(id);
}

void CHero::BindSlotWidget(eng::GameObject* slot) {
    (void)slot;
}  // bound all at once by BindSkillPanel

void CHero::BindSkillPanel() {
    if (!slots) slots = std::make_unique<HeroSkillSlots>(AsSkillCard(), SkillList, SkillNum);
    eng::GameObject* root = HeroTrans.get();
    slots->Bind(cardrun::ScreenHost(), root ? root->transform() : nullptr);
    PushSkillSlots();
}
