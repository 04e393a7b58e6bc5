#pragma once
// One cast of a card skill: caster, target, config and level. A hero's cast
// runs on a short timeline (one step a frame) and applies the effect list
// half-way; a monster's cast applies it at once through TriggerEff.
#include <memory>
#include <string>
#include <vector>

#include "battle/run/skill_seams.h"
#include "core/singleton.h"

class CardSkillBase {
  public:
    CardSkillBase(SkillCard* player, int id, int lv);
    virtual ~CardSkillBase() = default;

    int ID = 0;
    std::shared_ptr<SkillConfig> config;
    int Level = 0;
    SkillCard* Player = nullptr;
    SkillCard* Target = nullptr;
    std::string effstr;
    float endTime = 0.8f;
    float playtime = 0;
    int tIndex = 0;

    virtual void OnPlay();
    virtual void Update(float dt);

    void PlayInit(SkillCard* target);
    void End();
    std::vector<SkillCard*> GetTargetList(int type);
    SkillCard* GetMiniHP();
    void TriggerEff();
    // True once End has reported (a cast reports its end once).
    bool ended() const { return ended_; }

  protected:
    struct EntryRun;  // one entry of the effect list, a handler a kind
    void ApplyEntry(int i);
    int Damage(SkillCard* t, int pct);
    void Hit(SkillCard* t, int value, SkillHit::Kind kind, SkillCard* by, int dtype = 0);
    void PlayEffOn(SkillCard* t, eng::Vector3 offset);
    bool ended_ = false;
};

// Repeated strikes on one target; a survivor punishes the caster.
class Skill_211 : public CardSkillBase {
  public:
    Skill_211(SkillCard* player, int id, int lv);
    int PlayIndex = 0;
    int maxTimes = 6;
    void OnPlay() override;
    void Update(float dt) override;
};

// Strikes on random monsters of the row (ids 221 and 234).
class Skill_221 : public CardSkillBase {
  public:
    Skill_221(SkillCard* player, int id, int lv);
    int decpct = 0;
    int PlayIndex = 0;
    int maxTimes = 6;
    void OnPlay() override;
    void Update(float dt) override;
};

// Three waves over the whole row.
class Skill_229 : public CardSkillBase {
  public:
    Skill_229(SkillCard* player, int id, int lv);
    int decpct = 0;
    int PlayIndex = 0;
    int maxTimes = 4;
    void OnPlay() override;
    void Update(float dt) override;
};

class CardSkillManager : public Singleton<CardSkillManager> {
  public:
    std::unique_ptr<CardSkillBase> GetSkillInstance(SkillCard* player, int id, int level);
};
