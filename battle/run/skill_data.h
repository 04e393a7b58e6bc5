#pragma once
// One skill of a card, or one hero skill slot (ID 0: an empty hero slot).
// Shared by the cards, the hero's slots and the in-run skill panels.
#include <memory>
#include <string>

#include "config/skill_kinds.h"
#include "config/tables.h"

struct SkillData {
    int Level = 0;
    int ID = 0;
    int CD = 0;
    int MaxCD = 0;
    ECastType CastType = ECast_Normal;
    std::shared_ptr<SkillConfig> Config = {};
    int MaxLevel = 0;
    std::string icon = {};
};
