#pragma once
// The run in progress as the skills see it: Battlelogic, its row and its hero.
#include "battle/run/skill_seams.h"

class BattleSkillRun : public SkillRun {
  public:
    int GetAttackDamage(SkillCard* attacker, SkillCard* target, int pct, int damagetype) override;
    std::vector<SkillCard*> RowCards() override;
    SkillRunState State() const override;
    void ChangeState(SkillRunState s, float wait) override;
    void AttackPreLogic(SkillCard* hero, SkillCard* target) override;
    void HeroAttackM(SkillCard* target) override;
    void HeroPlaySkillBack(CardSkillBase* skill) override;
    void RefreshAllCard() override;
    void AddAndUpdateGold(int n) override;
    void CardChoiceBack() override;
    void SetSkillDelState(bool on) override;
    void SetBAutoAttackNormal(bool on) override;
    const std::vector<int>& skillnotUseList() const override;
    HeroSkillSlots* HeroSlots() override;
    void SetLastTarget(SkillCard* target) override;
};

// Makes the live run the skills' run and gives Battlelogic its two skill
// hooks: the hero's cast step in state skillPlay and the monsters' casts.
// Called when a run starts; safe to call again.
void InstallSkillHooks();
