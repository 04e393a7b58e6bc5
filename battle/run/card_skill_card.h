#pragma once
// A battle card as the skills see it (SkillCard): every call goes to the
// card itself. Each card owns one (CardBase::AsSkillCard); the card behind an
// adapter is found again with CardOf.
#include "battle/run/skill_seams.h"

class CardBase;

class CardSkillAdapter : public SkillCard {
  public:
    explicit CardSkillAdapter(CardBase& card) : card_(card) {}
    CardBase& card() const { return card_; }

    bool IsHero() const override;
    bool IsMonster() const override;
    int HP() const override;
    int MaxHp() const override;
    int MP() const override;
    int MaxMp() const override;
    int Attack() const override;
    int Defense() const override;
    int baseAttack() const override;
    int baseDefence() const override;
    int GetAddAtt(int index) const override;
    void SetAddAtt(int index, int value) override;
    void UpdateAtt() override;
    void ChangeAtt(int index, int value) override;
    bool bFirstAttacked() const override;

    void DecHP(const SkillHit& hit) override;
    void IncHP(int value, const std::string& effect) override;
    void IncMP(int value) override;
    void DecMP(int value, bool show) override;

    std::vector<SkillData>& Skills() override;
    HeroSkillSlots* Slots() override;

    bool HasBuffType(int buffType) const override;
    int BuffStrength(int buffType) const override;
    void BuffCue(int buffType) override;
    int BuffIdOfType(int buffType) const override;
    bool HasBuff(int buffId) const override;
    int BuffLayers(int buffId) const override;
    void SetBuffSkillLevel(int buffId, int level) override;
    void AddBuff(int buffId, int layers, SkillCard* adder, int skillId) override;
    void RemoveBuff(int buffId) override;
    bool ClearShownBuffsNotFrom(const SkillCard* adder) override;
    void Jinghua() override;

    eng::Transform* ModelTrans() override;
    void MonsterAttacked() override;

  private:
    CardBase& card_;
};

// The card behind a skill card made by AsSkillCard, or null.
CardBase* CardOf(SkillCard* sc);
