/*
 * Shows the player's team and lets it be changed by picking, removing or dragging heroes. The
 * state lives in GameData: methods here change its team and card lists or read them to redraw
 * widgets, which are found by names holding a slot index or a hero id. Those names are the link
 * between a click and its data, so renaming a widget breaks the lookup. A drop moves the figures
 * first and then has Changpos swap the saved ids. bChangeMain records that the main screen must be
 * refreshed when the panel closes.
 */
#include "legacy/panels/team_ui.h"

#include <mutex>
#include <string>

#include "config/data_manager.h"
#include "config/tables.h"
#include "core/global_function.h"
#include "engine/animation.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/root.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/main_ui.h"
#include "save/game_data.h"
#include "save/item_data.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

void TeamUI::Open(int32_t) {
    PanelManager::Instance().CreatePanel(EUILogicType::TeamUI);
}

void TeamUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::duiwu);
    // The slots are named from 0, and AddHeroClick reads that name back as the slot to fill.
    for (int32_t i = 0; i < kShownSlots; ++i)
        h->AddClick(uifind::Child(t, "info/teamGrid/" + std::to_string(i)),
                    UIHostBase::VoidDelegate::Bind(this, &TeamUI::AddHeroClick));
    bChangeMain = false;
    updateAddHeroTip();
    initTag();
}

void TeamUI::updateAddHeroTip() {
    auto& gd = GameData::Instance();
    const int32_t n = gd.GetTeamHeroNum();
    // The hint needs both a free place and an owned hero outside the team. With 2 in the team and
    // 5 owned it shows; with 2 of 2 owned, or with 4 in the team, it is hidden.
    legacy::SetActive(transform.get(), "info/teamAdd",
                      n <= 3 && n < static_cast<int32_t>(gd.HeroDataList.size()));
}

void TeamUI::initTag() {
    // Only the click binding needs the host. Without one, the two resets below are still done.
    if (UIHostBase* h = host.get())
        for (int32_t i = 0; i < 3; ++i)
            h->AddClick(uifind::Child(transform.get(), "info/tag/Grid/" + std::to_string(i)),
                        UIHostBase::VoidDelegate::Bind(this, &TeamUI::TagClick));
    // The tag buttons are named 0 to 2, so -1 matches none of them.
    GameData::Instance().TeamTagIndex = -1;
    bChangeMain = false;
}

void TeamUI::AddHeroClick(GameObject* go) {
    // The slot is remembered before the picker opens, since the picker hands back only a hero id.
    addindex = legacy::NameIndex(go);
    SelectHeroUI::Instance().Open();
    legacy::ClickSound();
}

GameObject* TeamUI::HeroRow(int32_t heroId) {
    // Rows carry the hero id as their name, given in AddHero. The result is null for a hero
    // without a row, so callers test it.
    return uifind::Child(transform.get(), "info2/ScrollView/Grid/" + std::to_string(heroId));
}

namespace {
constexpr int kRowPicture = 96;  // design units, inside the row's 126-wide cell
}  // namespace

void TeamUI::AddHero(int32_t heroId) {
    UIHostBase* h = host.get();
    eng::Transform* t = transform.get();
    if (!h || !t) return;
    GameObject* tmpl = uifind::Child(t, "info/item");
    GameObject* grid = uifind::Child(t, "info2/ScrollView/Grid");
    if (!tmpl || !grid) return;
    // The template is switched on so that the copy starts out active, and it is hidden again once
    // the row is filled.
    tmpl->SetActive(true);
    GameObject* row = GameObject::Instantiate(*tmpl, grid);
    row->transform()->localScale = eng::Vector3::one();
    // This name is the row's key: HeroRow finds the row by it, and ShowHeroInfo reads the hero id
    // from it.
    row->SetName(std::to_string(heroId));
    HeroData* hd = GameData::Instance().GetHeroData(heroId);
    legacy::SetLabel(row->transform(), "name", hd ? hd->GetName() : std::string());
    h->AddClick(row, UIHostBase::VoidDelegate::Bind(this, &TeamUI::ShowHeroInfo));
    legacy::SetActive(row->transform(), "chuzhan", GameData::Instance().BInTeam(heroId));
    if (auto cfg = DataManager::Instance().GetHeroData(heroId)) {
        // The model can arrive after the row is gone. The callback therefore holds a Ref and looks
        // for "model" again; if that fails, it destroys the loaded figure, which would otherwise
        // be left without an owner.
        eng::Ref<GameObject> rowRef(row);
        legacy::LoadModel(cfg->Model(), row, [rowRef](GameObject* go) {
            GameObject* r = rowRef.get();
            GameObject* model = r ? uifind::Child(r, "model") : nullptr;
            if (!model) {
                GameObject::Destroy(go);
                return;
            }
            // Old content is cleared before the new figure is attached, so a row never holds two
            // figures.
            GlobalFunction::ClearChild(model->transform());
            go->transform()->SetParent(model->transform());
            go->transform()->localScale = eng::Vector3::one();
            go->transform()->localPosition = eng::Vector3();
            // UpdateHeroShow looks for the figure under "model/hero", so this name must stay as it
            // is.
            go->SetName("hero");
            go->RemoveComponent<eng::ui::UIPanel>();
            if (auto* a = uifind::Get<eng::Animator>(go, "UnitRoot")) a->SetEnabled(false);
            // A figure that is a hero's picture is unit-sized: it fills the row's picture frame.
            legacy::FitPictureFigure(go, kRowPicture, false);
        });
    }
    tmpl->SetActive(false);
    // The grid is laid out again after the row has been added, so the new row gets its own place.
    if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    updateAddHeroTip();
}

void TeamUI::TeamRemoveHero(int32_t heroId) {
    bChangeMain = true;
    for (auto& id : GameData::Instance().TeamIdList)
        if (id == heroId) {
            // The slot is set to 0 and not erased, so the other heroes keep their slot numbers:
            // removing 8 from 5, 8, 3 leaves 5, 0, 3.
            id = 0;
            break;
        }
    updateAddHeroTip();
    if (GameObject* row = HeroRow(heroId)) legacy::SetActive(row->transform(), "chuzhan", false);
}

// Sets the team mark of each owned hero's row from the saved team. Heroes without a row are
// skipped.
void TeamUI::UpdateAllHeroTip() {
    for (const auto& hd : GameData::Instance().HeroDataList)
        if (GameObject* row = HeroRow(hd.ID))
            legacy::SetActive(row->transform(), "chuzhan", GameData::Instance().BInTeam(hd.ID));
}

void TeamUI::ShowHeroInfo(GameObject* go) {
    HeroInfoUI::Instance().Open(legacy::NameIndex(go));
}

void TeamUI::teamHeroClick(GameObject* go) {
    // The clicked widget sits inside the slot, so the slot number comes from the parent's name.
    const int32_t slot = legacy::ParentIndex(go);
    auto& team = GameData::Instance().TeamIdList;
    if (slot < 0 || slot >= static_cast<int32_t>(team.size())) return;
    const int32_t id = team[static_cast<size_t>(slot)];
    HeroInfoTipUI::Instance().TeamOpen(id, GameData::Instance().GetHeroData(id));
}

void TeamUI::updateTeamskill() {
    // The dashes stay unless there is a leader, the leader has a table row and its team skill is
    // found. A leader id of 0 means there is none.
    std::string text = "--";
    if (const int32_t leader = GameData::Instance().TeamLeaderID; leader != 0)
        if (auto cfg = DataManager::Instance().GetHeroData(leader))
            if (auto skill = DataManager::Instance().GetSkillConfig(cfg->Team_skill()))
                text = skill->Name() + ":" + skill->Describe();
    legacy::SetLabel(transform.get(), "info/teamskill/desc", text);
}

void TeamUI::InitHeroItem(GameObject* go, int32_t heroId) {
    if (!go) return;
    HeroData* hd = GameData::Instance().GetHeroData(heroId);
    legacy::SetLabel(go->transform(), "name", hd ? hd->GetName() : std::string());
}

void TeamUI::UpdateHeroShow(int32_t heroId) {
    // Without an open panel there is nothing to redraw.
    if (!rootObject) return;
    HeroData* hd = GameData::Instance().GetHeroData(heroId);
    const std::string name = hd ? hd->GetName() : std::string();
    if (GameObject* row = HeroRow(heroId)) {
        // The figure is loaded separately from the row, so it may not be there yet; in that case
        // null is passed on.
        if (hd)
            hd->InitHeroShow(uifind::Child(row, "model/hero") ? uifind::Child(row, "model/hero")->transform()
                                                              : nullptr);
        legacy::SetLabel(row->transform(), "name", name);
    }
    const auto& team = GameData::Instance().TeamIdList;
    for (size_t i = 0; i < team.size(); ++i) {
        if (team[i] != heroId) continue;
        GameObject* slot = uifind::Child(transform.get(), "info/teamGrid/" + std::to_string(i));
        // The name is written only if the slot holds a figure. The loop stops at the first slot
        // with this hero in either case.
        if (slot && uifind::Child(slot, "hero/model/hero"))
            legacy::SetLabel(slot->transform(), "hero/name", name);
        break;
    }
}

void TeamUI::UpdateHeroEquip(int32_t) {}

void TeamUI::UpdateEquipCard() {
    eng::Transform* t = transform.get();
    if (!host || !t) return;
    auto& gd = GameData::Instance();
    for (int32_t i = 0; i < kCardSlots; ++i) {
        GameObject* slot = uifind::Child(t, "info/card/" + std::to_string(i));
        GameObject* card = slot ? uifind::Child(slot, "card") : nullptr;
        // A reference, not a copy: setting uid to 0 below clears the slot in GameData itself.
        int32_t& uid = gd.TeamEquipCardUIDs[static_cast<size_t>(i)];
        if (uid <= 0) {
            uifind::SetActive(card, false);
            continue;
        }
        ItemData* item = gd.GetItemData(uid);
        if (!item) {
            uid = 0;  // the card was sold or taken apart: the slot is empty now
            uifind::SetActive(card, false);
            continue;
        }
        // This test comes after the stale id has been cleared, so the saved data is corrected even
        // where the layout has no such slot.
        if (!slot) continue;
        // The card is copied from the template on first use. Later calls find it by the name
        // "card" and only refresh it.
        if (!card) {
            GameObject* tmpl = uifind::Child(t, "info/carditem");
            if (!tmpl) continue;
            card = GameObject::Instantiate(*tmpl, slot);
            card->transform()->localScale = eng::Vector3::one();
            card->transform()->localPosition = eng::Vector3(0, 3, 0);
            card->SetName("card");
        }
        card->SetActive(true);
        if (auto* s = uifind::Get<eng::ui::UISprite>(card, "Sprite")) {
            if (item->Config) s->SetSpriteName(item->Config->Icon());
            // The size is set after the sprite name, so each icon ends up 65 by 65.
            s->SetDimensions(65, 65);
        }
        legacy::SetLabel(card->transform(), "up", "Lv." + std::to_string(item->Level));
    }
}

void TeamUI::EquipCardClick(GameObject* go) {
    const int32_t index = legacy::NameIndex(go);
    const auto& uids = GameData::Instance().TeamEquipCardUIDs;
    // Only an empty slot opens the picker; a filled one just clicks. The range is tested first, so
    // uids is never read with a bad index.
    if (index >= 0 && index < kCardSlots && uids[static_cast<size_t>(index)] <= 0)
        SelectCardUI::Instance().Open(nullptr, index);
    legacy::ClickSound();
}

// Swaps two slots of the saved team. An empty slot swaps like any other: moving slot 0 to 1 in 5,
// 0, 3 gives 0, 5, 3. If either index is out of range, nothing changes.
void TeamUI::Changpos(int32_t start, int32_t end) {
    auto& team = GameData::Instance().TeamIdList;
    const int32_t n = static_cast<int32_t>(team.size());
    if (start < 0 || end < 0 || start >= n || end >= n) return;
    std::swap(team[static_cast<size_t>(start)], team[static_cast<size_t>(end)]);
}

void TeamUI::Close() {
    CloseUI();
    // The main screen is rebuilt only if the team was changed. The flag is then cleared, so the
    // next close without a change skips that work.
    if (!bChangeMain) return;
    MainUI::Instance().UpdateTeamHeroShow();
    bChangeMain = false;
    MainUI::Instance().UpdateRedPoint();
}

void TeamUI::showTeamGuild() {
    if (rootObject) legacy::SetActive(transform.get(), "info/guild", true);
}

// A hidden panel is switched on again with its widgets intact; only if there is none is a new one
// created.
void TeamUI::Show() {
    if (GameObject* go = rootObject.get())
        go->SetActive(true);
    else
        Open(0);
}

void TeamUI::Hide() {
    if (GameObject* go = rootObject.get()) go->SetActive(false);
}

// --- pickers ------------------------------------------------------------------------

void SelectHeroUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::SelectHeroUI);
    legacy::ClickSound();
}

void SelectHeroUI::SelectHero(GameObject* go) {
    // The chosen id is read from the clicked widget and passed to the team panel before this
    // picker closes.
    TeamUI::Instance().TeamSelectHeroBack(legacy::NameIndex(go));
    CloseUI();
    legacy::ClickSound();
}

void SelectCardUI::Open(HeroData* hero, int32_t index) {
    heroData = hero;
    equipIndex = index;
}

void SelectCardUI::itemClick(GameObject*) {
    legacy::ClickSound();
}

void SelectCardUI::close(GameObject*) {
    legacy::PlayScale(transform.get(), "info");
    legacy::OneShot(0.2f, eng::Action([this] { CloseUI(); }));
}

// --- dragging a team hero -----------------------------------------------------------

void TeamHeroDrageDropItem::SetDepth(int delta) {
    // The change is relative: the drag start adds 10 and the release takes 10 away. The two calls
    // must stay paired, or the panel's depth drifts with each drag.
    if (auto* p = gameObject()->GetComponent<eng::ui::UIPanel>()) p->depth += delta;
}

void TeamHeroDrageDropItem::OnDragDropStart() {
    UIDragDropItem::OnDragDropStart();
    SetDepth(10);
    lastsurface = nullptr;
}

void TeamHeroDrageDropItem::OnDrag(eng::Vector2 delta) {
    UIDragDropItem::OnDrag(delta);
    // The item's own collider is off while dragged: the hit is what lies under it.
    if (isDragging()) DragOver(eng::ui::UICamera::HitTest(eng::ui::UICamera::lastPointerScreen()));
}

void TeamHeroDrageDropItem::DragOver(GameObject* surface) {
    TeamHeroDrageDropItem* other = surface ? surface->GetComponent<TeamHeroDrageDropItem>() : nullptr;
    // The dragged item doesn't count as a target for itself, so its own "effect" is not lit.
    if (other == this) other = nullptr;
    TeamHeroDrageDropItem* last = lastsurface.get();
    // The old highlight goes off only when the target has changed. Moving onto empty ground gives
    // a null target, which clears it too.
    if (last && last != other) uifind::SetActive(uifind::Child(last->gameObject(), "effect"), false);
    if (other) uifind::SetActive(uifind::Child(other->gameObject(), "effect"), true);
    lastsurface = other;
}

void TeamHeroDrageDropItem::MoveUnder(GameObject* slot, float seconds) {
    if (!slot) return;
    eng::Transform* t = transform();
    // The world position is saved before the new parent is set and restored after it, so the item
    // doesn't jump on screen. Its local position is then the offset from the new slot, and the
    // tween runs that down to zero.
    const eng::Vector3 world = t->position();
    t->SetParent(slot->transform());
    t->SetPosition(world);
    auto* tw = gameObject()->GetOrAddComponent<eng::ui::TweenPosition>();
    tw->from = t->localPosition;
    tw->to = eng::Vector3();
    tw->duration = seconds;
    tw->delay = 0;
    tw->ResetToBeginning();
    tw->PlayForward();
}

void TeamHeroDrageDropItem::Back() {
    eng::Transform* t = transform();
    auto* tw = gameObject()->GetOrAddComponent<eng::ui::TweenPosition>();
    tw->from = t->localPosition;
    tw->to = eng::Vector3();
    // The duration depends on how far the item is from its slot, through BackTime.
    tw->duration = BackTime(t->localPosition.Magnitude());
    tw->delay = 0;
    tw->ResetToBeginning();
    tw->PlayForward();
}

void TeamHeroDrageDropItem::OnDragDropRelease(GameObject* surface) {
    UIDragDropItem::OnDragDropRelease(surface);
    SetDepth(-10);
    if (auto* last = lastsurface.get()) uifind::SetActive(uifind::Child(last->gameObject(), "effect"), false);
    lastsurface = nullptr;

    GameObject* mySlot = gameObject()->parent();
    GameObject* slots = mySlot ? mySlot->parent() : nullptr;
    // The slot number is read before any MoveUnder, which would change the parent and with it the
    // answer.
    const int32_t a = legacy::NameIndex(mySlot);
    TeamHeroDrageDropItem* other = surface ? surface->GetComponent<TeamHeroDrageDropItem>() : nullptr;
    // Dropped on another hero: both figures trade slots, then the saved ids do. From slot 0 onto
    // slot 2, this item moves under "2", the other under "0", and Changpos(0, 2) follows.
    if (other && other != this && slots) {
        GameObject* otherSlot = other->gameObject()->parent();
        const int32_t b = legacy::NameIndex(otherSlot);
        MoveUnder(uifind::Child(slots, std::to_string(b)), kSwapTime);
        other->MoveUnder(uifind::Child(slots, std::to_string(a)), kSwapTime);
        TeamUI::Instance().Changpos(a, b);
        return;
    }
    // Dropped on a slot and not on a hero: the surface carries the slot number in its own name,
    // and only this item moves.
    if (surface && surface->GetComponent<TeamHeroDragContener>() && slots) {
        const int32_t b = legacy::NameIndex(surface);
        MoveUnder(uifind::Child(slots, std::to_string(b)), kMoveTime);
        TeamUI::Instance().Changpos(a, b);
        return;
    }
    // A drop anywhere else changes no data; the item slides back to the slot it came from.
    Back();
}

void RegisterTeamDragComponentTypes() {
    static std::once_flag once;
    // The registration runs once, even if this function is called again or from several threads.
    std::call_once(once, [] {
        eng::ui::RegisterComponentType("TeamHeroDrageDropItem", [](eng::ui::LayoutReader&) {
            return std::make_shared<TeamHeroDrageDropItem>();
        });
        eng::ui::RegisterComponentType("TeamHeroDragContener", [](eng::ui::LayoutReader&) {
            return std::make_shared<TeamHeroDragContener>();
        });
    });
}
