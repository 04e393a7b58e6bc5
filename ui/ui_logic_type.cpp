/*
 * Turns a panel type into its name by using the enum's number as an index into a fixed array.
 * Out-of-range values give a shared empty string, which the name lookup in UILogicManager reports
 * as an error and answers with null.
 */
#include "ui/ui_logic_type.h"

#include <array>

namespace {
// Position is the key: value 0 gives LoginUI, 2 gives MainUI and 99 gives Max. Inserting or moving
// a name shifts the meaning of the entries after it, so the order must follow the enum.
const std::array<std::string, 100> kNames = {
    "LoginUI",        "LoadingUI",
    "MainUI",         "MessageBoxUI",
    "GMUI",           "PopWordUI",
    "MapUI",          "HeroBodyRenderUI",
    "ChoiceTaskUI",   "ChangeDayEffectUI",
    "MenuUI",         "BattleUI",
    "WaitLoadingUI",  "GameSetUI",
    "TeamUI",         "HeroListUI",
    "HeroInfoUI",     "CardUI",
    "BossBoxOpenUI",  "HeroTipUI",
    "ShopUI",         "GetAdBuffUI",
    "MonsterTipUI",   "LoadGameUI",
    "ChengJiuUI",     "CardAttUI",
    "EmailUI",        "ShowCardUI",
    "HeroUpUI",       "LanguageUI",
    "TeachUI",        "HeroTalentUI",
    "BossListUI",     "PlayUI",
    "PackageUI",      "SelectHeroUI",
    "CardInfoUI",     "BuyUI",
    "GetItemPopUI",   "BattlePauseUI",
    "BattleResultUI", "OpenGiftUI",
    "FuhuoUI",        "ActivityUI",
    "DuihuanUI",      "TujianUI",
    "HeroCardInfoUI", "InfoTipUI",
    "HeroTrainUI",    "ShilaimuListUI",
    "ShiLianUI",      "ShiLianHeroInfoUI",
    "FenjieUI",       "TopMenuUI",
    "EquipInfoUI",    "ZhaomuUI",
    "HeroInfoTipUI",  "StageUI",
    "SkillUpUI",      "BookSelectUI",
    "TalentUpUI",     "StarUpUI",
    "LevelUpUI",      "SkillInfoTipUI",
    "JingJiChangUI",  "RedPointUI",
    "PauseUI",        "ChongZhiUI",
    "EquipUpUI",      "ChoiceHuoBanUI",
    "AboutUI",        "BossShowUI",
    "StageBoxUI",     "ShilianchangUI",
    "ChangeMapUI",    "ForceGuidUI",
    "TujianBookUI",   "TiejiangUI",
    "DuanzaoUI",      "UpgreadeUI",
    "UnitInfoUI",     "MaskUI",
    "ZhenchaUI",      "MoreGameUI",
    "SeHeroUI",       "WaKuangUI",
    "EquipTipInfoUI", "SeAttUI",
    "RanSJUI",        "SeSkillUI",
    "DuchangUI",      "HerokzUI",
    "HeroStateUI",    "BossRUI",
    "BattleEndUI",    "NewOpenTipUI",
    "UpSkillUI",      "TpSkillUI",
    "EndAdUI",        "Max",
};
// Lives as long as the program because EUILogicTypeName returns a reference to it.
const std::string kEmpty;
}  // namespace

const std::string& EUILogicTypeName(EUILogicType type) {
    auto i = static_cast<int32_t>(type);
    // The signed index lets one test reject negative values as well as 100 and above.
    if (i < 0 || i >= static_cast<int32_t>(kNames.size())) return kEmpty;
    return kNames[static_cast<size_t>(i)];
}
