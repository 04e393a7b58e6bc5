/*
 * Carries the skill code's calls through to the running battle: skill cards are turned back into
 * battle cards with CardOf, the Battlelogic singleton does the work, and answers return in the
 * skills' own types. InstallSkillHooks makes this adapter the current run and fills two callbacks
 * of Battlelogic, so control also passes the other way, from the battle into the skills. The
 * adapter has no fields, so each call reads the battle as it is at that moment.
 */
#include "battle/run/skill_run_live.h"

#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "battle/run/card_skill_base.h"
#include "battle/run/card_skill_card.h"
#include "battle/run/hero_skill_slots.h"
#include "engine/time.h"

namespace {

Battlelogic& BL() {
    return Battlelogic::Instance();
}

}  // namespace

int BattleSkillRun::GetAttackDamage(SkillCard* attacker, SkillCard* target, int pct, int damagetype) {
    CardBase* a = CardOf(attacker);
    CardBase* t = CardOf(target);
    return a && t ? BL().GetAttackDamage(a, t, pct, damagetype) : 0;
}

std::vector<SkillCard*> BattleSkillRun::RowCards() {
    std::vector<SkillCard*> row;
    // Empty slots stay in as null, so an index into the result is also the slot's index in
    // CardList.
    for (const auto& c : BL().CardList) row.push_back(c ? c->AsSkillCard() : nullptr);
    return row;
}

SkillRunState BattleSkillRun::State() const {
    switch (BL().battleState) {
        case EBattleState_Normal:
            return SkillRunState::Normal;
        case EBattleState_Wait:
            return SkillRunState::Wait;
        case EBattleState_skillWait:
            return SkillRunState::skillWait;
        case EBattleState_skillPlay:
            return SkillRunState::skillPlay;
        default:
            // Further battle states, such as EBattleState_End, fold into Other, so this mapping
            // cannot be reversed.
            return SkillRunState::Other;
    }
}

void BattleSkillRun::ChangeState(SkillRunState s, float wait) {
    switch (s) {
        case SkillRunState::Normal:
            BL().ChangeState(EBattleState_Normal, wait);
            break;
        case SkillRunState::Wait:
            BL().ChangeState(EBattleState_Wait, wait);
            break;
        case SkillRunState::skillWait:
            BL().ChangeState(EBattleState_skillWait, wait);
            break;
        case SkillRunState::skillPlay:
            BL().ChangeState(EBattleState_skillPlay, wait);
            break;
        // Other stands for no single battle state, so a State() saved as Other and passed back
        // here changes nothing.
        case SkillRunState::Other:
            break;
    }
}

void BattleSkillRun::AttackPreLogic(SkillCard* hero, SkillCard* target) {
    // Only the attacker must map to a card; the target is passed on unchecked and may be null.
    if (CardBase* h = CardOf(hero)) BL().AttackPreLogic(h, CardOf(target));
}

void BattleSkillRun::HeroAttackM(SkillCard* target) {
    if (CardBase* t = CardOf(target)) BL().heroAttackM(t);
}

void BattleSkillRun::HeroPlaySkillBack(CardSkillBase* skill) {
    if (BL().Hero) BL().Hero->SyncSkillSlots();
    BL().HeroPlaySkillBack(skill);
}

void BattleSkillRun::RefreshAllCard() {
    BL().RefreshAllCard();
}
void BattleSkillRun::AddAndUpdateGold(int n) {
    BL().AddAndUpdateGold(n);
}
void BattleSkillRun::CardChoiceBack() {
    BL().CardChoiceBack();
}
void BattleSkillRun::SetSkillDelState(bool on) {
    BL().SetSkillDelState(on);
}
void BattleSkillRun::SetBAutoAttackNormal(bool on) {
    BL().BAutoAttackNormal = on;
}
const std::vector<int>& BattleSkillRun::skillnotUseList() const {
    return BL().skillnotUseList;
}

HeroSkillSlots* BattleSkillRun::HeroSlots() {
    // The pointer is borrowed from the hero's own holder, so fetch it for each use instead of
    // storing it.
    return BL().Hero ? BL().Hero->slots.get() : nullptr;
}

void BattleSkillRun::SetLastTarget(SkillCard* target) {
    if (BL().Hero) BL().Hero->SetLastTarget(CardOf(target));
}

void InstallSkillHooks() {
    // Kept when already live: a caller may be inside one of its answers.
    if (!dynamic_cast<BattleSkillRun*>(GetSkillRun().get())) SetSkillRun(std::make_shared<BattleSkillRun>());
    // The hooks are assigned again even when the run object was kept; they capture nothing, so
    // repeating this is harmless.
    Battlelogic& bl = BL();
    bl.updateSkill = [] {
        if (HeroSkillSlots* s = CurrentSkillRun().HeroSlots())
            s->Update_Skill(static_cast<float>(eng::Time::deltaTime()));
    };
    // A monster's cast applies its effect list at once: no timeline, no end.
    bl.castMonsterSkill = [](CardBase* m, SkillData& sdata, CardBase* target) {
        if (!m) return;
        // The cast is a local object that ends with this call, so nothing started by TriggerEff
        // may hold on to it.
        CardSkillBase cast(m->AsSkillCard(), sdata.ID, sdata.Level);
        cast.Target = target ? target->AsSkillCard() : nullptr;
        cast.TriggerEff();
    };
}
