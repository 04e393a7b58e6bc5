#include "legacy/panels/unbound_panels.h"

#include <map>

#include "config/data_manager.h"
#include "config/tables.h"
#include "legacy/panels/battle_panels_ui.h"
#include "legacy/panels/card_book_ui.h"
#include "legacy/panels/equip_panels_ui.h"
#include "legacy/panels/gift_bag_box_ui.h"
#include "legacy/panels/hero_growth_ui.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/mode_panels.h"
#include "legacy/panels/monster_tip_ui.h"
#include "legacy/panels/play_panels_ui.h"
#include "legacy/panels/redeem_gm_ui.h"
#include "legacy/panels/shop_panels_ui.h"
#include "legacy/panels/team_ui.h"
#include "legacy/panels/trial_panels.h"
#include "legacy/panels/zhaomu_ui.h"
#include "save/game_data.h"

namespace legacy {
namespace {

constexpr int32_t kEquipmentType = 7;  // ItemConfig.type of weapons and armour

template <class T>
UILogicBase& L() {
    return T::Instance();
}

using Get = UILogicBase& (*)();

const std::map<std::string, Get>& Table() {
    static const std::map<std::string, Get> table = {
        {"TeamUI", L<TeamUI>},
        {"HeroListUI", L<HeroListUI>},
        {"HeroInfoUI", L<HeroInfoUI>},
        {"CardUI", L<CardUI>},
        {"BossBoxOpenUI", L<BossBoxOpenUI>},
        {"HeroTipUI", L<HeroTipUI>},
        {"GetAdBuffUI", L<GetAdBuffUI>},
        {"MonsterTipUI", L<MonsterTipUI>},
        {"CardAttUI", L<CardAttUI>},
        {"ShowCardUI", L<ShowCardUI>},
        {"HeroUpUI", L<HeroUpUI>},
        {"HeroTalentUI", L<HeroTalentUI>},
        {"BossListUI", L<BossListUI>},
        {"PlayUI", L<PlayUI>},
        {"PackageUI", L<PackageUI>},
        {"SelectHeroUI", L<SelectHeroUI>},
        {"BuyUI", L<BuyUI>},
        {"BattlePauseUI", L<BattlePauseUI>},
        {"BattleResultUI", L<BattleResultUI>},
        {"OpenGiftUI", L<OpenGiftUI>},
        {"FuhuoUI", L<FuhuoUI>},
        {"ActivityUI", L<ActivityUI>},
        {"DuihuanUI", L<DuihuanUI>},
        {"HeroCardInfoUI", L<HeroCardInfoUI>},
        {"HeroTrainUI", L<HeroTrainUI>},
        {"ShilaimuListUI", L<ShilaimuListUI>},
        {"ShiLianUI", L<ShiLianUI>},
        {"ShiLianHeroInfoUI", L<ShiLianHeroInfoUI>},
        {"FenjieUI", L<FenjieUI>},
        {"EquipInfoUI", L<EquipInfoUI>},
        {"ZhaomuUI", L<ZhaomuUI>},
        {"BookSelectUI", L<BookSelectUI>},
        {"TalentUpUI", L<TalentUpUI>},
        {"StarUpUI", L<StarUpUI>},
        {"LevelUpUI", L<LevelUpUI>},
        {"SkillInfoTipUI", L<SkillInfoTipUI>},
        {"JingJiChangUI", L<JingJiChangUI>},
        {"ChongZhiUI", L<ChongZhiUI>},
        {"EquipUpUI", L<EquipUpUI>},
        {"ChoiceHuoBanUI", L<ChoiceHuoBanUI>},
        {"BossShowUI", L<BossShowUI>},
        {"ShilianchangUI", L<ShilianchangUI>},
        {"ChangeMapUI", L<ChangeMapUI>},
        {"TiejiangUI", L<TiejiangUI>},
        {"DuanzaoUI", L<DuanzaoUI>},
    };
    return table;
}

// The equipment panels show one piece: the one a caller stored, else the
// player's first piece of equipment.
template <class T>
void PickEquipment() {
    auto& gd = GameData::Instance();
    T& logic = T::Instance();
    if (gd.GetItemData(logic.EquipUID)) return;
    for (const ItemData& item : gd.ItemList)
        if (item.Config && item.Config->Type() == kEquipmentType) {
            logic.EquipUID = item.UID;
            return;
        }
}

}  // namespace

UILogicBase* UnboundPanelLogic(const std::string& name) {
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    if (name == "EquipInfoUI") PickEquipment<EquipInfoUI>();
    if (name == "EquipUpUI") PickEquipment<EquipUpUI>();
    return &it->second();
}

void FillFromPlayer(const std::string& name) {
    if (name == "MainUI") {
        MainUI::Instance().UpdateTeamHeroShow();
        MainUI::Instance().InitNpc();
    } else if (name == "TeamUI") {
        // The owned heroes' rows, as each hero's arrival adds them.
        if (auto heroes = DataManager::Instance().GetHeroList())
            for (const auto& h : *heroes)
                if (h && GameData::Instance().BHaveHero(h->Id())) TeamUI::Instance().AddHero(h->Id());
    } else if (name == "HeroListUI") {
        if (auto heroes = DataManager::Instance().GetHeroList())
            for (const auto& h : *heroes)
                if (h && GameData::Instance().BHaveHero(h->Id())) HeroListUI::Instance().UnLockHero(h->Id());
    }
}

}  // namespace legacy
