#pragma once
// What the in-run choice panels (shop, attribute altar, random event, dice
// gamble, boss reward, skill offer) need from the run, the hero, the
// neighbouring panels and the advertisements, one interface a role, so that a
// panel and its test name only the roles they use, and tests stand in for the
// run with plain state. Each role is a seam (engine/seam.h) whose default goes
// to the real run objects (battle/panels/run_panel_services.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Rewards and currency: the run's gold, the hand-back of the tapped card,
// blessings and curses, and what the run has met so far.
class RunRewards {
  public:
    virtual ~RunRewards() = default;
    virtual int32_t GetGold() = 0;
    virtual void AddAndUpdateGold(int32_t n) = 0;
    // The chosen card's slot is replaced (a no-op when nothing is pending).
    virtual void CardChoiceBack() = 0;
    virtual int32_t BossNum() = 0;
    // Skill ids the in-run offers must not present.
    virtual std::vector<int32_t> SkillNotUseList() = 0;
    virtual void CreateAndAddZhufu() = 0;
    virtual void CreateAndAddZuzhou() = 0;
    // The random events met in this run (the hero's list; null without a hero).
    virtual std::vector<int32_t>* HaveShijianList() = 0;
};

// The hero's hit points, magic and attributes.
class RunHeroVitals {
  public:
    virtual ~RunHeroVitals() = default;
    virtual int32_t HeroHP() = 0;
    virtual int32_t HeroMP() = 0;
    virtual int32_t HeroMaxHP() = 0;
    virtual int32_t HeroMaxMP() = 0;
    virtual void HeroIncHP(int32_t v) = 0;
    virtual void HeroIncMP(int32_t v) = 0;
    // Damage of kind Normal without an attacker.
    virtual void HeroDecHP(int32_t v) = 0;
    // Magic lost without a floating number.
    virtual void HeroDecMP(int32_t v) = 0;
    virtual void HeroAddEventAtt(int32_t type, int32_t value) = 0;
    // The hero's poison, bleeding and curses are cleansed.
    virtual void HeroJinghua() = 0;
};

// The hero's skills, skill slots and buffs.
class RunHeroSkills {
  public:
    virtual ~RunHeroSkills() = default;
    virtual int32_t HeroSkillNum() = 0;
    virtual void HeroAddASkillNum() = 0;
    virtual bool HeroHaveSkill(int32_t id) = 0;
    virtual bool HeroCouldAddSkill(int32_t id) = 0;
    virtual void HeroAddAndUpdateSkill(int32_t id, bool showEffect) = 0;
    // One of the hero's skills is below its level cap.
    virtual bool HeroHasUpgradableSkill() = 0;
    // The hero's first buff of a buff type, if any.
    virtual std::optional<RunBuffView> HeroBuffByType(int32_t type) = 0;
    virtual void HeroAddBuff(int32_t buffId, int32_t layer) = 0;
};

// Navigation between the panels: the ones a choice leads on to.
class PanelNavigation {
  public:
    virtual ~PanelNavigation() = default;
    virtual void OpenSeSkill(bool big) = 0;
    // The skill offer on behalf of the dice gamble, which gets the hand-back.
    virtual void OpenSeSkillByDuchang() = 0;
    virtual void OpenUpSkill() = 0;
};

// Advertisements and tracking, which live above the battle.
class RunAds {
  public:
    virtual ~RunAds() = default;
    // A rewarded advertisement for `scene`; `reward` runs when it pays out.
    virtual void ShowAd(const std::string& scene, std::function<void()> reward) = 0;
    // A tracking event with one text property.
    virtual void Track(const std::string& event, const std::string& key, const std::string& value) = 0;
};

// The installed roles; without one, its default of the real run.
std::shared_ptr<RunRewards> GetRunRewards();
void SetRunRewards(std::shared_ptr<RunRewards> rewards);
std::shared_ptr<RunHeroVitals> GetRunHeroVitals();
void SetRunHeroVitals(std::shared_ptr<RunHeroVitals> vitals);
std::shared_ptr<RunHeroSkills> GetRunHeroSkills();
void SetRunHeroSkills(std::shared_ptr<RunHeroSkills> skills);
std::shared_ptr<PanelNavigation> GetPanelNavigation();
void SetPanelNavigation(std::shared_ptr<PanelNavigation> navigation);
std::shared_ptr<RunAds> GetRunAds();
void SetRunAds(std::shared_ptr<RunAds> ads);
