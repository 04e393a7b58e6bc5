// The older battle screen's pause, result, boss, tutorial, revive and boost panels.
#include "legacy/panels/battle_panels_ui.h"

#include <string>

#include "core/audio_tools.h"
#include "core/game_camera.h"
#include "core/global_function.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "legacy/panels/battle_skill_manager.h"
#include "legacy/panels/force_guid_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/panel_handles.h"
#include "ui/change_day_effect_ui.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

using eng::GameObject;

// --- pause with the picked skills ---------------------------------------------------

void BattlePauseUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::BattlePauseUI);
}

void BattlePauseUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/jixu"),
                UIHostBase::VoidDelegate::Bind(this, &BattlePauseUI::Continue));
    // Game time stands still from here until Continue sets the scale back to 1, so the fade below
    // must not depend on scaled time.
    eng::Time::setTimeScale(0);
    legacy::FadeOnRealTime(*this);
    h->AddClick(uifind::Child(t, "info/jieshu"), UIHostBase::VoidDelegate([](GameObject*) {}));
    // The row template of this panel (another panel's "info/item" is not ours).
    GameObject* tmpl = uifind::Child(t, "info/item");
    GameObject* grid = uifind::Child(t, "info/ScrollView/Grid");
    if (tmpl && grid) {
        // The template is on only while rows are copied from it; it is hidden again below, also
        // when the grid is missing.
        tmpl->SetActive(true);
        const auto& list = BattleSkillManager::Instance().BattleSkillList;
        for (size_t i = 0; i < list.size(); ++i) {
            GameObject* row = GameObject::Instantiate(*tmpl, grid);
            row->transform()->localScale = eng::Vector3::one();
            const auto& cfg = list[i].battleSkillConfig;
            legacy::SetLabel(row->transform(), "name", cfg ? cfg->Name() : std::string());
            legacy::SetLabel(row->transform(), "lv", "Lv " + std::to_string(list[i].Level));
            // The row's name carries its list index, which RowClick reads back: the third row is
            // named "2". Changing the names breaks the lookup.
            row->SetName(std::to_string(i));
            h->AddClick(row, UIHostBase::VoidDelegate::Bind(this, &BattlePauseUI::RowClick));
        }
        // Laid out once, after the last row is in place.
        if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    }
    uifind::SetActive(tmpl, false);
    legacy::SetLabel(t, "info/desc", "");
}

void BattlePauseUI::RowClick(GameObject* go) {
    const int32_t index = legacy::NameIndex(go);
    const auto& list = BattleSkillManager::Instance().BattleSkillList;
    // The list is read afresh on each click, so an index that no longer fits is ignored. The
    // negative test must come first, before the cast to an unsigned type.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    const BattleSkillItem& item = list[static_cast<size_t>(index)];
    legacy::SetLabel(transform.get(), "info/desc",
                     UITools::GetBattleSkillDesc(item.battleSkillConfig.get(), item.Level));
}

void BattlePauseUI::Continue(GameObject*) {
    eng::Time::setTimeScale(1);
    CloseUI();
}

// --- run result ----------------------------------------------------------------------

void BattleResultUI::Open(bool win) {
    // Stored before the panel is requested, because BindPanel picks the win or lose view and its
    // sound from it.
    bwin = win;
    PanelManager::Instance().CreatePanel(EUILogicType::BattleResultUI);
}

void BattleResultUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    AudioTools::StopMusic();
    if (bwin) {
        legacy::SetActive(t, "win", true);
        legacy::SetActive(t, "lose", false);
        AudioTools::PlaySound("battle_success_soundpkg", 1, false);
    } else {
        AudioTools::PlaySound("battle_defeat_soundpkg", 1, false);
        legacy::SetActive(t, "win", false);
        legacy::SetActive(t, "lose", true);
    }
    h->AddClick(uifind::Child(t, "touch"), UIHostBase::VoidDelegate::Bind(this, &BattleResultUI::TouchClick));
}

// Starts the transition first and switches screens 0.4 seconds later, from a one-shot timer,
// rather than at the moment of the touch.
void BattleResultUI::TouchClick(GameObject*) {
    ChangeDayEffectUI::Instance().Open(1.1f);
    // Remembers which panel was touched. If it has been closed or replaced when the timer fires,
    // CloseUI is skipped so that a newer panel is not closed, but the battle is still left and the
    // title opened.
    eng::Ref<GameObject> bound = rootObject;
    legacy::OneShot(0.4f, eng::Action([this, bound] {
                        if (bound.get() && bound == rootObject) CloseUI();
                        auto& s = LegacyServices::Instance();
                        s.LeaveBattle();
                        s.OpenTitle();
                        // Stage select opens after the title, and only for maps numbered below the
                        // limit; other maps end at the title.
                        if (s.MapId() < kStageSelectBelowMap) s.OpenStageSelect();
                    }));
}

// --- boss panels ------------------------------------------------------------------------

void BossBoxOpenUI::Open() {
    bopen = false;
    PanelManager::Instance().CreatePanel(EUILogicType::BossBoxOpenUI);
}

void BossShowUI::Open(int32_t boss) {
    bossid = boss;
    PanelManager::Instance().CreatePanel(EUILogicType::BossShowUI);
}

// --- battle tutorial overlay --------------------------------------------------------------

void ForceGuidUI::Open(int32_t step) {
    // Must be set before the panel is requested, since BindPanel shows this step at once. A
    // negative step has no target to follow, and its clicks are ignored.
    teachIndex = step;
    PanelManager::Instance().CreatePanel(EUILogicType::ForceGuidUI);
}

void ForceGuidUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "Button"), UIHostBase::VoidDelegate::Bind(this, &ForceGuidUI::StepClick));
    // Follow runs as the panel's update action, so the button keeps up with a target that moves.
    h->UpdateAction = eng::Action::Bind(this, &ForceGuidUI::Follow);
    GameObject* button = uifind::Child(t, "Button");
    btnTrans = button ? button->transform() : nullptr;
    ShowStep();
}

namespace {
// Steps 1, 2 and 4 point at a widget of the battle screen. For the others null tells ShowStep to
// place a marker in the unit space instead.
const char* StepWidget(int32_t step) {
    switch (step) {
        case 1:
            return "BattleUI/bottomr/opption/opbtn";
        case 2:
            return "BattleUI/bottomr/opption/skill/normal";
        case 4:
            return "BattleUI/bottomr/opption/skill/0";
        default:
            return nullptr;
    }
}
}  // namespace

// Chooses what the button follows for the current step: a screen widget or a marker, not both.
// Follow does the actual placing.
void ForceGuidUI::ShowStep() {
    eng::Log::Error("teachIndex=" + std::to_string(teachIndex));
    followTrans = nullptr;
    // The previous step's marker is destroyed before a new one is made, so steps do not pile up
    // markers.
    if (eng::Transform* old = followTrans3d.get()) GameObject::Destroy(old->gameObject());
    followTrans3d = nullptr;
    if (teachIndex >= 0) {
        if (const char* path = StepWidget(teachIndex)) {
            // If the layer or the widget is not found, followTrans stays null, and with no marker
            // either Follow leaves the button where it is.
            if (eng::Transform* layer = PanelManager::Instance().GetParent()) followTrans = layer->Find(path);
        } else {
            GameObject* marker = GameObject::Create(kMarkerName, LegacyServices::Instance().UnitSpace());
            marker->transform()->localScale = eng::Vector3::one();
            marker->transform()->localPosition =
                teachIndex == 0 ? eng::Vector3(544, -480, 0) : eng::Vector3(608, -480, 0);
            followTrans3d = marker->transform();
        }
    }
    // The tip table has texts for the first steps only; later steps show none.
    const auto& tips = Language::teachTip;
    const bool known = teachIndex >= 0 && static_cast<size_t>(teachIndex) < tips.size();
    legacy::SetLabel(transform.get(), "Button/tip",
                     known ? Language::GetLanguage(tips[static_cast<size_t>(teachIndex)]) : std::string());
}

void ForceGuidUI::Follow() {
    eng::Transform* button = btnTrans.get();
    if (!button) return;
    // A widget's position can be copied directly; only the marker needs the conversion through the
    // camera below.
    if (eng::Transform* widget = followTrans.get()) {
        button->SetPosition(widget->position());
        return;
    }
    eng::Transform* marker = followTrans3d.get();
    if (!marker) return;
    GameCamera* game = GameCamera::Instance.get();
    eng::Camera* cam = game ? game->GetCamera() : eng::Camera::main();
    const int sw = eng::Screen::width(), sh = eng::Screen::height();
    // Without a camera or a real screen size the button keeps its last position; this also keeps
    // the divisions below from dividing by zero.
    if (!cam || sw <= 0 || sh <= 0) return;
    const eng::Vector3 screen = cam->WorldToScreenPoint(marker->position());
    const float x = screen.x / static_cast<float>(sw), y = screen.y / static_cast<float>(sh);
    const float W = GlobalScripts::ScreenWidth(), H = GlobalScripts::ScreenHeight();
    // Turns the screen point into a share of the screen, then into panel units with the origin in
    // the centre. A point at 0.75 of the width and 0.25 of the height, with W 1000 and H 600,
    // lands at (250, -150).
    button->localPosition = eng::Vector3(x * W - W / 2, y * H - H / 2, screen.z);
}

// Reports the finished step, then moves on. Steps run in pairs: opened at 0, the first click shows
// step 1 and the second closes the panel; 2 leads to 3 and 4 to 5 in the same way.
void ForceGuidUI::StepClick(GameObject*) {
    const int32_t step = teachIndex;
    if (step < 0) return;
    // Called before teachIndex moves on, so the service gets the step that was clicked.
    LegacyServices::Instance().GuideClickBack(step);
    ++teachIndex;
    if (step == 0 || step == 2 || step == 4)
        ShowStep();
    else
        CloseUI();
}

// --- revive offer ------------------------------------------------------------------------

void FuhuoUI::Open() {
    // Counted when the offer is opened, so offers that are shown but not taken are included.
    LegacyServices::Instance().Track("ads_scene_enter", "adsScene", kAdScene);
    PanelManager::Instance().CreatePanel(EUILogicType::FuhuoUI);
}

void FuhuoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/Button"), UIHostBase::VoidDelegate::Bind(this, &FuhuoUI::VideoClick));
    h->AddClick(uifind::Child(t, "info/Button1"), UIHostBase::VoidDelegate([](GameObject*) {}));
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"), UIHostBase::VoidDelegate([](GameObject*) {}));
    ctime = 6;
    countdown = uifind::Get<eng::ui::UILabel>(t, "info/count");
    h->UpdateAction = eng::Action([] {});
    pause = false;
    // Unlike the pause panel, this one sets game time to normal speed while it is shown.
    eng::Time::setTimeScale(1);
}

void FuhuoUI::VideoClick(GameObject*) {
    LegacyServices::Instance().ShowAd(kAdScene, [] {});
    pause = true;
}

// --- ad boost offer --------------------------------------------------------------------------

void GetAdBuffUI::Open(int32_t type) {
    // BindPanel reads the type to fill the panel, so it has to be in place before the request.
    OpenType = type;
    PanelManager::Instance().CreatePanel(EUILogicType::GetAdBuffUI);
}

void GetAdBuffUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    h->AddClick(uifind::Child(t, "info/btn/Button"), UIHostBase::VoidDelegate([](GameObject*) {}));
    // For any other type the icons and texts stay as the panel was built; the click handlers above
    // are already in place.
    if (OpenType < 1 || OpenType > 3) return;
    const char* icons[] = {"info/info/sudu", "info/info/jinbi", "info/info/attack"};
    // Types count from 1 and the icons from 0, so type 2 shows only the second icon.
    for (int32_t i = 0; i < 3; ++i) legacy::SetActive(t, icons[i], i == OpenType - 1);
    // Each type sets only the labels that differ: type 1 leaves titleLabel untouched, and types 2
    // and 3 leave the button label.
    if (OpenType == 1) {
        legacy::SetLabel(t, "info/info/Label", "x2");
        legacy::SetLabel(t, "info/btn/Button/Label", "+10分钟");
    } else if (OpenType == 2) {
        legacy::SetLabel(t, "titleLabel", "获得金币x2");
        legacy::SetLabel(t, "info/info/Label", "x2");
    } else {
        legacy::SetLabel(t, "titleLabel", "英雄攻击+50%");
        legacy::SetLabel(t, "info/info/Label", "+50%");
    }
}
