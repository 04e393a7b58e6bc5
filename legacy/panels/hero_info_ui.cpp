/*
 * Shows one hero beside a list of the owned heroes, takes attribute points by tap or by hold, and
 * lays out the roster whose cells open this panel. Object names carry the data: list rows and
 * roster cells are named by hero id, tabs and grid rows by index, and the click handlers parse
 * those names back into numbers. Opening stores heroID before the panel is created, so binding can
 * mark the matching row. A tap adds a point directly, while a hold is only recorded by the press
 * handler and turned into repeated points by FrameStep; both paths end in AddPoint. Points stay in
 * pointaddtemp until they are cancelled, which also happens when the player leaves the first tab.
 */
#include "legacy/panels/hero_info_ui.h"

#include "config/data_manager.h"
#include "config/tables.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "engine/animation.h"
#include "engine/time.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "legacy/panels/card_book_ui.h"
#include "legacy/panels/equip_panels_ui.h"
#include "legacy/panels/hero_growth_ui.h"
#include "legacy/panels/hero_info_tip_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/skill_up_ui.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

namespace {
// The position in this array is the tab number. It has to match the button names under
// info/right/topGrid, because tabChange uses one index for both the button and its content.
const char* const kTabContent[HeroInfoUI::kTabs] = {"info/right/att", "info/right/skill", "info/right/equip",
                                                    "info/right/train", "info/right/talent"};
float Now() {
    return static_cast<float>(eng::Time::time());
}
}  // namespace

// An id of 0 means no particular hero: BuildLeftList then takes the first hero of the sorted list.
// The id is stored before the panel is requested because binding reads it.
void HeroInfoUI::Open(int32_t id) {
    heroID = id;
    PanelManager::Instance().CreatePanel(EUILogicType::HeroInfoUI);
}

// Looks up the panel's objects by path and wires their clicks. The order matters near the end: the
// selection marker must be found and the cards sorted before BuildLeftList runs, since that method
// parents the marker to the current hero's row. Binding resets the tab number and the held row,
// but heroID keeps the value given to Open.
void HeroInfoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::yingxiong);
    for (int32_t i = 0; i < kTabs; ++i) {
        tabinfoGameObj[static_cast<size_t>(i)] = uifind::Child(t, kTabContent[i]);
        GameObject* tab = uifind::Child(t, "info/right/topGrid/" + std::to_string(i));
        tabTrans[static_cast<size_t>(i)] = tab ? tab->transform() : nullptr;
        // Tab buttons are named "0" to "4", which is what lets tabClick learn the tab from the
        // clicked object alone.
        h->AddClick(tab, UIHostBase::VoidDelegate::Bind(this, &HeroInfoUI::tabClick));
    }
    // Shorthand for one click binding: the path is resolved under the panel's root and the handler
    // is a member of this class.
    auto click = [&](const std::string& path, void (HeroInfoUI::*fn)(GameObject*)) {
        h->AddClick(uifind::Child(t, path), UIHostBase::VoidDelegate::Bind(this, fn));
    };
    for (int32_t i = 0; i < 3; ++i) {
        GameObject* b = uifind::Child(t, "info/right/att/Grid/" + std::to_string(i) + "/Button");
        h->AddClick(b, UIHostBase::VoidDelegate::Bind(this, &HeroInfoUI::PointAddClick));
        // The same button gets a click and a press handler. The click adds one point, and the
        // press starts or ends the repeat that FrameStep carries out.
        h->AddPress(b, UIHostBase::BoolDelegate::Bind(this, &HeroInfoUI::PointAddPress));
    }
    click("info/right/att/confim/cancle", &HeroInfoUI::PointAddCancle);
    click("info/right/att/confim/ok", &HeroInfoUI::PointAddOK);
    for (int32_t i = 0; i < 6; ++i)
        click("info/hero/Grid/" + std::to_string(i), &HeroInfoUI::HeroEquipItemClick);
    for (int32_t i = 0; i < 4; ++i)
        click("info/right/skill/Grid/" + std::to_string(i), &HeroInfoUI::SkillClick);
    click("info/right/skill/Button", &HeroInfoUI::SkillLevelUpClick);
    click("info/right/att/Gridbtn/upstar", &HeroInfoUI::StarUpClick);
    click("info/right/att/Gridbtn/levelup", &HeroInfoUI::LevelUpClick);
    click("info/hero/click", &HeroInfoUI::HeroClickEffect);
    click("info/right/att/Gridbtn/reset", &HeroInfoUI::ChongZhiClick);
    for (int32_t i = 0; i < 5; ++i)
        click("info/right/train/Grid/" + std::to_string(i) + "/Button", &HeroInfoUI::xunlianClick);
    click("info/right/skill/yiwang", &HeroInfoUI::YiWangSkillClick);

    LeftSelectTrans = uifind::Child(t, "info/left/ScrollView/select")
                          ? uifind::Child(t, "info/left/ScrollView/select")->transform()
                          : nullptr;
    selectTrans = uifind::Child(t, "info/right/skill/select")
                      ? uifind::Child(t, "info/right/skill/select")->transform()
                      : nullptr;
    // References to objects of an earlier binding are dropped before the new panel is filled.
    EquipObjList.clear();
    GameData::Instance().SortCard();
    BuildLeftList();
    currentTab = 0;
    lastPressIndex = -1;
    // Hold-to-repeat depends on this hook: PointAddPress only notes the row and the time, and
    // FrameStep does the adding.
    h->UpdateAction = eng::Action([this] { FrameStep(); });
}

// Fills the picture, the three attribute numbers and the skill icons for heroID. It leaves the
// panel as it was if the root, the host or the hero's config is missing. A hero without a saved
// record is shown at level 1.
void HeroInfoUI::ShowHero() {
    eng::Transform* t = transform.get();
    UIHostBase* h = host.get();
    auto cfg = DataManager::Instance().GetHeroData(heroID);
    if (!t || !h || !cfg) return;
    const HeroData* hd = GameData::Instance().GetHeroData(heroID);
    const int32_t level = hd ? hd->Level : 1;
    h->SetUITexture(uifind::Child(t, "info/hero/model/Texture"), cfg->Icon());
    for (int32_t i = 0; i < 3; ++i)
        legacy::SetLabel(t, "info/right/att/Grid/" + std::to_string(i) + "/num",
                         std::to_string(legacy::HeroAttAt(*cfg, level, i)));
    const std::vector<int32_t> skills = legacy::HeroSkills(*cfg, hd);
    // Both grids draw from the same skill list, starting at its first entry. Slots past the end of
    // the list, or whose skill has no config, are hidden so that no earlier picture stays visible.
    // With five skills, the six-slot grid shows slots 0 to 4 and hides slot 5, while the four-slot
    // grid shows the first four.
    auto fill = [&](const std::string& grid, size_t slots) {
        for (size_t i = 0; i < slots; ++i) {
            auto skill = i < skills.size() ? DataManager::Instance().GetSkillConfig(skills[i]) : nullptr;
            GameObject* icon = uifind::Child(t, grid + "/" + std::to_string(i) + "/Texture");
            if (skill) h->SetUITexture(icon, skill->Icon());
            uifind::SetActive(icon, skill != nullptr);
        }
    };
    fill("info/hero/Grid", 6);
    fill("info/right/skill/Grid", 4);
}

// Makes one row per owned hero by copying the template into the grid. Rows are added without
// removing earlier ones, so the method expects an empty grid, as a new panel has. It does nothing
// if the template, the grid or the host is missing.
void HeroInfoUI::BuildLeftList() {
    eng::Transform* t = transform.get();
    GameObject* tmpl = uifind::Child(t, "info/left/item");
    GameObject* grid = uifind::Child(t, "info/left/ScrollView/Grid");
    UIHostBase* h = host.get();
    if (!tmpl || !grid || !h) return;
    auto& gd = GameData::Instance();
    gd.SortHero();
    // The rows are not switched on one by one in the loop, so the template is active while it is
    // copied and hidden again after the last row.
    tmpl->SetActive(true);
    bool first = true;
    for (const auto& hd : gd.HeroDataList) {
        GameObject* row = GameObject::Instantiate(*tmpl, grid);
        row->transform()->localScale = eng::Vector3::one();
        // LeftHeroClick reads the hero id back from this name, so it must stay a plain number.
        row->SetName(std::to_string(hd.ID));
        h->AddClick(row, UIHostBase::VoidDelegate::Bind(this, &HeroInfoUI::LeftHeroClick));
        auto cfg = DataManager::Instance().GetHeroData(hd.ID);
        if (auto* icon = uifind::Get<eng::ui::UISprite>(row, "icon"))
            icon->SetSpriteName(cfg ? cfg->Model() : std::string());
        // With no hero chosen, the first row decides. This has to come before the comparison
        // below, or the marker would not land on that row.
        if (first && heroID == 0) heroID = hd.ID;
        first = false;
        if (hd.ID == heroID)
            if (eng::Transform* m = LeftSelectTrans.get()) {
                m->SetParent(row->transform());
                // After the change of parent the local position is zeroed, which puts the marker
                // on the row's own origin rather than at its old offset.
                m->localPosition = eng::Vector3();
            }
        const bool inTeam = gd.BInTeam(hd.ID);
        if (auto* q = uifind::Get<eng::ui::UISprite>(row, "quality"))
            q->SetSpriteName(inTeam ? "settinggoods5" : "settinggoods4");
        legacy::SetActive(row->transform(), "Label", inTeam);
    }
    // The layout runs once, after the loop, so that it takes in all the new rows.
    if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    tmpl->SetActive(false);
}

// Hides the model before closing the panel, then has the main panel refresh its red points, as
// things done here may have changed them.
void HeroInfoUI::Close() {
    legacy::SetActive(transform.get(), "info/hero/model", false);
    CloseUI();
    MainUI::Instance().UpdateRedPoint();
}

// Moves the marker to the clicked row and takes the hero id from the row's name. A name that is
// not a number gives -1 and leaves heroID unchanged.
void HeroInfoUI::LeftHeroClick(GameObject* go) {
    if (!go) return;
    if (eng::Transform* m = LeftSelectTrans.get()) {
        m->SetParent(go->transform());
        m->localPosition = eng::Vector3();
    }
    const int32_t id = legacy::NameIndex(go);
    legacy::ClickSound();
    if (id >= 0) heroID = id;
}

void HeroInfoUI::tabClick(GameObject* go) {
    tabChange(legacy::NameIndex(go));
}

// Colours the tab labels, moves the marker to the chosen button and shows only that tab's content.
// Numbers outside 0 to 4 are ignored, including the -1 that tabClick passes for an unreadable
// name. Missing buttons or contents are skipped.
void HeroInfoUI::tabChange(int32_t tab) {
    if (tab < 0 || tab >= kTabs) return;
    eng::Transform* t = transform.get();
    for (int32_t i = 0; i < kTabs; ++i) {
        eng::Transform* button = tabTrans[static_cast<size_t>(i)].get();
        if (auto* l = button ? uifind::Get<eng::ui::UILabel>(button, "Label") : nullptr)
            l->color = i == tab ? eng::Color(1, 1, 1, 1) : eng::Color(0.5f, 0.5f, 0.5f, 1);
        if (i == tab && button)
            if (auto* marker = uifind::Child(t, "info/right/topselect"))
                marker->transform()->SetPosition(button->position());
        uifind::SetActive(tabinfoGameObj[static_cast<size_t>(i)].get(), i == tab);
    }
    // Unconfirmed points are dropped when the player leaves the first tab. The test needs the old
    // tab number, so currentTab may be updated only after it.
    if (tab != 0 && currentTab == 0 && (pointaddtemp[0] > 0 || pointaddtemp[1] > 0 || pointaddtemp[2] > 0))
        PointAddCancle(nullptr);
    currentTab = tab;
}

// Moves one point from the free pool to the given row and brings up the confirm buttons. It checks
// the row but not the pool: callers must make sure that leftpointnum is above zero. A row of -1,
// from an unreadable parent name, changes nothing.
void HeroInfoUI::AddPoint(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(pointaddtemp.size())) return;
    pointaddtemp[static_cast<size_t>(row)] += 1;
    leftpointnum -= 1;
    if (auto* l = leftPointLabel.get()) l->SetText(std::to_string(leftpointnum));
    legacy::SetActive(transform.get(), "info/right/att/confim", true);
}

void HeroInfoUI::PointAddClick(GameObject* go) {
    if (leftpointnum <= 0) return;
    // The button itself carries no number; its parent, the grid row, is named by the attribute
    // index.
    AddPoint(legacy::ParentIndex(go));
}

void HeroInfoUI::PointAddPress(GameObject* go, bool pressed) {
    if (leftpointnum <= 0) return;
    if (pressed) {
        lastPressIndex = legacy::ParentIndex(go);
        // The start time is put half a second ahead to delay the first repeat. For a press at 10.0
        // s it is 10.5, and since FrameStep wants more than 0.15 s beyond that, repeats begin just
        // after 10.65 s.
        lastPressTime = Now() + kRepeatAfter;
    } else {
        lastPressIndex = -1;
    }
}

// Adds one point per interval while a row is held. It runs only on the first tab and stops when
// the free points are used up.
void HeroInfoUI::FrameStep() {
    if (currentTab != 0 || lastPressIndex < 0 || leftpointnum <= 0) return;
    if (Now() - lastPressTime <= kRepeatEvery) return;
    // The interval restarts from the current time, so a long frame yields one point and not
    // several to catch up.
    lastPressTime = Now();
    AddPoint(lastPressIndex);
    legacy::ClickSound();
}

void HeroInfoUI::PointAddCancle(GameObject*) {
    pointaddtemp.fill(0);
    legacy::SetActive(transform.get(), "info/right/att/confim", false);
}

// Moves the skill marker onto the clicked slot and centres it there. It changes the marker only,
// not currentSkillID.
void HeroInfoUI::SkillClick(GameObject* go) {
    eng::Transform* m = selectTrans.get();
    if (!go || !m) return;
    m->SetParent(go->transform());
    m->localPosition = eng::Vector3();
}

void HeroInfoUI::SkillLevelUpClick(GameObject*) {
    SkillUpUI::Instance().Open(heroID, currentSkillID);
}

void HeroInfoUI::LevelUpClick(GameObject*) {
    LevelUpUI::Instance().Open(heroID);
}

void HeroInfoUI::HeroClickEffect(GameObject*) {
    if (auto* a = animator.get()) {
        const int32_t i = BattleFuncion::GetRandom(0, 4);
        // The drawn number is checked against the array size before use, so shortening randomAni
        // makes some clicks do nothing instead of reading past its end.
        if (i >= 0 && i < static_cast<int32_t>(randomAni.size())) a->Play(randomAni[static_cast<size_t>(i)]);
    }
}

void HeroInfoUI::EquipBagItemClick(GameObject* go) {
    EquipInfoUI::Instance().Open(legacy::NameIndex(go), 1);
}

void HeroInfoUI::XiuLianStudyClick(GameObject*) {
    BookSelectUI::Instance().Open(heroID);
}

// Pops the change in fight value, green for a gain and red for a loss; equal values pop nothing.
// Only the gain needs a written sign, because a negative number brings its own: 100 to 130 gives
// "+30", and 130 to 100 gives "-30".
void HeroInfoUI::Showfight(int32_t last, int32_t current) {
    if (last == current) return;
    std::string text = Language::zhanli + "  " + (current > last ? "[00ff00]+" : "[ff0000]") +
                       std::to_string(current - last);
    PopWordUI::Instance().Pop(text);
}

// --- roster ------------------------------------------------------------------------

void HeroListUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::HeroListUI);
}

// Starts the two slide-in tweens, wires the close button and then fills the list. The main part
// rises from 500 units below its place and the bottom part from 200 below, 0.15 seconds later, so
// they arrive in sequence.
void HeroListUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    if (auto* tw = uifind::Get<eng::ui::TweenPosition>(t, "info")) {
        tw->from = eng::Vector3(0, -500, 0);
        tw->to = eng::Vector3();
        tw->ResetToBeginning();
        tw->PlayForward();
    }
    if (auto* tw = uifind::Get<eng::ui::TweenPosition>(t, "B/info")) {
        tw->from = eng::Vector3(0, -200, 0);
        tw->to = eng::Vector3();
        tw->delay = 0.15f;
        tw->ResetToBeginning();
        tw->PlayForward();
    }
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"), UIHostBase::VoidDelegate([this](GameObject*) {
                    if (GameObject* root = rootObject.get()) {
                        // An existing alpha tween is reused, so repeated taps restart the fade
                        // rather than stack components.
                        auto* a = root->GetOrAddComponent<eng::ui::TweenAlpha>();
                        a->from = 1;
                        a->to = 0;
                        a->ResetToBeginning();
                        a->PlayForward();
                    }
                    // The close waits 0.2 seconds to leave the fade time to be seen. The host is
                    // looked up at the tap, and without one no close is scheduled.
                    if (UIHostBase* hh = host.get())
                        hh->BehaviourInvoke(eng::Action([this] { CloseUI(); }), 0.2f);
                }));
    InitHeroList();
}

// Repaints a single cell as owned while the roster is up, and does nothing if it is not. The cell
// is found by the hero id that FillCell gave it as its name.
void HeroListUI::UnLockHero(int32_t heroId) {
    if (!rootObject) return;
    FillCell(uifind::Child(transform.get(), "info/ScrollView/Grid/" + std::to_string(heroId)), true, heroId);
}

// Sets up one roster cell for a hero, owned or locked. It may run again on the same cell, as
// UnLockHero does, so the state it changes for owned heroes must be set outright. A missing cell,
// host or config leaves the cell untouched.
void HeroListUI::FillCell(GameObject* cell, bool owned, int32_t heroId) {
    UIHostBase* h = host.get();
    if (!cell || !h) return;
    auto cfg = DataManager::Instance().GetHeroData(heroId);
    if (!cfg) return;
    cell->transform()->localScale = eng::Vector3::one();
    cell->SetName(std::to_string(heroId));
    h->AddClick(cell, UIHostBase::VoidDelegate::Bind(this, &HeroListUI::itemClick));
    h->SetUITexture(uifind::Child(cell, "model/Texture"), cfg->Icon());
    legacy::SetActive(cell->transform(), "level", false);
    legacy::SetLabel(cell->transform(), "name", cfg->Name());
    legacy::SetActive(cell->transform(), "lock", !owned);
    auto* tex = uifind::Get<eng::ui::UIWidget>(cell, "model/Texture");
    if (owned) {
        if (auto* m = uifind::Child(cell, "model")) m->transform()->localPosition = eng::Vector3(-8, -108, 0);
        // White restores the picture's own colours, which matters when the cell was painted black
        // as locked before.
        if (tex) tex->color = eng::Color(1, 1, 1, 1);
    } else {
        if (auto* s = cell->GetComponent<eng::ui::UISprite>())
            s->color = eng::Color(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);
        // A black tint keeps the picture's outline but hides its colours, so a locked hero appears
        // as a silhouette.
        if (tex) tex->color = eng::Color(0, 0, 0, 1);
    }
}

void HeroListUI::itemClick(GameObject* go) {
    HeroInfoUI::Instance().Open(legacy::NameIndex(go));
}
