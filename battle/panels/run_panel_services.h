#pragma once
// The panels' roles as the real run plays them (battle/panels/run_panel_roles.h):
// the run's side goes to Battlelogic (no gold and nothing to hand back before
// there is one), the hero's to the run's hero (none: the empty answers), the
// navigation to the panels' own logics. The advertisement service lives
// above the battle: here no advertisement plays and nothing is tracked; the
// start of the game installs a subclass that has them.
#include "battle/panels/run_panel_roles.h"

class RunRewardsOfRun : public RunRewards {
  public:
    int32_t GetGold() override;
    void AddAndUpdateGold(int32_t n) override;
    void CardChoiceBack() override;
    int32_t BossNum() override;
    std::vector<int32_t> SkillNotUseList() override;
    void CreateAndAddZhufu() override;
    void CreateAndAddZuzhou() override;
    std::vector<int32_t>* HaveShijianList() override;
};

class RunHeroVitalsOfRun : public RunHeroVitals {
  public:
    int32_t HeroHP() override;
    int32_t HeroMP() override;
    int32_t HeroMaxHP() override;
    int32_t HeroMaxMP() override;
    void HeroIncHP(int32_t v) override;
    void HeroIncMP(int32_t v) override;
    void HeroDecHP(int32_t v) override;
    void HeroDecMP(int32_t v) override;
    void HeroAddEventAtt(int32_t type, int32_t value) override;
    void HeroJinghua() override;
};

class RunHeroSkillsOfRun : public RunHeroSkills {
  public:
    int32_t HeroSkillNum() override;
    void HeroAddASkillNum() override;
    bool HeroHaveSkill(int32_t id) override;
    bool HeroCouldAddSkill(int32_t id) override;
    void HeroAddAndUpdateSkill(int32_t id, bool showEffect) override;
    bool HeroHasUpgradableSkill() override;
    std::optional<RunBuffView> HeroBuffByType(int32_t type) override;
    void HeroAddBuff(int32_t buffId, int32_t layer) override;
};

class PanelNavigationOfRun : public PanelNavigation {
  public:
    void OpenSeSkill(bool big) override;
    void OpenSeSkillByDuchang() override;
    void OpenUpSkill() override;
};

class NoRunAds : public RunAds {
  public:
    // Warns and pays nothing.
    void ShowAd(const std::string& scene, std::function<void()> reward) override;
    void Track(const std::string& event, const std::string& key, const std::string& value) override;
};
