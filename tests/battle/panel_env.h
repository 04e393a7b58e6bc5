#pragma once
// A headless game for the in-run choice panels: the UI root, the toast, the
// built content tables, and a plain stand-in run (gold, hero numbers, buffs,
// and a record of every call the panels make into the run).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/panels/run_panel_roles.h"
#include "engine/object.h"
#include "engine/runtime/harness.h"

class TBase;

namespace paneltest {

constexpr const char* kNormalLayer = "UIRoot_uipkg/Camera/UIParent";

// The run as the panels see it, one stand-in a role.
struct FakeRewards : RunRewards {
    int gold = 0;
    int bossNum = 0;
    std::vector<int> notUse;
    std::vector<int> haveShijian;
    int choiceBacks = 0, zhufu = 0, zuzhou = 0;
    std::vector<int> goldChanges;

    int32_t GetGold() override;
    void AddAndUpdateGold(int32_t n) override;
    void CardChoiceBack() override;
    int32_t BossNum() override;
    std::vector<int32_t> SkillNotUseList() override;
    void CreateAndAddZhufu() override;
    void CreateAndAddZuzhou() override;
    std::vector<int32_t>* HaveShijianList() override;
};

struct FakeVitals : RunHeroVitals {
    int hp = 100, maxHp = 100, mp = 50, maxMp = 50;
    std::array<int, 6> eventAtt{};
    int jinghua = 0;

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

struct FakeSkills : RunHeroSkills {
    int skillNum = 8;
    bool upgradable = true;
    std::vector<int> skills;         // learned skill ids (once each)
    std::map<int, int> skillLevels;  // id -> level
    int maxLevel = 5;                // every skill's cap
    struct BuffRow {
        int value1 = 0, value2 = 0, level = 1;
    };
    std::map<int, BuffRow> buffsByType;  // the hero's buffs by type
    std::vector<int> cues;               // buff types whose cue played
    std::vector<std::pair<int, int>> addedBuffs;

    int32_t HeroSkillNum() override;
    void HeroAddASkillNum() override;
    bool HeroHaveSkill(int32_t id) override;
    bool HeroCouldAddSkill(int32_t id) override;
    void HeroAddAndUpdateSkill(int32_t id, bool showEffect) override;
    bool HeroHasUpgradableSkill() override;
    std::optional<RunBuffView> HeroBuffByType(int32_t type) override;
    void HeroAddBuff(int32_t buffId, int32_t layer) override;
};

struct FakeNavigation : PanelNavigation {
    int upSkill = 0, seSkillByDuchang = 0;
    std::vector<bool> seSkill;  // OpenSeSkill calls (big)

    void OpenSeSkill(bool big) override;
    void OpenSeSkillByDuchang() override;
    void OpenUpSkill() override;
};

struct FakeAds : RunAds {
    std::vector<std::string> adScenes;
    std::function<void()> pendingAd;  // the reward of the last ad asked for
    bool adReady = true;
    std::vector<std::string> tracked;  // "event:key=value"

    void ShowAd(const std::string& scene, std::function<void()> reward) override;
    void Track(const std::string& event, const std::string& key, const std::string& value) override;
};

// Every role at once, as the panel tests install it.
struct FakeRun final : FakeRewards, FakeVitals, FakeSkills, FakeNavigation, FakeAds {
    void Install();
};

class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    virtual void Configure(eng::HarnessOptions&) {}

    eng::Harness& h() { return *harness_; }
    void Frames(int n = 1) { harness_->Frames(n); }
    void Seconds(double s) { harness_->Seconds(s); }

    // Replaces a loaded table with rows made in code.
    void LoadTable(const std::string& record, const TBase& table);
    eng::GameObject* Panel(const std::string& name) const;
    bool Active(const std::string& path) const;       // under the normal layer
    std::string Text(const std::string& path) const;  // a label's text under the normal layer
    // Taps an object under the normal layer by its path (the pointer goes down and up).
    bool TapPanel(const std::string& path);
    // Texts of the toasts popped so far (the shown ones).
    std::vector<std::string> Toasts() const;
    std::string LastToast() const {
        auto t = Toasts();
        return t.empty() ? "<no toast>" : t.back();
    }
    std::string Shot(const std::string& name);
    // A skill table of rows {id, quality} (profession 0, active, cap 5, 10 magic).
    void LoadSkills(const std::vector<std::pair<int, int>>& idQuality);

    FakeRun run;

  private:
    std::unique_ptr<eng::Harness> harness_;
};

}  // namespace paneltest
