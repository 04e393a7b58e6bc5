/*
 * Lets panels be opened by name alone and still show sensible content. One function turns a panel
 * name into its logic singleton, one chooses the item, hero or skill the panel is about when no
 * valid choice is stored, and one fills the panel from the player's save. The choice has to be
 * made before binding, since a BindPanel such as the tower hero sheet's reads the stored id, and
 * the filling after it, since it writes through the bound transform and host. The logic singletons
 * carry the choice from one step to the next.
 */
#include "legacy/panels/unbound_panels.h"

#include <functional>
#include <map>
#include <vector>

#include "config/data_manager.h"
#include "config/tables.h"
#include "engine/ui/grid.h"
#include "legacy/panels/battle_panels_ui.h"
#include "legacy/panels/card_book_ui.h"
#include "legacy/panels/equip_panels_ui.h"
#include "legacy/panels/gift_bag_box_ui.h"
#include "legacy/panels/hero_growth_ui.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/mode_panels.h"
#include "legacy/panels/monster_tip_ui.h"
#include "legacy/panels/play_panels_ui.h"
#include "legacy/panels/redeem_gm_ui.h"
#include "legacy/panels/shop_panels_ui.h"
#include "legacy/panels/skill_up_ui.h"
#include "legacy/panels/team_ui.h"
#include "legacy/panels/trial_panels.h"
#include "legacy/panels/unit_info_ui.h"
#include "legacy/panels/zhaomu_ui.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_tools.h"

namespace legacy {
namespace {

constexpr int32_t kEquipmentType = 7;  // ItemConfig.type of weapons and armour
constexpr int32_t kBookType = 8;       // ItemConfig.type of the cultivation books
constexpr int32_t kCardType = 3;       // ItemConfig.type of the collected cards

// Gives every panel class a function of the same type, returning its singleton as the common base,
// so that the table below can hold them side by side.
template <class T>
UILogicBase& L() {
    return T::Instance();
}

using Get = UILogicBase& (*)();

// Built once, on the first call. The values are functions rather than objects, so building the
// table touches no panel's singleton; that happens only when an entry is called. A new panel needs
// a line here before UnboundPanelLogic can find it.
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

// Null and items without a config count as no equipment, so the result of a failed lookup can be
// passed straight in.
bool IsEquipment(const ItemData* item) {
    return item && item->Config && item->Config->Type() == kEquipmentType;
}

// The equipment panels show one piece: the one a caller stored, when it is
// equipment, else the player's first piece of equipment.
template <class T>
void PickEquipment() {
    auto& gd = GameData::Instance();
    T& logic = T::Instance();
    // EquipUID names one single piece, not a kind of item. A stored piece wins whenever it is
    // still equipment; if the player has none at all, the field keeps its old value.
    if (IsEquipment(gd.GetItemData(logic.EquipUID))) return;
    for (const ItemData& item : gd.ItemList)
        if (IsEquipment(&item)) {
            logic.EquipUID = item.UID;
            return;
        }
}

// The hero a hero panel shows when its caller chose none: the team's first
// owned hero, else the first owned one; 0 for a player without heroes.
int32_t ShownHero() {
    // Ids of 0 or below are empty slots. With a team of 0, 5, 3, 0 and only hero 3 owned, the
    // result is 3. A team without an owned hero falls back to the first entry of the hero list.
    auto& gd = GameData::Instance();
    for (int32_t id : gd.TeamIdList)
        if (id > 0 && gd.BHaveHero(id)) return id;
    return gd.HeroDataList.empty() ? 0 : gd.HeroDataList.front().ID;
}

// A hero id a caller stored, kept while the player owns that hero.
void PickHero(int32_t& id) {
    // `id` is a reference to the panel's own field, so the replacement is stored there directly.
    // It becomes 0 for a player without heroes.
    if (id <= 0 || !GameData::Instance().BHaveHero(id)) id = ShownHero();
}

// The hero's picture into the texture at `picture` and its name into the
// label at `name` (none when empty), on the panel of `logic`.
void ShowHeroAt(UILogicBase& logic, int32_t heroId, const std::string& picture, const std::string& name) {
    eng::Transform* t = logic.transform.get();
    UIHostBase* h = logic.host.get();
    auto cfg = DataManager::Instance().GetHeroData(heroId);
    // An unbound panel or an unknown hero leaves picture and name as they were.
    if (!t || !h || !cfg) return;
    eng::GameObject* texture = uifind::Child(t, picture);
    h->SetUITexture(texture, cfg->Icon());
    // Setting the picture does not by itself show an inactive object, so it is switched on as
    // well.
    uifind::SetActive(texture, true);
    if (!name.empty()) legacy::SetLabel(t, name, cfg->Name());
}

// The team panel's four slots show the team's heroes, and its team skill line
// the first one's team skill.
void ShowTeam() {
    // For a team of 0, 7, 0, 4 with both heroes owned, slots 0 and 2 show their add mark, slots 1
    // and 3 show heroes, and the skill line belongs to hero 7.
    TeamUI& team = TeamUI::Instance();
    eng::Transform* t = team.transform.get();
    if (!t) return;
    const auto& ids = GameData::Instance().TeamIdList;
    int32_t first = 0;
    for (int32_t i = 0; i < TeamUI::kShownSlots; ++i) {
        const int32_t id = ids[static_cast<size_t>(i)];
        const bool shown = id > 0 && GameData::Instance().BHaveHero(id);
        const std::string slot = "info/teamGrid/" + std::to_string(i);
        // Both parts are set for each slot, in opposite states, so a slot emptied since the last
        // call loses its hero and gets the add mark back.
        legacy::SetActive(t, slot + "/add", !shown);
        legacy::SetActive(t, slot + "/hero", shown);
        if (!shown) continue;
        ShowHeroAt(team, id, slot + "/hero/Texture", slot + "/hero/name");
        if (first == 0) first = id;
    }
    // With no hero shown `first` is still 0; when the lookup finds no config, the skill line keeps
    // its text.
    if (auto cfg = DataManager::Instance().GetHeroData(first))
        legacy::SetLabel(t, "info/teamskill/desc", TeamSkillText(cfg->Team_skill()));
}

// The arena's and the trial ground's own row of four slots shows the
// player's team.
void ShowTeamRow(UILogicBase& logic) {
    // Slots without an owned hero are left untouched here, whereas ShowTeam switches them to an
    // add mark. The empty last argument means that this row has no name labels to fill.
    const auto& ids = GameData::Instance().TeamIdList;
    for (int32_t i = 0; i < TeamUI::kShownSlots; ++i)
        if (GameData::Instance().BHaveHero(ids[static_cast<size_t>(i)]))
            ShowHeroAt(logic, ids[static_cast<size_t>(i)], "info/teamGrid/" + std::to_string(i) + "/Texture",
                       "");
}

// Copies of the inactive template at `item` under the grid at `grid`, one an
// id and named by it, each handed to `fill`; the empty list's tip at `tip`
// shows only for none.
void FillRows(UILogicBase& logic, const std::string& item, const std::string& grid, const std::string& tip,
              const std::vector<int32_t>& ids, const std::function<void(eng::Transform*, int32_t)>& fill) {
    eng::Transform* t = logic.transform.get();
    eng::GameObject* tmpl = t ? uifind::Child(t, item) : nullptr;
    eng::GameObject* list = t ? uifind::Child(t, grid) : nullptr;
    // Without the template or the grid nothing changes, not even the tip. Rows from an earlier
    // call are not removed, so the grid is expected to be empty; a second call on the same panel
    // would list everything twice.
    if (!tmpl || !list) return;
    // A copy takes over the active state of its source, so the template is switched on while the
    // rows are made and off again afterwards. Otherwise the rows would be created hidden.
    tmpl->SetActive(true);
    for (int32_t id : ids) {
        eng::GameObject* row = eng::GameObject::Instantiate(*tmpl, list);
        row->transform()->localScale = eng::Vector3::one();
        row->SetName(std::to_string(id));
        fill(row->transform(), id);
    }
    tmpl->SetActive(false);
    // The grid is laid out once, after all rows exist, rather than after each one.
    if (auto* g = list->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    // The tip is set in both directions: an empty list shows it, one row or more hides it.
    legacy::SetActive(t, tip, ids.empty());
}

// The hero pick lists the owned heroes outside the team.
void ShowPickableHeroes() {
    SelectHeroUI& pick = SelectHeroUI::Instance();
    auto& gd = GameData::Instance();
    std::vector<int32_t> ids;
    // Heroes without a config are dropped here, which is why the row filler below can use `cfg`
    // without testing it.
    for (const HeroData& hd : gd.HeroDataList)
        if (!gd.BInTeam(hd.ID) && DataManager::Instance().GetHeroData(hd.ID)) ids.push_back(hd.ID);
    FillRows(pick, "info/item", "info/Grid", "info/tip", ids, [&pick](eng::Transform* row, int32_t id) {
        auto cfg = DataManager::Instance().GetHeroData(id);
        if (UIHostBase* h = pick.host.get()) h->SetUITexture(uifind::Child(row, "Texture"), cfg->Icon());
        legacy::SetLabel(row, "name", cfg->Name());
    });
}

// The book pick lists the cultivation books the player holds, as the book
// codex shows a book.
void ShowHeldBooks() {
    std::vector<int32_t> uids;
    // Rows go by UID, so two separate entries of the same book each get their own row. Entries
    // whose count has fallen to 0 are left out.
    for (const ItemData& item : GameData::Instance().ItemList)
        if (item.Config && item.Config->Type() == kBookType && item.GetNum() > 0) uids.push_back(item.UID);
    FillRows(BookSelectUI::Instance(), "info/item", "info/ScrollView/Grid", "info/tip", uids,
             [](eng::Transform* row, int32_t uid) {
                 // Only the UID reaches the filler, so the item is looked up again; if it has no
                 // config, the row keeps the template's content.
                 const ItemData* book = GameData::Instance().GetItemData(uid);
                 const ItemConfig* cfg = book ? book->Config.get() : nullptr;
                 if (!cfg) return;
                 UITools::SetItem(cfg, uifind::Child(row, "name"), uifind::Child(row, "item/icon"), nullptr,
                                  uifind::Child(row, "item"));
                 legacy::SetLabel(row, "desc", UITools::GetBookDesc(cfg, 1));
                 legacy::SetLabel(row, "lv", Language::kexuedengji + std::to_string(cfg->Value1()));
             });
}

}  // namespace

// The pointer refers to a singleton, so the caller must not delete it. A name that is not in the
// table gives null.
UILogicBase* UnboundPanelLogic(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second();
}

// Runs before the panel is bound. Each branch keeps a valid choice made by a caller, except that
// SkillUpUI's hero and skill are set anew each time. Names not listed here change nothing.
void PickShownData(const std::string& name) {
    if (name == "EquipInfoUI") PickEquipment<EquipInfoUI>();
    if (name == "EquipUpUI") PickEquipment<EquipUpUI>();
    if (name == "HeroInfoUI") PickHero(HeroInfoUI::Instance().heroID);
    if (name == "HeroTipUI") PickHero(HeroTipUI::Instance().heroid);
    if (name == "HeroCardInfoUI") PickHero(HeroCardInfoUI::Instance().heroID);
    if (name == "HeroInfoTipUI") PickHero(HeroInfoTipUI::Instance().heroID);
    if (name == "HeroTrainUI") PickHero(HeroTrainUI::Instance().heroid);
    if (name == "LevelUpUI") PickHero(LevelUpUI::Instance().HeroId);
    if (name == "UnitInfoUI") PickHero(UnitInfoUI::Instance().heroid);
    // A stored card stays as long as its item config exists, whether or not the player holds it.
    // cardID is an item id, unlike the UID the equipment panels store. Without any card in the
    // list the field is left alone.
    if (name == "ShowCardUI" && !DataManager::Instance().GetItemConfig(ShowCardUI::Instance().cardID)) {
        // The player's first card.
        for (const ItemData& item : GameData::Instance().ItemList)
            if (item.Config && item.Config->Type() == kCardType) {
                ShowCardUI::Instance().cardID = item.ID;
                break;
            }
    }
    if (name == "TalentUpUI") {
        // The player's first cultivation book, read once.
        TalentUpUI& panel = TalentUpUI::Instance();
        // The stored book is kept while the player still holds it; the loop then changes nothing,
        // because `held` is already set. Otherwise the first book found is taken and later ones
        // are passed over.
        const ItemData* held = GameData::Instance().GetItemDataByID(panel.bookID);
        for (const ItemData& item : GameData::Instance().ItemList)
            if (!held && item.Config && item.Config->Type() == kBookType) held = &item;
        // The level goes back to 1 only when the book changes. A held book stored at level 3 stays
        // at 3, while a book the player no longer has is replaced by the first held one at level
        // 1.
        if (held && held->ID != panel.bookID) {
            panel.bookID = held->ID;
            panel.bookLevel = 1;
        }
    }
    if (name == "SkillInfoTipUI" || name == "SkillUpUI") {
        // The team's first hero's first skill.
        auto cfg = DataManager::Instance().GetHeroData(ShownHero());
        // Without a hero config the list is empty and the skill becomes 0.
        const std::vector<int32_t> skills =
            cfg ? HeroSkills(*cfg, GameData::Instance().GetHeroData(cfg->Id())) : std::vector<int32_t>{};
        const int32_t skill = skills.empty() ? 0 : skills.front();
        // The skill upgrade panel needs hero and skill to belong together, so both are replaced as
        // a pair. The tip panel only replaces a skill id that has no config.
        if (name == "SkillUpUI") {
            SkillUpUI::Instance().heroID = cfg ? cfg->Id() : 0;
            SkillUpUI::Instance().skillID = skill;
        } else if (!DataManager::Instance().GetSkillConfig(SkillInfoTipUI::Instance().SkillID)) {
            SkillInfoTipUI::Instance().SkillID = skill;
        }
    }
    if (name == "ShiLianHeroInfoUI") {
        auto& sheet = ShiLianHeroInfoUI::Instance();
        // The sheet gets its own copy of the hero record, so later changes to the player's record
        // do not reach it. A stored record stays while the player owns a hero with that id.
        if (!sheet.hdata || !GameData::Instance().BHaveHero(sheet.hdata->ID)) {
            const HeroData* owned = GameData::Instance().GetHeroData(ShownHero());
            sheet.hdata = owned ? std::make_shared<HeroData>(*owned) : nullptr;
        }
        // Derived again in every case, so that id and record agree; the sheet's BindPanel loads
        // the hero config by this id.
        sheet.heroID = sheet.hdata ? sheet.hdata->ID : 0;
    }
}

// Expects the panel to be bound already, as the helpers find their objects through its transform.
// At most one branch runs, and an unlisted name does nothing.
void FillFromPlayer(const std::string& name) {
    if (name == "MainUI") {
        MainUI::Instance().UpdateTeamHeroShow();
        MainUI::Instance().InitNpc();
        // The bone counter, which the hub's binding leaves at its bundle's 0.
        legacy::SetLabel(MainUI::Instance().transform.get(), "TR/Panel/Button2/Label",
                         std::to_string(GameData::Instance().GetBone()));
    } else if (name == "TeamUI") {
        // The owned heroes' rows, as each hero's arrival adds them.
        if (auto heroes = DataManager::Instance().GetHeroList())
            for (const auto& h : *heroes)
                if (h && GameData::Instance().BHaveHero(h->Id())) TeamUI::Instance().AddHero(h->Id());
        // Covers the four slots and the skill line; the loop above only adds the rows of owned
        // heroes, in the order of the config table.
        ShowTeam();
    } else if (name == "HeroInfoUI") {
        HeroInfoUI::Instance().ShowHero();
    } else if (name == "ZhaomuUI") {
        ZhaomuUI::Instance().ShowOffers();
    } else if (name == "EquipInfoUI") {
        EquipInfoUI::Instance().ShowPiece();
    } else if (name == "LevelUpUI") {
        LevelUpUI& panel = LevelUpUI::Instance();
        panel.InitRight();
        ShowHeroAt(panel, panel.HeroId, "info/model/Texture", "info/model/Label");
    } else if (name == "SkillUpUI") {
        SkillUpUI& panel = SkillUpUI::Instance();
        auto skill = DataManager::Instance().GetSkillConfig(panel.skillID);
        eng::GameObject* icon = uifind::Child(panel.transform.get(), "info/icon/Texture");
        if (skill && panel.host) panel.host->SetUITexture(icon, skill->Icon());
        // With no skill or no host the icon object is switched off, so no leftover picture stands
        // for a missing skill.
        uifind::SetActive(icon, skill && panel.host);
    } else if (name == "SelectHeroUI") {
        ShowPickableHeroes();
    } else if (name == "BookSelectUI") {
        ShowHeldBooks();
    } else if (name == "JingJiChangUI") {
        ShowTeamRow(JingJiChangUI::Instance());
    } else if (name == "ShilianchangUI") {
        ShowTeamRow(ShilianchangUI::Instance());
    } else if (name == "BuyUI") {
        // Shows one fixed hero, whether or not the player owns it.
        ShowHeroAt(BuyUI::Instance(), BuyUI::kHero, "info/item4/m/Texture", "");
    } else if (name == "HeroInfoTipUI") {
        HeroInfoTipUI& tip = HeroInfoTipUI::Instance();
        ShowHeroAt(tip, tip.heroID, "info/hero/model/Texture", "info/title");
        if (auto cfg = DataManager::Instance().GetHeroData(tip.heroID))
            legacy::SetLabel(tip.transform.get(), "info/desc", cfg->Desc());
    } else if (name == "HeroListUI") {
        // Walks the whole hero table but unlocks only the owned heroes; the others keep the state
        // that binding gave them.
        if (auto heroes = DataManager::Instance().GetHeroList())
            for (const auto& h : *heroes)
                if (h && GameData::Instance().BHaveHero(h->Id())) HeroListUI::Instance().UnLockHero(h->Id());
    }
}

}  // namespace legacy
