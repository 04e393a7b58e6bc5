#pragma once
// What the in-run choice panels (shop, attribute altar, random event, dice
// gamble, boss reward) need from the run, the hero and the neighbouring
// panels, gathered in one place, so that the panels stay independent of how
// the run is put together and tests can stand in for the run with plain
// state. A seam (engine/seam.h): the default, `RunPanelServicesOfRun`, goes to
// the real run objects.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class RunPanelServices {
  public:
    virtual ~RunPanelServices() = default;

    // --- the run ---
    virtual int32_t GetGold() = 0;
    virtual void AddAndUpdateGold(int32_t n) = 0;
    // The chosen card's slot is replaced (a no-op when nothing is pending).
    virtual void CardChoiceBack() = 0;
    virtual int32_t BossNum() = 0;
    // Skill ids the in-run offers must not present.
    virtual std::vector<int32_t> SkillNotUseList() = 0;
    virtual void CreateAndAddZhufu() = 0;
    virtual void CreateAndAddZuzhou() = 0;

    // --- the hero ---
    virtual int32_t HeroHP() = 0;
    virtual int32_t HeroMP() = 0;
    virtual int32_t HeroMaxHP() = 0;
    virtual int32_t HeroMaxMP() = 0;
    virtual int32_t HeroSkillNum() = 0;
    virtual void HeroIncHP(int32_t v) = 0;
    virtual void HeroIncMP(int32_t v) = 0;
    // Damage of kind Normal without an attacker.
    virtual void HeroDecHP(int32_t v) = 0;
    // Magic lost without a floating number.
    virtual void HeroDecMP(int32_t v) = 0;
    virtual void HeroAddEventAtt(int32_t type, int32_t value) = 0;
    virtual void HeroAddASkillNum() = 0;
    virtual bool HeroHaveSkill(int32_t id) = 0;
    virtual bool HeroCouldAddSkill(int32_t id) = 0;
    virtual void HeroAddAndUpdateSkill(int32_t id, bool showEffect) = 0;
    // One of the hero's skills is below its level cap.
    virtual bool HeroHasUpgradableSkill() = 0;
    // The random events met in this run (the hero's list; null without a hero).
    virtual std::vector<int32_t>* HaveShijianList() = 0;
    // The hero's first buff of a buff type, if any.
    virtual std::optional<RunBuffView> HeroBuffByType(int32_t type) = 0;
    virtual void HeroAddBuff(int32_t buffId, int32_t layer) = 0;
    virtual void HeroJinghua() = 0;

    // --- neighbouring panels and services ---
    virtual void OpenSeSkill(bool big) = 0;
    virtual void OpenSeSkillByDuchang() = 0;
    virtual void OpenUpSkill() = 0;
    // A rewarded advertisement for `scene`; `reward` runs when it pays out.
    virtual void ShowAd(const std::string& scene, std::function<void()> reward) = 0;
    // A tracking event with one text property.
    virtual void Track(const std::string& event, const std::string& key, const std::string& value) = 0;
};

// The real run: the run's side goes to Battlelogic (no gold and nothing to
// hand back before there is one), the hero's to the run's hero (none: the
// empty answers), the panels to their own logics. The advertisement service
// lives above the battle: here no advertisement plays and nothing is tracked;
// the start of the game installs a subclass that has them.
class RunPanelServicesOfRun : public RunPanelServices {
  public:
    int32_t GetGold() override;
    void AddAndUpdateGold(int32_t n) override;
    void CardChoiceBack() override;
    int32_t BossNum() override;
    std::vector<int32_t> SkillNotUseList() override;
    void CreateAndAddZhufu() override;
    void CreateAndAddZuzhou() override;
    int32_t HeroHP() override;
    int32_t HeroMP() override;
    int32_t HeroMaxHP() override;
    int32_t HeroMaxMP() override;
    int32_t HeroSkillNum() override;
    void HeroIncHP(int32_t v) override;
    void HeroIncMP(int32_t v) override;
    void HeroDecHP(int32_t v) override;
    void HeroDecMP(int32_t v) override;
    void HeroAddEventAtt(int32_t type, int32_t value) override;
    void HeroAddASkillNum() override;
    bool HeroHaveSkill(int32_t id) override;
    bool HeroCouldAddSkill(int32_t id) override;
    void HeroAddAndUpdateSkill(int32_t id, bool showEffect) override;
    bool HeroHasUpgradableSkill() override;
    std::vector<int32_t>* HaveShijianList() override;
    std::optional<RunBuffView> HeroBuffByType(int32_t type) override;
    void HeroAddBuff(int32_t buffId, int32_t layer) override;
    void HeroJinghua() override;
    void OpenSeSkill(bool big) override;
    void OpenSeSkillByDuchang() override;
    void OpenUpSkill() override;
    void ShowAd(const std::string& scene, std::function<void()> reward) override;
    void Track(const std::string& event, const std::string& key, const std::string& value) override;
};

// The installed services; without any, `RunPanelServicesOfRun`.
std::shared_ptr<RunPanelServices> GetRunPanelServices();
void SetRunPanelServices(std::shared_ptr<RunPanelServices> services);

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
constexpr float OfferX(int i) {
    return 194.0f * static_cast<float>(i) - 194.0f;
}
}  // namespace runpanel
