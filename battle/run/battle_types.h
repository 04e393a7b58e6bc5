#pragma once
// Small shared records and codes of the card battle run: card kinds, damage
// packets, head-text colours and one skill of a card or hero slot.
#include <cstdint>
#include <memory>
#include <string>

#include "battle/run/skill_data.h"
#include "config/tables.h"
#include "core/damage_codes.h"

class CardBase;

// What a row card is (CardConfig.type); what a tap does depends on it.
enum ECardType : int32_t {
    ECardType_Monster = 0,
    ECardType_HP = 1,
    ECardType_Mp = 2,
    ECardType_Box = 3,
    ECardType_Shop = 4,
    ECardType_Gold = 5,
    ECardType_Jitan_shuxing = 6,
    ECardType_Jitan = 7,
    ECardType_Jinkuang = 8,
    ECardType_Duchang = 9,
    ECardType_bossjiangli = 10,
    ECardType_Npc = 11,
    ECardType_Duping = 12,
    ECardType_chuansongmen = 13,
    ECardType_tupo = 14,
    ECardType_kong = 15,
};

// Monster kind (CardConfig.subtype).
enum EMonsterType : int32_t {
    EMonsterType_normal = 0,
    EMonsterType_gebulin = 1,
    EMonsterType_bianfu = 2,
};

// EDamageType, DamageResult and HeadTextColorType are shared with the map
// battle (core/damage_codes.h).
