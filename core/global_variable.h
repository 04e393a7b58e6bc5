#pragma once
// Values many parts of the game share: keep times, preference keys, effect
// and bind-point names, event ids, battle constants and quality colours.
#include <array>
#include <cstdint>
#include <string>

#include "engine/math.h"

class GlobalVariable {
  public:
    // Seconds a released asset stays loaded.
    static constexpr float g_fAssetKeepTime = 30.0f;
    // Scenes load by name, not from bundles.
    static constexpr bool isResourcePath = true;
    // Screen shake and bloom switches (preferences "shake" and "bloom").
    static bool BShake;
    static constexpr const char* key_shake = "shake";
    static bool BBloom;
    static constexpr const char* key_bloom = "bloom";
    static constexpr const char* HudTextName = "eff_ui_HudText_effectpkg";
    static constexpr float ANIM_CROSS_TIME = 0.1f;
    static constexpr const char* V_UNIT_HEAD_POINT = "point_tou";
    static constexpr const char* Resource_AssetBundle_Depends_Name = "ResBundle/Depends.assetBundle";
    static constexpr int32_t Event_LoadingProgressbar = 10002;
    static constexpr int32_t Event_Card_die = 11004;

    // Read by nothing in this build.
    static constexpr int32_t enCrype = 0;
    static constexpr const char* UNIT_COMMON_BASE = "modelbase_modelpkg";
    static constexpr const char* UNIT_POINT = "point_modelpkg";
    static constexpr const char* UNIT_HEAD_TEXT = "Text";
    static constexpr const char* UNIT_HEAD_BLOODBAR = "BloodBar";
    static constexpr const char* UNIT_HEAD_TITLE = "Title";
    static constexpr const char* UNIT_HEAD_NAME = "Name";
    static constexpr const char* UNIT_HEAD_NAME_BG = "BG";
    static constexpr const char* UNIT_HEAD_GUIDICON = "GuidIcon";
    static constexpr const char* UNIT_HEAD_TAG = "Tag";
    static constexpr int32_t Agent_Priority_Boss_Move = 30;
    static constexpr int32_t Agent_Priority_Normal_Move = 40;
    static constexpr int32_t Agent_Priority_Normal_Idle = 50;
    static constexpr int32_t Agent_Priority_NotMove = 10;
    static constexpr const char* V_WEAPON_POINT = "tag01";
    static constexpr const char* V_UNIT_FOOT_POINT = "point_jiao";
    static constexpr const char* V_UNIT_BODY_POINT = "point_xiong";
    static constexpr const char* UNIT_ATTACK_EFFECT_POINT = "w_effect";
    static constexpr float PCT_CHANGE_100 = 0.01f;
    static constexpr float PCT_CHANGE_1 = 0.0001f;
    static constexpr float TIME_CHANGE = 0.1f;
    static constexpr float METRE_CHANGE = 0.1f;
    static constexpr const char* Enemy_Find_Enemy_Effect_res = "st_010_tanhao_effectpkg";
    static constexpr const char* Lader_Foot_effect = "st_008_duizhang_effectpkg";
    static constexpr const char* firend_Foot_effect = "st_008_duiyou_effectpkg";
    static constexpr const char* Battle_guid_effect = "st_011_daoxiang_effectpkg";
    static constexpr const char* Resource_AssetBundle_Info_Name = "Version/ResourceData.bytes";
    static constexpr int32_t Event_LoadingUITip = 10001;
    static constexpr int32_t Event_HttpError = 10004;
    static constexpr int32_t Event_SocketError = 10005;
    static constexpr int32_t Event_ConnetOk = 10100;
    static constexpr int32_t Event_CloseWaitLoading = 10200;
    static constexpr int32_t Event_battle_seccess = 10500;
    static constexpr int32_t Event_battle_fail = 10501;
    static constexpr int32_t Event_Exp_Change = 11001;
    static constexpr int32_t Event_LevelUp = 11002;
    // Not the money-changed event of the save data: that is BattleConfig::GoldChange_event.
    static constexpr int32_t Event_Gold_Change = 11003;
};

class BattleConfig {
  public:
    static constexpr int32_t Search_max_time = 5;
    static constexpr int32_t Box_open_time = 5;
    static constexpr int32_t Search_box_pct = 25;
    static constexpr int32_t Hero_die_time = 12;
    static constexpr int32_t Hero_die_Level_money = 80;
    static constexpr int32_t HeroLevelUp_event = 1000;
    static constexpr int32_t HeroRefresh_event = 1001;
    static constexpr int32_t HeroRefreshSkill_event = 1002;
    // Money changed: fired by every currency change of the player data.
    static constexpr int32_t GoldChange_event = 1100;
    static constexpr float MapProgress_M_value = 0.25f;

    // Colour by quality, quality 1 first.
    static constexpr std::array<eng::Color, 6> SkillColor = {{
        {80 / 255.0f, 80 / 255.0f, 80 / 255.0f, 1.0f},
        {54 / 255.0f, 226 / 255.0f, 48 / 255.0f, 1.0f},
        {47 / 255.0f, 190 / 255.0f, 255 / 255.0f, 1.0f},
        {221 / 255.0f, 0 / 255.0f, 221 / 255.0f, 1.0f},
        {255 / 255.0f, 172 / 255.0f, 0 / 255.0f, 1.0f},
        {255 / 255.0f, 20 / 255.0f, 0 / 255.0f, 1.0f},
    }};
    static constexpr std::array<const char*, 6> SkillColorStr = {"[FFFFFF]", "[00FF24]", "[2FBEFF]",
                                                                 "[DE00DE]", "[FFAC00]", "[FF1400]"};
    static constexpr std::array<int32_t, 11> SkillLevelUpUseGold = {100,  1000, 2000, 3000, 4000, 5000,
                                                                    6000, 7000, 8000, 9000, 10000};
    static constexpr std::array<const char*, 18> heroColor = {
        "",       "347FFF", "B400FF", "FFA419", "FF2DDB", "B74FFF", "326EFF", "324EF3", "3DFDDE",
        "FF2C1C", "29FF19", "00CFFF", "FF4D3E", "FF8519", "EAE272", "88FFAD", "5DFF85", "FFED1A"};

    // Six hexadecimal digits, red green blue; alpha 1. Text that is not six
    // hexadecimal digits gives white.
    static eng::Color HexToColor(const std::string& hex);
};

// Value ranges of the legacy refining, salvage and point features.
class Config {
  public:
    static constexpr std::array<int32_t, 13> XiLianMaxValues = {0,   1000, 1000, 1000, 1000, 20, 20,
                                                                500, 20,   500,  0,    6,    6};
    static constexpr std::array<int32_t, 13> XiLianMinValues = {0, 50, 50, 50, 50, 1, 1, 1, 1, 50, 0, 1, 1};
    static constexpr eng::Color XiLianRandomColor = {1, 0, 1, 1};
    static constexpr std::array<int32_t, 6> FenjieGetItemNum = {0, 1, 2, 3, 4, 5};
    static constexpr int32_t IronID = 1000;
    static constexpr std::array<int32_t, 5> PointAddAtt = {0, 50, 3, 3, 3};
};

// Short display text of a number.
class Function {
  public:
    // Below 1000 as is; to 9999 with "," after the first digit (1,234); to
    // 9999999 in tenths of thousands (123.4K); above in tenths of millions (12.3M).
    static std::string GetNumShowStr(int32_t n);
};
