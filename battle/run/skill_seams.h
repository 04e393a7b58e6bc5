#pragma once
// What skills need of a card and of the run. The cards (hero and row cards)
// and the run implement these; tests drive skills through fakes. Kept small
// on purpose: one call per thing a skill does to a card or asks of the run.
#include <memory>
#include <string>
#include <vector>

#include "battle/run/skill_data.h"
#include "engine/object.h"

class CardSkillBase;
class HeroSkillSlots;
class SkillCard;

// One hit on a card (the fields of the cards' damage result that skills set).
struct SkillHit {
    enum Kind { Normal = 0, Skill = 1 };
    Kind kind = Normal;
    int value = 0;
    SkillCard* attacker = nullptr;
    std::string effect;
    int color = 1;  // HeadTextColorType DecHp
    int dtype = 0;  // 1: direct (no immune check, no curse on a row card)
};

class SkillCard {
  public:
    virtual ~SkillCard() = default;

    virtual bool IsHero() const = 0;
    virtual bool IsMonster() const = 0;  // `Type` is ECardType_Monster
    virtual int HP() const = 0;
    virtual int MaxHp() const = 0;
    virtual int MP() const = 0;
    virtual int MaxMp() const = 0;
    virtual int Attack() const = 0;
    virtual int Defense() const = 0;
    virtual int baseAttack() const = 0;
    virtual int baseDefence() const = 0;
    virtual int GetAddAtt(int index) const = 0;
    virtual void SetAddAtt(int index, int value) = 0;
    virtual void UpdateAtt() = 0;
    virtual void ChangeAtt(int index, int value) = 0;
    virtual bool bFirstAttacked() const = 0;  // has not acted yet

    virtual void DecHP(const SkillHit& hit) = 0;
    virtual void IncHP(int value, const std::string& effect) = 0;
    virtual void IncMP(int value) = 0;
    virtual void DecMP(int value, bool show) = 0;

    // The card's skills (a hero: its 14 slots).
    virtual std::vector<SkillData>& Skills() = 0;
    // The hero's slots; null for a row card.
    virtual HeroSkillSlots* Slots() { return nullptr; }

    // Buffs. "Strength" is value1 + value2 x the buff's skill level of the
    // first buff of that behaviour type; a cue is the buff's trigger cue.
    virtual bool HasBuffType(int buffType) const = 0;
    virtual int BuffStrength(int buffType) const = 0;
    virtual void BuffCue(int buffType) = 0;
    virtual int BuffIdOfType(int buffType) const = 0;  // 0: none
    virtual bool HasBuff(int buffId) const = 0;
    virtual int BuffLayers(int buffId) const = 0;
    virtual void SetBuffSkillLevel(int buffId, int level) = 0;
    virtual void AddBuff(int buffId, int layers, SkillCard* adder, int skillId) = 0;
    virtual void RemoveBuff(int buffId) = 0;  // with its remove logic
    // Takes off every shown buff (config bshow > 0) not added by `adder`,
    // without remove logic; updates the buff icons when any went.
    virtual bool ClearShownBuffsNotFrom(const SkillCard* adder) = 0;
    virtual void Jinghua() = 0;  // poison, bleed and curse removed

    virtual eng::Transform* ModelTrans() { return nullptr; }
    virtual void MonsterAttacked() {}
};

// Run states a skill reads or sets.
enum class SkillRunState { Normal, skillWait, skillPlay, Wait, Other };

class SkillRun {
  public:
    virtual ~SkillRun() = default;

    virtual int GetAttackDamage(SkillCard* attacker, SkillCard* target, int pct, int damagetype) = 0;
    // The row's three slots (null where no card is).
    virtual std::vector<SkillCard*> RowCards() = 0;
    virtual SkillRunState State() const = 0;
    virtual void ChangeState(SkillRunState s, float wait) = 0;
    virtual void AttackPreLogic(SkillCard* hero, SkillCard* target) = 0;
    virtual void HeroAttackM(SkillCard* target) = 0;  // the target's thorns hurt the hero
    virtual void HeroPlaySkillBack(CardSkillBase* skill) = 0;
    virtual void RefreshAllCard() = 0;
    virtual void AddAndUpdateGold(int n) = 0;
    virtual void CardChoiceBack() = 0;
    virtual void SetSkillDelState(bool on) = 0;
    virtual void SetBAutoAttackNormal(bool on) = 0;
    virtual const std::vector<int>& skillnotUseList() const = 0;
    virtual HeroSkillSlots* HeroSlots() = 0;
    // The hero's record of its last target (a cast counts like an attack).
    virtual void SetLastTarget(SkillCard* /*target*/) {}
};

// The run in progress, a seam (engine/seam.h): set by the run when it starts;
// tests set fakes. Without a run, a quiet stand-in answers.
std::shared_ptr<SkillRun> GetSkillRun();
void SetSkillRun(std::shared_ptr<SkillRun> run);
// Shorthand for the skill code's own calls: *GetSkillRun().
inline SkillRun& CurrentSkillRun() {
    return *GetSkillRun();
}
