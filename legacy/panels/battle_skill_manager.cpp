/*
 * Keeps the list of picked skills and turns it into one array of attribute bonuses per side. A
 * pick changes just the list; the arrays follow when init runs, so a later pick counts in them
 * after the next init. The lookups scan the list from the front by id or by side.
 */
#include "legacy/panels/battle_skill_manager.h"

#include <algorithm>
#include <limits>

#include "config/data_manager.h"

BattleSkillItem::BattleSkillItem(int32_t id, int32_t level)
    : ID(id), Level(level), battleSkillConfig(DataManager::Instance().GetBattleSkillConfig(id)) {
    if (battleSkillConfig) Type = battleSkillConfig->Type();
}

// Starts from new arrays filled with zeros, so a second run does not count a skill twice. Pointers
// taken earlier from heroAtt or enemyAtt are dead afterwards.
void BattleSkillManager::init() {
    heroAtt = std::make_unique<Att>();
    enemyAtt = std::make_unique<Att>();
    for (const BattleSkillItem& item : BattleSkillList) {
        Att* side = item.Type == kHeroSide    ? heroAtt.get()
                    : item.Type == kEnemySide ? enemyAtt.get()
                                              : nullptr;
        if (!side || !item.battleSkillConfig) continue;
        const auto& codes = item.battleSkillConfig->Att_type().items();
        const auto& values = item.battleSkillConfig->Att_value().items();
        // A code outside the arrays, or one without a value beside it, adds nothing.
        const size_t n = std::min(codes.size(), values.size());
        for (size_t i = 0; i < n; ++i) {
            const int32_t code = codes[i];
            if (code <= 0 || static_cast<size_t>(code) >= kAttSlots) continue;
            // Worked out in 64 bits and then clamped, so a large sum stops at the int32 limit
            // instead of wrapping. A value of 10 on a skill at level 3 adds 30.
            const int64_t sum = int64_t{(*side)[static_cast<size_t>(code)]} + int64_t{values[i]} * item.Level;
            (*side)[static_cast<size_t>(code)] = static_cast<int32_t>(std::clamp<int64_t>(
                sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
    }
}

void BattleSkillManager::AddBattleSkill(int32_t id) {
    // One item a skill: a repeated pick raises its count, which the offer
    // compares with the skill's pick limit.
    for (BattleSkillItem& item : BattleSkillList)
        if (item.ID == id) {
            item.AddNum();
            return;
        }
    BattleSkillList.emplace_back(id, 1);
}

int32_t BattleSkillManager::GetBattleSkillNum(int32_t id) const {
    for (const BattleSkillItem& item : BattleSkillList)
        if (item.ID == id) return item.Level;
    return 0;
}

// The result points into the list, so a new pick or Clear can leave it dangling.
const BattleSkillItem* BattleSkillManager::GetBattleSkillItem(int32_t type) const {
    for (const BattleSkillItem& item : BattleSkillList)
        if (item.Type == type) return &item;
    return nullptr;
}

std::vector<BattleSkillItem> BattleSkillManager::GetBattleSkillItemList(int32_t type) const {
    std::vector<BattleSkillItem> out;
    for (const BattleSkillItem& item : BattleSkillList)
        if (item.Type == type) out.push_back(item);
    return out;
}
