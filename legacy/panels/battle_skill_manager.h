#pragma once
// The run-wide skill picks of the older battle screen: each picked skill with
// its level (how often it was picked), and their attribute bonuses summed per
// side. The list lives in memory for the run; the run snapshot does not hold it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/tables.h"
#include "core/singleton.h"

class BattleSkillItem {
  public:
    // A missing row leaves `battleSkillConfig` null and `Type` 0 (neither side).
    BattleSkillItem(int32_t id, int32_t level);
    void AddNum() { ++Level; }

    int32_t ID = 0;
    int32_t Level = 0;
    std::shared_ptr<BattleSkillConfig> battleSkillConfig;
    int32_t Type = 0;  // 1 the hero side, 2 the enemy side
};

class BattleSkillManager : public Singleton<BattleSkillManager> {
  public:
    static constexpr int32_t kHeroSide = 1;
    static constexpr int32_t kEnemySide = 2;
    // Attribute codes index the arrays directly (1 to 4; slot 0 stays unused).
    static constexpr size_t kAttSlots = 5;
    using Att = std::array<int32_t, kAttSlots>;

    BattleSkillManager() = default;

    std::vector<BattleSkillItem> BattleSkillList;
    // Absent until `init` runs.
    std::unique_ptr<Att> heroAtt;
    std::unique_ptr<Att> enemyAtt;

    // Recomputes both sides' bonuses from the list.
    void init();
    void BattleStartEffect() {}
    void RoundEffect() {}
    // The skill-offer panel hands each pick here: a new skill joins the list at
    // level 1, a skill picked before goes up a level.
    void AddBattleSkill(int32_t id);
    // The level of the first item with this id, 0 when there is none.
    int32_t GetBattleSkillNum(int32_t id) const;
    // The first item of this side, or null.
    const BattleSkillItem* GetBattleSkillItem(int32_t type) const;
    std::vector<BattleSkillItem> GetBattleSkillItemList(int32_t type) const;
    // Empties the list; the bonus arrays keep their values.
    void Clear() { BattleSkillList.clear(); }
};
