#pragma once
// Map units on their own: a fresh process, design rows made in code, the
// built resources (HP bar, head text, unit base, models), and a run stand-in
// whose target query answers with a chosen list.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/mapbattle/map_heroes.h"
#include "legacy/mapbattle/map_run.h"
#include "tests/support/reset.h"

namespace map_test {

// Answers the target query with `targets` (no list while unset).
class TargetsRun : public MapBattleRun {
  public:
    std::optional<std::vector<BUnitbase*>> targets;
    eng::GameObject* container = nullptr;
    std::vector<BUnitbase*> kills;
    std::vector<bool> askedAll;
    std::optional<std::vector<BUnitbase*>> GetSkillAimTarget(BUnitbase*, int32_t, bool all) override {
        askedAll.push_back(all);
        return targets;
    }
    eng::GameObject* unit_transform() override { return container; }
    void KillEnemyAddGold(BUnitbase* u) override { kills.push_back(u); }
};

struct SkillRow {
    int id = 0;
    std::vector<int> type = {}, v1 = {};
};

class UnitTest : public FreshProcessTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Frames of 1/32 s: the world's passes, load deliveries, timers.
    void Frames(int n = 1);
    void Seconds(double s) { Frames(static_cast<int>(s * 32 + 0.5)); }
    // Loads and waits for a resource by name.
    void Preload(const std::string& name);
    void LoadSkills(const std::vector<SkillRow>& rows);
    void LoadBuffs(const std::vector<std::pair<int, std::string>>& idAndEffect);
    // A hero of the design (hero rows 1, 2 and 103), instanced and activated.
    std::unique_ptr<BHero> Hero(int id = 1, int level = 0);
    // The texts the unit's head text shows, oldest first.
    static std::vector<std::string> HeadTexts(const BUnitbase& u);
    static int HeadFontSize(const BUnitbase& u);

    std::shared_ptr<TargetsRun> run;
    bool preloadBar = true;
};

}  // namespace map_test
