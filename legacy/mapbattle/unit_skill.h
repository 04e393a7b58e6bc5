#pragma once
// Timed skills of a map unit: the caster's skill sound and effect come at the
// third frame of its frame animation; the design's heal and damage entries
// reach the targets of the run's target query. The elite skill ends itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/tables.h"
#include "core/damage_codes.h"
#include "engine/object.h"

class BUnitbase;

enum ETargetType : int32_t {
    ETarget_self = 1,
    ETarget_friend_one = 2,
    ETarget_friend_all = 3,
    ETarget_enemy_one = 4,
    ETarget_enemy_all = 5,
    ETarget_die_friend = 6,
};

enum ESkillType : int32_t {
    ESkillType_Damage = 1,
    ESkillType_Heal = 2,
};

class SkillBase {
  public:
    SkillBase(int32_t skillId, BUnitbase* caster);
    virtual ~SkillBase();

    virtual std::string GetAniName() const { return "attack"; }
    virtual void OnPlay();
    virtual void OnEnd() { bPlay = false; }
    virtual bool CanPlay() const { return false; }
    // The per-frame step.
    virtual void Update();

    bool bEnd() const { return currentPlayTime >= MaxTime; }
    std::vector<BUnitbase*> GetTarget(int32_t kind);
    static bool bTargetCanuse(const std::vector<BUnitbase*>& units);
    void SkillEffect(int32_t index);
    DamageResult GetDamage(BUnitbase*, int32_t) const {
        return DamageResult(EDamageType::Normal, 0, nullptr);
    }
    int32_t GetAttackDis() const { return 1; }
    bool JiTui(BUnitbase*, BUnitbase*) const { return false; }
    bool bPosCanuse(int32_t, int32_t) const { return true; }
    // Direction from `from` to `to` in degrees; 0 for two equal points.
    static float angle_360(eng::Vector3 from, eng::Vector3 to);

    int32_t SkillID = 0;
    BUnitbase* player = nullptr;
    bool bnormalskill = true;
    std::shared_ptr<SkillConfig> skillConfig;
    int32_t castTargetType = ETarget_enemy_one;
    int32_t currentCD = 0;
    float MaxTime = 1;
    float currentPlayTime = 0;
    int32_t currentIndex = 0;
    int32_t PlayNum = 0;
    std::vector<BUnitbase*> TargetList;
    eng::Ref<eng::GameObject> EffectObj;
    bool bplayeff = false, bplaysound = false;
    bool bPlay = false;
    int32_t DamageHitNum = 1;
    std::string HitEffect = "shouji1_effectpkg";
    std::vector<BUnitbase*> DamageTargetList;

  private:
    // Shared with the effect load so that a skill gone meanwhile is not touched.
    std::shared_ptr<SkillBase*> self_;
};

class EnemyElite_skill : public SkillBase {
  public:
    EnemyElite_skill(int32_t skillId, BUnitbase* caster);
    void OnPlay() override;
    void Update() override;
};

class SkillManager {
  public:
    explicit SkillManager(BUnitbase* owner) : player(owner) {}
    void AddSKill(int32_t id);
    SkillBase* GetSkill() const { return SkillList.empty() ? nullptr : SkillList.front().get(); }
    SkillBase* GetNormalSkill() const { return GetSkill(); }
    SkillBase* GetSkill(int32_t id) const;
    void CleanSkill() { SkillList.clear(); }
    bool BCouldUseSkill() const { return true; }

    BUnitbase* player;
    std::vector<std::unique_ptr<SkillBase>> SkillList;
};
