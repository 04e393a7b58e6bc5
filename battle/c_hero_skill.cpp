// The hero's skill-slot operations, forwarded to its HeroSkillSlots. The
// slots keep the true records; each forward copies them back into the card's
// SkillList and SkillNum, which the run reads (snapshot, cooldown cues).
#include <string>

#include "battle/c_hero.h"
#include "battle/card_run.h"
#include "battle/hero_skill_slots.h"

void CHero::SyncSkillSlots() {
    if (!slots) return;
    SkillList = slots->SkillList;
    SkillNum = slots->SkillNum;
    TargetIndex = slots->TargetIndex;
    lastSkillClickIndex = slots->lastSkillClickIndex;
}

void CHero::PushSkillSlots() {
    if (!slots) return;
    slots->SkillList = SkillList;
    slots->SkillList.resize(HeroSkillSlots::kSlotCount);
    slots->SkillNum = SkillNum;
}

void CHero::AddAndUpdateSkill(int32_t id, bool bshoweff) {
    if (!slots) return;
    slots->AddAndUpdateSkill(id, bshoweff);
    SyncSkillSlots();
}

bool CHero::BCouldAddSkill(int32_t id) { return slots && slots->BCouldAddSkill(id); }

bool CHero::BHaveSkill(int32_t id) { return slots && slots->BHaveSkill(id); }

void CHero::AddASkillNum() {
    if (!slots) return;
    slots->AddASkillNum();
    SyncSkillSlots();
}

int32_t CHero::GetMaxCD(int32_t cd) { return slots ? slots->GetMaxCD(cd) : cd; }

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

void CHero::BindSlotWidget(eng::GameObject* slot) { (void)slot; }  // bound all at once by BindSkillPanel

void CHero::BindSkillPanel() {
    if (!slots) slots = std::make_unique<HeroSkillSlots>(AsSkillCard());
    eng::GameObject* root = HeroTrans.get();
    slots->Bind(card_run::ScreenHost(), root ? root->transform() : nullptr);
    PushSkillSlots();
}
