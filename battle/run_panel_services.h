#pragma once
// What the in-run choice panels (shop, attribute altar, random event, dice
// gamble, boss reward) need from the run, the hero and the neighbouring
// panels, gathered in one place. Each entry is a function so that the panels
// stay independent of how the run is put together, and so that tests can
// stand in for the run with plain state. The defaults (run_panel_services.cpp)
// go to the real run objects.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton.h"

namespace eng {
class GameObject;
}

// One of the hero's buffs, as the panels read it: the strength is
// value1 + value2 x the buff's skill level (from its BuffConfig row), and
// `trigger` plays the buff's cue.
struct RunBuffView {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t skillLevel = 0;
    std::function<void()> trigger;
    int32_t Value() const { return value1 + value2 * skillLevel; }
};

class RunPanelServices : public Singleton<RunPanelServices> {
  public:
    RunPanelServices();

    // --- the run ---
    std::function<int32_t()> GetGold;
    std::function<void(int32_t)> AddAndUpdateGold;
    // The chosen card's slot is replaced (a no-op when nothing is pending).
    std::function<void()> CardChoiceBack;
    std::function<int32_t()> BossNum;
    // Skill ids the in-run offers must not present.
    std::function<std::vector<int32_t>()> SkillNotUseList;
    std::function<void()> CreateAndAddZhufu;
    std::function<void()> CreateAndAddZuzhou;

    // --- the hero ---
    std::function<int32_t()> HeroHP;
    std::function<int32_t()> HeroMP;
    std::function<int32_t()> HeroMaxHP;
    std::function<int32_t()> HeroMaxMP;
    std::function<int32_t()> HeroSkillNum;
    std::function<void(int32_t)> HeroIncHP;
    std::function<void(int32_t)> HeroIncMP;
    // Damage of kind Normal without an attacker.
    std::function<void(int32_t)> HeroDecHP;
    // Magic lost without a floating number.
    std::function<void(int32_t)> HeroDecMP;
    std::function<void(int32_t type, int32_t value)> HeroAddEventAtt;
    std::function<void()> HeroAddASkillNum;
    std::function<bool(int32_t)> HeroHaveSkill;
    std::function<bool(int32_t)> HeroCouldAddSkill;
    std::function<void(int32_t id, bool showEffect)> HeroAddAndUpdateSkill;
    // One of the hero's skills is below its level cap.
    std::function<bool()> HeroHasUpgradableSkill;
    // The random events met in this run (the hero's list; null without a hero).
    std::function<std::vector<int32_t>*()> HaveShijianList;
    // The hero's first buff of a buff type, if any.
    std::function<std::optional<RunBuffView>(int32_t type)> HeroBuffByType;
    std::function<void(int32_t buffId, int32_t layer)> HeroAddBuff;
    std::function<void()> HeroJinghua;

    // --- neighbouring panels and services ---
    std::function<void(bool big)> OpenSeSkill;
    std::function<void()> OpenSeSkillByDuchang;
    std::function<void()> OpenUpSkill;
    // A rewarded advertisement for `scene`; `reward` runs when it pays out.
    std::function<void(const std::string& scene, std::function<void()> reward)> ShowAd;
    // A tracking event with one text property.
    std::function<void(const std::string& event, const std::string& key, const std::string& value)> Track;
};

// Shared motion of the choice panels: offer i fades in (alpha 0 to 1) and
// slides down from 200 units above its x, 0.3 s each after 0.2 x i + 0.3 s.
namespace runpanel {
void FadeSlideIn(eng::GameObject* go, int i, float x);
// Alpha tween from 0 to 1 over `duration` after `delay`.
void FadeIn(eng::GameObject* go, float duration, float delay);
// The object's name as a number (-1 when it is not one).
int NameIndex(const eng::GameObject* go);
// The x of offer i of a three-column panel: the columns fit the 600 units a
// tall phone shows, with the cards inside their frame.
constexpr float OfferX(int i) { return 194.0f * static_cast<float>(i) - 194.0f; }
}  // namespace runpanel
