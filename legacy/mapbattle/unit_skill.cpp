/*
 * Runs one skill of a map unit from start to end and keeps the list of skills a unit owns. OnPlay
 * resets the flags and asks for the effect resource, whose callback hangs a hidden copy on the
 * caster; the per-frame Update later plays the sound and shows that copy once the caster's sprite
 * animation is far enough. Heal and damage run apart from this, through SkillEffect, which takes
 * its targets from the battle run. The elite variant is driven by elapsed time instead and returns
 * its caster to idle.
 */
#include "legacy/mapbattle/unit_skill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/resource_manager.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "legacy/mapbattle/map_run.h"
#include "legacy/mapbattle/map_unit.h"

using eng::GameObject;

// Without a config the skill still exists: castTargetType keeps its default and SkillEffect does
// nothing.
SkillBase::SkillBase(int32_t skillId, BUnitbase* caster)
    : SkillID(skillId), player(caster), self_(std::make_shared<SkillBase*>(this)) {
    skillConfig = DataManager::Instance().GetSkillConfig(skillId);
    if (skillConfig)
        castTargetType = skillConfig->Cast_target_type();
    else
        eng::Log::Error("skill config null id=" + std::to_string(skillId));
}

SkillBase::~SkillBase() {
    *self_ = nullptr;
}

void SkillBase::OnPlay() {
    currentPlayTime = 0;
    bplaysound = false;
    bPlay = true;
    const std::string eff = player && player->heroConfig ? player->heroConfig->Skill_eff() : std::string();
    if (eff.empty()) {
        bplayeff = true;
        return;
    }
    // Cleared before the load is requested, so a callback that runs at once finds the skill ready.
    // The weak pointer lets the load outlive the skill.
    bplayeff = false;
    std::weak_ptr<SkillBase*> weak = self_;
    ResourceManager::Instance().CreateResource(eff, [weak, eff](int32_t, const std::any&) {
        auto self = weak.lock();
        SkillBase* skill = self ? *self : nullptr;
        if (!skill || !skill->player || !skill->player->RootTrans) return;
        auto res = ResourceManager::Instance().GetResource(eff);
        auto* tmpl = dynamic_cast<GameObject*>(res.get());
        if (!tmpl) {
            eng::Log::Error("skill effect not loaded: " + eff);
            return;
        }
        GameObject* go = GameObject::Instantiate(*tmpl, skill->player->RootTrans.get());
        go->transform()->localPosition = eng::Vector3(20, 40, 0);
        go->transform()->localScale = eng::Vector3::one();
        go->SetActive(false);
        skill->EffectObj = go;
    });
}

void SkillBase::Update() {
    if (!bPlay || !player) return;
    // Uses >= so that a skipped frame still counts: with SpriteAniMin 4, index 6 or later triggers
    // it.
    const bool frame = player->SpriteAniIndex >= player->SpriteAniMin + 2;
    if (!bplaysound && frame) {
        if (player->heroConfig) AudioTools::PlaySound(player->heroConfig->Skill_sound(), 1.0f, false);
        bplaysound = true;
    }
    if (!bplayeff && frame) {
        if (GameObject* eff = EffectObj.get()) {
            eff->SetActive(true);
            eng::Ref<GameObject> ref(eff);
            TimerManager::Instance().Schedule(1.0f, TimerTickCallback([ref](Timer* t) {
                                                  // Copied out before Dispose, because dropping the
                                                  // callback may destroy the captured ref along with
                                                  // it.
                                                  eng::Ref<GameObject> target = ref;
                                                  TimerManager::Instance().Dispose(t->onTimerTick);
                                                  if (target) target->SetActive(false);
                                              }),
                                              true);
        }
        // Set even if the effect has not arrived, so a load that ends after this frame stays
        // hidden for this play.
        bplayeff = true;
    }
}

// The argument is ignored; the caster's SkillType picks the targets. Callers get their own copy of
// the list, empty when the run returns none.
std::vector<BUnitbase*> SkillBase::GetTarget(int32_t) {
    auto list = GetMapBattleRun()->GetSkillAimTarget(player, player ? player->SkillType : 0, true);
    return list ? *list : std::vector<BUnitbase*>{};
}

bool SkillBase::bTargetCanuse(const std::vector<BUnitbase*>& units) {
    for (auto* u : units)
        if (u && !u->BDie()) return true;
    return false;
}

// index must be valid in both config lists; it is not checked here.
void SkillBase::SkillEffect(int32_t index) {
    if (!skillConfig || !player) return;
    const int32_t type = skillConfig->Skill_type()[index];
    const int32_t value1 = skillConfig->Skill_value1()[index];
    if (type == ESkillType_Heal) {
        // value1 is a percentage of the caster's attack, cut to a whole number: 25 with attack 50
        // gives 12.5, so 12.
        const auto amount =
            static_cast<int32_t>(static_cast<float>(value1) * static_cast<float>(player->Attack()) * 0.01f);
        for (BUnitbase* u : GetTarget(castTargetType))
            if (u) u->IncHp(amount, player, true, "HealOne_effectpkg");
    } else if (type == ESkillType_Damage) {
        DamageTargetList = GetTarget(castTargetType);
        for (BUnitbase* u : DamageTargetList)
            if (u) u->DecHp(GetDamage(u, 100), true, HitEffect);
    }
}

// Measures the vector from minus to, in degrees from -180 to 180: from (0,1) and to (0,0) give 90,
// swapped they give -90.
float SkillBase::angle_360(eng::Vector3 from, eng::Vector3 to) {
    const double dx = double(from.x) - to.x, dy = double(from.y) - to.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Two equal points have no direction.
    if (len == 0) return 0;
    // Rounding can push the ratio just past 1, where acos would return NaN, hence the clamp.
    const double a = std::acos(std::clamp(dx / len, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    if (dy < 0) return static_cast<float>(-a);
    if (dy == 0 && dx < 0) return 180;
    return static_cast<float>(a);
}

EnemyElite_skill::EnemyElite_skill(int32_t skillId, BUnitbase* caster) : SkillBase(skillId, caster) {
    bnormalskill = false;
}

void EnemyElite_skill::OnPlay() {
    SkillBase::OnPlay();
    const float t = player ? player->GetAnimTime(player->Ani_attack) / 1.5f : 0.0f;
    // A clip of 1.2 seconds gives 0.8; a missing caster or a zero length falls back to 0.9, so the
    // skill does not end on its first step.
    MaxTime = t != 0 ? t : 0.9f;
    if (player) player->ElietPlaySkill();
}

void EnemyElite_skill::Update() {
    currentPlayTime += static_cast<float>(eng::Time::deltaTime());
    if (currentIndex == 0 && currentPlayTime > 0.4f) currentIndex = 1;
    if (currentPlayTime >= MaxTime) {
        OnEnd();
        if (player) player->ChangeAI(EAIState_idle);
    }
}

// Ids 0 and 211 are dropped silently, unknown ones with a log line. Duplicates are kept, and
// GetSkill(id) then finds the earliest.
void SkillManager::AddSKill(int32_t id) {
    if (id == 0 || id == 211) return;
    if (!DataManager::Instance().GetSkillConfig(id)) {
        eng::Log::Error("addskil config null id=" + std::to_string(id));
        return;
    }
    SkillList.push_back(std::make_unique<SkillBase>(id, player));
}

SkillBase* SkillManager::GetSkill(int32_t id) const {
    for (const auto& s : SkillList)
        if (s->SkillID == id) return s.get();
    eng::Log::Error("getnormallskill null playerid=" + std::to_string(player ? player->ID : 0));
    return nullptr;
}
