/*
 * Runs the mode-select panel, the arena and the arena map choice, and opens the boss list. Each
 * Open asks PanelManager for the panel, while BindPanel wires the buttons and sets the starting
 * state. ShiLianData is what the arena and the map choice share: the map panel keeps a pending
 * index, writes it there on OK and then has the arena redraw its label. Battles start through
 * legacy::StartBattleAfterFade, which receives the closing of the panels as a callback.
 */
#include "legacy/panels/mode_panels.h"

#include <string>

#include "core/battle_funcion.h"
#include "engine/time.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/info_tip_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_records.h"
#include "legacy/panels/trial_panels.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

namespace {
// Pictures are named by number, so index 3 shows "boss3"; a path without a sprite is skipped.
void SetPicture(eng::Transform* t, const char* path, int32_t index) {
    if (auto* s = uifind::Get<eng::ui::UISprite>(t, path)) s->SetSpriteName("boss" + std::to_string(index));
}
}  // namespace

// --- mode select --------------------------------------------------------------------

void ActivityUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ActivityUI);
}

// A draw equal to the shown picture moves on by one and wraps from 4 to 1: shown 2 with draw 2
// gives 3, shown 4 with draw 4 gives 1. Other draws pass through unchanged.
int32_t ActivityUI::NextPicture(int32_t shown, int32_t draw) {
    if (draw != shown) return draw;
    return draw == 4 ? 1 : draw + 1;
}

void ActivityUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/play/Button"),
                UIHostBase::VoidDelegate::Bind(this, &ActivityUI::PlayClick));
    legacy::SetLabel(t, "info/item1/num",
                     Language::GetLanguage(Language::zuigaojilu) + ":" +
                         std::to_string(GameData::Instance().shilianchangNum));
    // The marker has to be stored before the Select call below, which moves it through
    // selectTrans. Without a marker in the bundle, Select still records the index.
    GameObject* marker = uifind::Child(t, "info/select");
    selectTrans = marker ? marker->transform() : nullptr;
    Select(uifind::Child(t, "info/item1"), 1);
    for (int32_t i = 1; i <= 4; ++i) {
        GameObject* item = uifind::Child(t, "info/item" + std::to_string(i));
        // The index is captured by value, so each item keeps its own number after the loop has
        // moved on.
        h->AddClick(item, UIHostBase::VoidDelegate([this, i](GameObject* go) { Select(go, i); }));
    }
    // The first picture goes on s1 alone; s2 gets one at the first rotation, when showtime has run
    // out.
    kongjianindex = BattleFuncion::GetRandom(1, 4);
    SetPicture(t, "info/item2/s1", kongjianindex);
    showtime = kPictureTime;
    h->UpdateAction = eng::Action([this] { RotatePicture(); });
    h->AddClick(uifind::Child(t, "info/item1/tip"),
                UIHostBase::VoidDelegate([](GameObject*) { InfoTipUI::Instance().Open(1); }));
    h->AddClick(uifind::Child(t, "info/item2/tip"),
                UIHostBase::VoidDelegate([](GameObject*) { InfoTipUI::Instance().Open(2); }));
}

// Moves the one marker under the chosen item. The local position is cleared after the new parent
// is set, so the marker lands on that item's origin. The index is stored even when the item or the
// marker is missing.
void ActivityUI::Select(GameObject* item, int32_t index) {
    eng::Transform* m = selectTrans.get();
    if (item && m) {
        m->SetParent(item->transform());
        m->localPosition = eng::Vector3();
    }
    selectIndex = index;
}

// Counts down and then swaps pictures using two sprites: s1 takes the old picture and fades out
// while s2 takes the new one. With picture 2 showing and a draw of 2, s1 gets boss2, s2 gets boss3
// and kongjianindex becomes 3.
void ActivityUI::RotatePicture() {
    showtime -= static_cast<float>(eng::Time::deltaTime());
    if (showtime >= 0) return;
    eng::Transform* t = transform.get();
    // Must run before kongjianindex changes: the fade sets s1 back to full alpha, and it has to
    // reappear with the picture s2 has been showing, or the image would jump.
    SetPicture(t, "info/item2/s1", kongjianindex);
    const int32_t b = NextPicture(kongjianindex, BattleFuncion::GetRandom(1, 4));
    kongjianindex = b;
    SetPicture(t, "info/item2/s2", b);
    if (GameObject* s1 = uifind::Child(t, "info/item2/s1")) {
        auto* a = s1->GetOrAddComponent<eng::ui::TweenAlpha>();
        a->from = 1;
        a->to = 0;
        a->ResetToBeginning();
        a->PlayForward();
    }
    // The countdown restarts from the full time, so any overshoot below zero is dropped rather
    // than carried over.
    showtime = kPictureTime;
}

// Needs at least four heroes: a count of 3 is refused with a message, 4 starts the battle.
void ActivityUI::GotoJingjichang() {
    if (GameData::Instance().GetTeamHeroNum() <= 3) {
        legacy::PopRefusal(Language::GetLanguage(Language::duiwurenshubuzu6ren));
        return;
    }
    legacy::StartBattleAfterFade(kArenaMapId, false, false, [this] { CloseUI(); });
}

void ActivityUI::OpenBossList() {
    BossListUI::Instance().Open();
}

// Reactivates a panel that was merely hidden, keeping its selection and picture. With no root
// object left it opens a new one, and BindPanel then starts again from item 1.
void ActivityUI::Show() {
    if (GameObject* go = rootObject.get())
        go->SetActive(true);
    else
        Open();
}

void ActivityUI::Hide() {
    if (GameObject* go = rootObject.get()) go->SetActive(false);
}

void BossListUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::BossListUI);
}

// --- arena ----------------------------------------------------------------------------

void JingJiChangUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::JingJiChangUI);
}

// The back entry of the top menu is bound to Close, which hides both team grids before closing;
// the battle start calls CloseUI directly and skips that step.
void JingJiChangUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::jingjichang);
    h->AddClick(uifind::Child(t, "info/changeenemy"),
                UIHostBase::VoidDelegate::Bind(this, &JingJiChangUI::ChangeShilianHero));
    h->AddClick(uifind::Child(t, "info/Button"),
                UIHostBase::VoidDelegate::Bind(this, &JingJiChangUI::GotoBattle));
    h->AddClick(uifind::Child(t, "info/changemap"),
                UIHostBase::VoidDelegate::Bind(this, &JingJiChangUI::ChangeMapOpen));
    UpdateMaptip();
    legacy::SetLabel(t, "info/layer",
                     Language::cengshu + ":" + std::to_string(ShiLianData::Instance().Layer));
}

// Also called by the map panel on OK, so it returns early when the arena has no root object. The
// stored index counts from 0 and the label from 1: index 2 is shown as 3.
void JingJiChangUI::UpdateMaptip() {
    if (!rootObject) return;
    legacy::SetLabel(transform.get(), "info/changemap/mapstr",
                     Language::changemap + std::to_string(ShiLianData::Instance().mapIndex + 1));
}

void JingJiChangUI::ChangeMapOpen(GameObject*) {
    ChangeMapUI::Instance().Open();
}

void JingJiChangUI::ChangeShilianHero(GameObject*) {
    MessageBoxUI::Instance().OpenMassageConfim(Language::huafei200genghuan,
                                               ActionBoolBack::Bind(this, &JingJiChangUI::ChangeAnswer));
}

// Receives the answer to the confirm box. Gold is checked before it is spent, and exactly 200 is
// enough; 199 brings the refusal and leaves ShiLianData as it was. On success the gold is taken
// first, then ShiLianData is set up again.
void JingJiChangUI::ChangeAnswer(bool yes) {
    if (!yes) return;
    auto& gd = GameData::Instance();
    if (gd.GetGold() >= kChangeCost) {
        gd.UseGold(kChangeCost);
        ShiLianData::Instance().Init();
        return;
    }
    legacy::PopRefusal(Language::GetLanguage(Language::jinbibuzu));
}

// The slot comes from the clicked object's parent and is checked against the team list before
// indexing, so a click that matches no slot does nothing.
void JingJiChangUI::teamHeroClick(GameObject* go) {
    const int32_t slot = legacy::ParentIndex(go);
    const auto& team = GameData::Instance().TeamIdList;
    if (slot < 0 || slot >= static_cast<int32_t>(team.size())) return;
    const int32_t id = team[static_cast<size_t>(slot)];
    HeroInfoTipUI::Instance().Open(id, GameData::Instance().GetHeroData(id));
}

// Here the index goes unchecked to ShiLianData::Hero, and a null result ends the click.
void JingJiChangUI::ShiLianHeroClick(GameObject* go) {
    HeroData* hd = ShiLianData::Instance().Hero(legacy::ParentIndex(go));
    if (hd) HeroInfoTipUI::Instance().Open(hd->ID, hd);
}

void JingJiChangUI::GotoBattle(GameObject*) {
    legacy::StartBattleAfterFade(kMapId, true, true, [this] {
        CloseUI();
        PanelManager::Instance().ClosePanel(EUILogicType::TopMenuUI);
        PanelManager::Instance().ClosePanel(EUILogicType::StageUI);
    });
}

void JingJiChangUI::Close() {
    legacy::SetActive(transform.get(), "info/teamGrid", false);
    legacy::SetActive(transform.get(), "info/teamGrid2", false);
    CloseUI();
}

// --- arena map --------------------------------------------------------------------------

void ChangeMapUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ChangeMapUI);
}

// Starts from the stored map each time it binds, so a choice left unconfirmed earlier is
// forgotten.
void ChangeMapUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/closeButton"),
                UIHostBase::VoidDelegate::Bind(this, &ChangeMapUI::Close));
    InitShow(ShiLianData::Instance().mapIndex);
    for (int32_t i = 0; i < kMaps; ++i)
        h->AddClick(uifind::Child(t, "info/Grid/" + std::to_string(i)),
                    UIHostBase::VoidDelegate::Bind(this, &ChangeMapUI::Click));
    h->AddClick(uifind::Child(t, "info/Button"), UIHostBase::VoidDelegate::Bind(this, &ChangeMapUI::OK));
}

// Makes index the pending choice and lights its select mark alone. An index outside 0 to 2 would
// light none.
void ChangeMapUI::InitShow(int32_t index) {
    lastindex = index;
    for (int32_t i = 0; i < kMaps; ++i)
        legacy::SetActive(transform.get(), "info/Grid/" + std::to_string(i) + "/select", i == index);
}

// The grid children are named "0" to "2", and the clicked object's name gives the map; other
// values are ignored.
void ChangeMapUI::Click(GameObject* go) {
    const int32_t i = legacy::NameIndex(go);
    if (i >= 0 && i < kMaps) InitShow(i);
}

// Commits the pending choice. With map 0 stored and 2 clicked, mapIndex becomes 2 and the arena
// label is redrawn; an unchanged choice skips both. The write must come before UpdateMaptip, which
// reads mapIndex.
void ChangeMapUI::OK(GameObject*) {
    auto& s = ShiLianData::Instance();
    if (s.mapIndex != lastindex) {
        s.mapIndex = lastindex;
        JingJiChangUI::Instance().UpdateMaptip();
    }
    CloseUI();
}

// Leaves without touching ShiLianData, so the pending choice is not applied.
void ChangeMapUI::Close(GameObject*) {
    CloseUI();
}
