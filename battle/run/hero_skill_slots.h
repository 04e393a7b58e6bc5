#pragma once
// The hero's numbered skill slots: learning and levelling, the passive
// skills' lasting effects, the slot display on the hero panel, the skill
// panel a tap on a slot opens, magic costs, cooldowns and the start of a cast.
// The hero card owns one and forwards its skill operations here.
#include <memory>
#include <vector>

#include "battle/run/card_skill_base.h"
#include "battle/run/skill_data.h"
#include "battle/run/skill_seams.h"
#include "ui/ui_logic_base.h"

class UIHostBase;

class HeroSkillSlots {
  public:
    static constexpr int kSlotCount = 14;
    static constexpr int kStartSlots = 8;
    static constexpr int kMaxSlots = 12;

    // Buff behaviour codes the slots read.
    static constexpr int BuffType_allskillCD_dec = 15;
    static constexpr int BuffType_skillmp_changehp = 26;
    static constexpr int BuffType_skillmp_dec = 46;
    static constexpr int BuffType_getskill_addmp = 58;
    static constexpr int BuffType_getnewskill_up1 = 60;
    static constexpr int BuffType_removeskill_addHP = 63;
    static constexpr int BuffType_removeskill_addgold = 67;

    // Slots with records of their own.
    explicit HeroSkillSlots(SkillCard* hero);
    // Slots over the hero card's own records (resized to kSlotCount), so
    // the card and the slots never disagree.
    HeroSkillSlots(SkillCard* hero, std::vector<SkillData>& list, int& skillNum);
    HeroSkillSlots(const HeroSkillSlots&) = delete;
    HeroSkillSlots& operator=(const HeroSkillSlots&) = delete;

    SkillCard* hero = nullptr;

  private:
    std::vector<SkillData> ownList_;
    int ownNum_ = kStartSlots;

  public:
    std::vector<SkillData>& SkillList;
    int& SkillNum;
    int lastSkillClickIndex = 0;
    int TargetIndex = 0;
    std::unique_ptr<CardSkillBase> currentPlaySkill;
    SkillCard* lastTarget = nullptr;
    int lastTargetNum = 0;
    // The hero panel's object that holds "skill" (slots, skill panel, bin).
    TransformRef panel;

    // Finds the panel's widgets and binds the slot taps, the skill panel's
    // close area and its aim buttons through the battle screen's host.
    void Bind(UIHostBase* host, eng::Transform* heroPanel);

    void AddAndUpdateSkill(int id, bool bshoweff);
    bool BCouldAddSkill(int id) const;
    bool BHaveSkill(int id) const;
    void AddASkillNum();
    void RepleaseSkill(int d1, int d2);
    void DelSkill(int index);
    void TpSkill(int id);
    void AddOrUpSkillEff(const SkillData& sdata);
    void DelSkillEff(const SkillData& sdata);
    void ShowSkillAddOrUpEff(int index);
    void UpdateSkillUI();
    void BuffTriggerSkillEff(int id);
    int GetMaxCD(int cd) const;
    void UpdateSkillCD(CardSkillBase* skill, int sid);
    int GetMPUse(int use) const;
    int GetMPTrueUse(int use) const;

    void SkillClick(eng::GameObject* go);
    void CloseSkillPlayUI(eng::GameObject* go);
    void SkillAimClick(eng::GameObject* go);
    void PlaySkill(SkillData& sdata, SkillCard* target);
    void Update_Skill(float dt);
    void PlaySkillEnd(CardSkillBase* skill);

  private:
    int FindSlot(int id) const;
    int Count() const { return static_cast<int>(SkillList.size()); }
    eng::GameObject* Find(const std::string& path) const;
    void SetLabel(const std::string& path, const std::string& text) const;
};
