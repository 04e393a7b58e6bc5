/*
 * Fills the collection screens from the inventory and the item table. An Open that takes a
 * parameter stores it first and then asks the panel manager for the panel, because the binding
 * code or a click handler works from the stored value. List screens copy one template object per
 * entry into a grid and hide the template again. The collection also counts quick taps on a label
 * and pays diamonds once for a long enough run.
 */
#include "legacy/panels/card_book_ui.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "core/game_event_mgr.h"
#include "core/global_variable.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/tujian_book_ui.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/motion_widgets.h"
#include "ui/panel_manager.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

using eng::GameObject;
using eng::Vector3;

namespace {

// Uses the row attached to the entry, else looks it up by id. An id without a row counts as
// quality 0, so sorting never fails on it.
int32_t QualityOf(const ItemData& item) {
    if (item.Config) return item.Config->Quality();
    auto cfg = DataManager::Instance().GetItemConfig(item.ID);
    return cfg ? cfg->Quality() : 0;
}

void SetSprite(eng::Transform* t, const std::string& path, const std::string& name) {
    if (auto* s = uifind::Get<eng::ui::UISprite>(t, path)) s->SetSpriteName(name);
}

// An item's picture: item icons are atlas pictures, drawn by sprite name; an
// object without a sprite takes it as a texture resource.
void ShowIcon(UIHostBase* h, GameObject* go, const std::string& icon) {
    // A missing object is skipped, and the texture path also needs a host.
    if (!go) return;
    if (auto* s = go->GetComponent<eng::ui::UISprite>())
        s->SetSpriteName(icon);
    else if (h)
        h->SetUITexture(go, icon);
}

// Where the hidden reward's coins fly: the title screen's diamond counter,
// else the hub's, else the world origin.
Vector3 DiamondCounter() {
    // Each screen is tried by its counter button first and falls back on the screen's own
    // position, so a changed layout still gives the coins a target near the right panel.
    eng::Transform* normal = PanelManager::Instance().GetParent();
    if (GameObject* login = uifind::Child(normal, "LoginUI")) {
        GameObject* button = uifind::Child(login, "TR/Panel/Button");
        return (button ? button : login)->transform()->position();
    }
    if (eng::Transform* hub = MainUI::Instance().transform.get()) {
        GameObject* button = uifind::Child(hub, "TR/Panel/Button");
        return (button ? button->transform() : hub)->position();
    }
    return Vector3();
}

}  // namespace

// --- the card collection ------------------------------------------------------------

void CardUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::CardUI);
}

// Gives a strict order as std::stable_sort requires: a single card of quality 3 comes before fifty
// of quality 2, and entries equal in both quality and count compare false either way and keep
// their places.
bool CardUI::sortList(const ItemData& a, const ItemData& b) {
    const int32_t qa = QualityOf(a), qb = QualityOf(b);
    if (qa != qb) return qa > qb;
    return a.GetNum() > b.GetNum();
}

void CardUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    h->AddClick(uifind::Child(t, "B/info/Sprite1/Button"),
                UIHostBase::VoidDelegate([](GameObject*) { CardAttUI::Instance().Open(); }));
    auto& list = GameData::Instance().ItemList;
    // This sorts the inventory itself, not a copy. A pointer or index into ItemList taken before
    // the panel opened may mean another entry afterwards; a uid still finds the right one.
    std::stable_sort(list.begin(), list.end(), &CardUI::sortList);
    GameObject* tmpl = uifind::Child(t, "info/item");
    GameObject* grid = uifind::Child(t, "info/ScrollView/Grid");
    if (tmpl && grid) {
        // The template is switched on while it is copied and off again after the loop, so the
        // cells show and the template does not.
        tmpl->SetActive(true);
        for (const ItemData& it : list) {
            auto cfg = it.Config ? it.Config : DataManager::Instance().GetItemConfig(it.ID);
            // An entry whose id has no row in the item table gets no cell, but stays in the
            // inventory.
            if (!cfg) continue;
            GameObject* cell = GameObject::Instantiate(*tmpl, grid);
            cell->transform()->localScale = Vector3::one();
            eng::Transform* c = cell->transform();
            // Qualities count from 0 and the sprite names from 1: quality 2 uses "q3" for the
            // frame and "qq3" for the small mark.
            const std::string q = std::to_string(cfg->Quality() + 1);
            legacy::SetLabel(c, "name", cfg->Name());
            legacy::SetLabel(c, "num", "x" + std::to_string(it.GetNum()));
            SetSprite(c, "Texture/quality", "q" + q);
            SetSprite(c, "Texture/Sprite", "qq" + q);
            ShowIcon(h, uifind::Child(c, "Texture"), cfg->Icon());
        }
        if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
        tmpl->SetActive(false);
    }
    clickindex = 0;
    h->AddClick(uifind::Child(t, "info/Label"), UIHostBase::VoidDelegate::Bind(this, &CardUI::LabelClick));
}

// A tap less than kQuick seconds after the one before adds to the run; a slower one starts again
// at 0. The first tap therefore counts as 0 and the seventh quick tap reaches kTaps, 6. The early
// start value of clicktime makes the very first tap a slow one.
void CardUI::LabelClick(GameObject* go) {
    const auto now = static_cast<float>(eng::Time::time());
    if (now - clicktime >= kQuick)
        clickindex = 0;
    else
        clickindex += 1;
    // The key in the preferences makes the reward a single payment, also after a restart. It is
    // set before the diamonds are added, so further taps find it already taken.
    if (clickindex >= kTaps && eng::PlayerPrefs::GetInt(kPaidKey) != 1) {
        clickindex = 0;
        eng::PlayerPrefs::SetInt(kPaidKey, 1);
        // The burst is just the show. The diamonds are added below whether or not the panel has a
        // burst object, and Save follows at once.
        if (auto* burst = uifind::Get<UICurrencyCollect>(transform.get(), "burst"))
            burst->BoombToCollectCurrency(kDiamonds, go ? go->transform()->position() : Vector3(),
                                          DiamondCounter());
        auto& gd = GameData::Instance();
        gd.AddDiamond(kDiamonds);
        gd.Save();
    }
    clicktime = now;
}

void CardAttUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::CardAttUI);
}

void CardAttUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    h->AddClick(uifind::Child(transform.get(), "bg"),
                UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
}

// --- the card reveal ----------------------------------------------------------------

void ShowCardUI::Open(int32_t itemId) {
    cardID = itemId;
    PanelManager::Instance().CreatePanel(EUILogicType::ShowCardUI);
}

void ShowCardUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // Bound before the row lookup, so a panel opened with an unknown card id can still be closed.
    // The refresh event goes out before the panel closes.
    h->AddClick(uifind::Child(t, "info/shouji/Button"), UIHostBase::VoidDelegate([this](GameObject*) {
                    GameEventMgr::Instance().ExecuteEvent(BattleConfig::HeroRefresh_event,
                                                          EventArg(kEventValue));
                    CloseUI();
                }));
    auto cfg = DataManager::Instance().GetItemConfig(cardID);
    if (!cfg) return;
    const int32_t quality = cfg->Quality();
    legacy::SetLabel(t, "info/card/name", cfg->Name() + ":");
    legacy::SetLabel(t, "info/card/name/Label", "");
    SetSprite(t, "info/card/quality", "q" + std::to_string(quality + 1));
    SetSprite(t, "info/card/quality/Sprite", "qq" + std::to_string(quality + 1));
    ShowIcon(h, uifind::Child(t, "info/card"), cfg->Icon());
    std::string rarity;
    // Just qualities 1 to 3 have a word; another quality leaves the label as "[]".
    if (quality == 3) rarity = Language::chuangshuo;
    if (quality == 2) rarity = Language::xiyou;
    if (quality == 1) rarity = Language::putong;
    legacy::SetLabel(t, "info/card/q", "[" + rarity + "]");
    // The colour table is read one place above the quality, so quality 3 takes entry 4. An index
    // outside the table leaves the label's own colour.
    const int32_t colour = quality + 1;
    if (auto* l = uifind::Get<eng::ui::UILabel>(t, "info/card/q"))
        if (colour >= 0 && colour < static_cast<int32_t>(BattleConfig::SkillColor.size()))
            l->color = BattleConfig::SkillColor[static_cast<size_t>(colour)];
    if (auto* w = uifind::Get<eng::ui::UIWidget>(t, "info/shouji")) w->SetAlpha(0);
}

// --- the skill-book codex -----------------------------------------------------------

void TujianBookUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::TujianBookUI);
}

// Lists the book rows of the item table, those of type 8, whether the player owns them or not. The
// rows are collected first as shared pointers, and a null row is passed over.
void TujianBookUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::tujian);
    GameObject* tmpl = uifind::Child(t, "info/item");
    GameObject* grid = uifind::Child(t, "info/ScrollView/Grid");
    uifind::SetActive(tmpl, false);
    std::vector<std::shared_ptr<ItemConfig>> books;
    if (auto table = DataManager::Instance().GetItemTable())
        for (const auto& row : table->Data())
            if (row && row->Type() == 8) books.push_back(row);
    // Without the template or the grid there is nothing to fill; the back action is already
    // registered by then, so the screen can still be left.
    if (!tmpl || !grid) return;
    tmpl->SetActive(true);
    for (const auto& book : books) {
        GameObject* cell = GameObject::Instantiate(*tmpl, grid);
        cell->transform()->localScale = Vector3::one();
        eng::Transform* c = cell->transform();
        UITools::SetItem(book.get(), uifind::Child(c, "name"), uifind::Child(c, "item/icon"),
                         uifind::Child(c, "item/quality"), uifind::Child(c, "item"));
        legacy::SetLabel(c, "desc", UITools::GetBookDesc(book.get(), 1));
        legacy::SetLabel(c, "lv", Language::kexuedengji + std::to_string(book->Value1()));
    }
    tmpl->SetActive(false);
    if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
}

void TujianBookUI::Close() {
    CloseUI();
}

// --- the book pick ------------------------------------------------------------------

void BookSelectUI::Open(int32_t hero) {
    HeroID = hero;
    PanelManager::Instance().CreatePanel(EUILogicType::BookSelectUI);
}

void BookSelectUI::ItemClick(GameObject* go) {
    // The hero panel receives the value ParentIndex derives from the clicked object, not a book id
    // and not HeroID. It is told before this panel closes.
    HeroInfoUI::Instance().XiuLianBookSelectBack(legacy::ParentIndex(go));
    CloseUI();
}

void BookSelectUI::Close(GameObject*) {
    CloseUI();
}
