/*
 * Runs the home hub: the money labels, the walking team figures, the smith, the gift countdown and
 * the buttons that open other panels. BindPanel sets up only the money labels; figures appear when
 * UpdateTeamHeroShow or InitNpc is called and their models have loaded. HeroClick makes one figure
 * current, BgClick converts a floor click into Panel's local space and hands it to that figure,
 * and MainHeromono::Update walks it there frame by frame. Money labels follow the gold event from
 * BindPanel until Destroy.
 */
#include "legacy/panels/main_ui.h"

#include <cmath>
#include <string>

#include "config/data_manager.h"
#include "config/tables.h"
#include "core/audio_tools.h"
#include "core/global_variable.h"
#include "engine/animation.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "engine/ui/root.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "legacy/panels/equip_panels_ui.h"
#include "legacy/panels/hero_info_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/team_ui.h"
#include "legacy/panels/zhaomu_ui.h"
#include "save/game_data.h"
#include "ui/label_widgets.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;
using eng::Vector3;

// --- walking hero ----------------------------------------------------------------

void MainHeromono::Awake() {
    // Without a UnitRoot child the animator stays null, and PlayAnim then does nothing.
    if (auto* root = uifind::Child(gameObject(), "UnitRoot")) animator = root->GetComponent<eng::Animator>();
}

void MainHeromono::OnEnable() {
    // A figure disabled in mid-walk still has its move state, so the run animation is started
    // again to match.
    if (_playerState == move) PlayAnim("Run");
}

void MainHeromono::PlayAnim(const char* state) {
    if (auto* a = animator.get()) a->Play(state);
}

// The goal is in the parent's local space, and Update uses only x and y. A call during a walk
// simply replaces the goal.
void MainHeromono::SetMovePos(float x, float y, float z) {
    _goalPos = Vector3(x, y, z);
    _playerState = move;
    PlayAnim("Run");
}

void MainHeromono::Update() {
    eng::Transform* t = transform();
    // Lower figures are drawn in front.
    Vector3 world = t->position();
    // World depth follows local height: y 80 gives 0.008 and y -80 gives -0.008. It is set before
    // the state check so that standing figures are sorted too.
    world.z = t->localPosition.y * 0.0001f;
    t->SetPosition(world);
    if (_playerState != move) return;
    const float dx = _goalPos.x - t->localPosition.x;
    const float dy = _goalPos.y - t->localPosition.y;
    // Compares the squared distance, so the walk ends within about 2.2 units of the goal. This
    // also keeps len above zero for the divisions below.
    if (dx * dx + dy * dy < 5) {
        PlayAnim("idle");
        _playerState = idle;
        return;
    }
    const float len = std::sqrt(dx * dx + dy * dy);
    const float step = _charMS * static_cast<float>(eng::Time::deltaTime());
    t->localPosition.x += dx / len * step;
    t->localPosition.y += dy / len * step;
    // A negative x scale faces right and a positive one left. A purely vertical move keeps the
    // current facing.
    if (dx > 0)
        t->localScale = Vector3(-size, size, 1);
    else if (dx < 0)
        t->localScale = Vector3(size, size, 1);
}

// --- hub --------------------------------------------------------------------------

void MainUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::MainUI);
}

void MainUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    // Keeps a time scale set by an earlier screen from carrying over into the hub.
    eng::Time::setTimeScale(1);
    eng::Transform* t = transform.get();
    goldLabelCount = uifind::Get<UILabelCount>(t, "TR/Panel/Button1/Label");
    diamodLabelCount = uifind::Get<UILabelCount>(t, "TR/Panel/Button/Label");
    GameEventMgr::Instance().RegisterEvent(BattleConfig::GoldChange_event,
                                           HandlerEvent::Bind(this, &MainUI::UpdateMoney));
    if (auto* g = goldLabelCount.get()) g->SetLabel(GameData::Instance().GetGold(), true);
    if (auto* d = diamodLabelCount.get()) d->SetLabel(GameData::Instance().GetDiamond(), true);
}

void MainUI::UpdateMoney(const EventArg&) {
    // The event can arrive while no panel is built, and then there are no labels to update.
    if (!rootObject) return;
    if (auto* g = goldLabelCount.get()) g->SetLabel(GameData::Instance().GetGold(), false);
    if (auto* d = diamodLabelCount.get()) d->SetLabel(GameData::Instance().GetDiamond(), false);
}

void MainUI::Destroy() {
    // Names the same event, object and method as the registration in BindPanel; the two must be
    // kept in step.
    GameEventMgr::Instance().UnRegisterEvent(BattleConfig::GoldChange_event,
                                             HandlerEvent::Bind(this, &MainUI::UpdateMoney));
}

void MainUI::CloseUI() {
    UILogicBase::CloseUI();
}

void MainUI::Onpause() {
    // Saves only while the hub's view exists.
    if (rootObject) GameData::Instance().Save();
}

Vector3 MainUI::SlotPosition(int32_t slot) {
    static const Vector3 kPos[kTeamFigures] = {{-100, 80, 0}, {100, 80, 0}, {-100, -80, 0}, {100, -80, 0}};
    // A slot outside the four places gets a default position instead of reading past the table.
    return slot >= 0 && slot < kTeamFigures ? kPos[slot] : Vector3();
}

float MainUI::SlotScaleX(int32_t slot) {
    // Even slots stand on the left and odd ones on the right, so these signs turn both columns
    // towards the middle, by the same facing rule as the walk.
    return slot % 2 == 1 ? 130.0f : -130.0f;
}

void MainUI::UpdateTeamHeroShow() {
    eng::Transform* t = transform.get();
    if (!t) return;
    legacy::SetActive(t, "Panel/newpos", false);
    GameObject* panel = uifind::Child(t, "Panel");
    if (!panel) return;
    auto& gd = GameData::Instance();
    for (int32_t i = 0; i < kTeamFigures; ++i) {
        // Old figures are found by name and removed before the id is checked, so a place that has
        // become empty is cleared as well.
        if (auto* old = uifind::Child(panel, "hero" + std::to_string(i))) GameObject::Destroy(old);
        const int32_t id = gd.TeamIdList[static_cast<size_t>(i)];
        if (id <= 0) continue;
        HeroData* hd = gd.GetHeroData(id);
        auto cfg = DataManager::Instance().GetHeroData(id);
        if (!hd || !cfg) continue;
        // The model may arrive after the panel has gone, so the callback holds a reference it can
        // test instead of a raw host pointer.
        eng::Ref<UIHostBase> hostRef = host;
        legacy::LoadModel(cfg->Model(), panel, [this, i, hostRef](GameObject* go) {
            go->transform()->localScale = Vector3(SlotScaleX(i), 130, 1);
            go->transform()->localPosition = SlotPosition(i);
            go->SetName("hero" + std::to_string(i));
            go->AddComponent<MainHeromono>();
            if (auto* h = hostRef.get())
                h->AddClick(go, UIHostBase::VoidDelegate::Bind(this, &MainUI::HeroClick));
            // The box is in the figure's own units and grows with its scale: 0.68 by 0.7 at scale
            // 130 covers about 88 by 91 units.
            auto* box = go->GetOrAddComponent<eng::ui::BoxCollider>();
            box->center = eng::Vector2(0, 0.33f);
            box->size = eng::Vector2(0.68f, 0.7f);
        });
    }
}

void MainUI::UpdateTeamHeroWeaponShow(int32_t) {}

void MainUI::InitNpc() {
    GameObject* panel = uifind::Child(transform.get(), "Panel");
    if (!panel) return;
    eng::Ref<UIHostBase> hostRef = host;
    legacy::LoadModel("npc1_modelpkg", panel, [this, hostRef](GameObject* go) {
        go->transform()->localScale = Vector3(-135, 135, 1);
        go->transform()->localPosition = Vector3(-450, -223, -8.45f);
        go->SetName("npc1");
        if (auto* h = hostRef.get()) h->AddClick(go, UIHostBase::VoidDelegate::Bind(this, &MainUI::NpcClick));
        auto* box = go->GetOrAddComponent<eng::ui::BoxCollider>();
        box->center = eng::Vector2(0, 0.33f);
        box->size = eng::Vector2(0.7f, 0.8f);
    });
}

void MainUI::Bounce(GameObject* go, float from) {
    if (!go) return;
    // The sign of x carries the facing, so it is kept through the tween. A figure at -130 bounced
    // from 130 runs from (-130, 130) to (-140, 160).
    const float sign = go->transform()->localScale.x < 0 ? -1.0f : 1.0f;
    auto* tw = go->GetOrAddComponent<eng::ui::TweenScale>();
    // Duration and curve are borrowed from the Panel/effect tween when it exists; otherwise the
    // figure's tween keeps its own.
    if (auto* tmpl = uifind::Get<eng::ui::TweenScale>(transform.get(), "Panel/effect")) {
        tw->duration = tmpl->duration;
        tw->animationCurve = tmpl->animationCurve;
    }
    tw->from = Vector3(sign * from, from, 1);
    tw->to = Vector3(sign * 140, 160, 1);
    tw->ResetToBeginning();
    tw->PlayForward();
}

void MainUI::NpcClick(GameObject* go) {
    Bounce(go, 135);
    AudioTools::PlaySound("dianji_hero_soundpkg");
    TiejiangUI::Instance().Open();
}

void MainUI::OpenGift(GameObject*) {
    if (GameData::Instance().GetGiftTime() < kGiftReadyBelow) {
        PanelManager::Instance().CreatePanel(EUILogicType::OpenGiftUI);
        return;
    }
    // While the gift is not ready, the click only replays the colour tween on the countdown label.
    if (auto* tw = uifind::Get<eng::ui::TweenColor>(transform.get(), "AnchorTR/Button2/Label")) {
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

void MainUI::UpdateGift() {
    eng::Transform* t = transform.get();
    if (!t) return;
    const int32_t left = GameData::Instance().GetGiftTime();
    const bool ready = left < kGiftReadyBelow;
    legacy::SetActive(t, "AnchorTR/Button2/light", ready);
    legacy::SetActive(t, "AnchorTR/Button2/Label", !ready);
    if (auto* s = uifind::Get<eng::ui::UISprite>(t, "AnchorTR/Button2/Sprite"))
        s->color = ready ? eng::Color(1, 1, 1, 1) : eng::Color(0.75f, 0.75f, 0.75f, 1);
    if (ready) return;
    if (auto* c = uifind::Get<UILabelTimeUpDownCount>(t, "AnchorTR/Button2/Label")) {
        // The countdown calls back into this method, which asks GameData for the time again and
        // either shows the gift as ready or starts another countdown.
        c->RegiserTimeFunc(eng::Action([this] { UpdateGift(); }));
        c->SetTimeDown(left);
    }
}

void MainUI::OpenBuy(GameObject*) {
    legacy::ClickSound();
    PanelManager::Instance().CreatePanel(EUILogicType::BuyUI);
}
void MainUI::OpenWorld(GameObject*) {
    legacy::ClickSound();
    PanelManager::Instance().CreatePanel(EUILogicType::StageUI);
}
void MainUI::zhaomuOpen(GameObject*) {
    legacy::ClickSound();
    ZhaomuUI::Instance().Open();
}
void MainUI::ShowHero(GameObject*) {
    legacy::ClickSound();
    HeroInfoUI::Instance().Open(0);
}
void MainUI::ShowTeam(GameObject*) {
    legacy::ClickSound();
    // Opened with 0 here, whereas the save slot panel passes 1 to create a team in an empty slot.
    TeamUI::Instance().Open(0);
}
void MainUI::OpenBag(GameObject*) {
    legacy::ClickSound();
    PanelManager::Instance().CreatePanel(EUILogicType::PackageUI);
}

void MainUI::SetShadow(MainHeromono* hero, float r) {
    if (!hero) return;
    if (auto* s = uifind::Get<eng::ui::UISprite>(hero->gameObject(), "UnitRoot/Shadow/Shadow"))
        s->color = eng::Color(r, 0, 0, 0.6f);
}

void MainUI::HeroClick(GameObject* go) {
    if (!go) return;
    // The old figure is cleared before the new one is marked, so clicking the current figure again
    // leaves it selected. The old walk marker is hidden too.
    if (auto* old = currentMainHero.get()) {
        SetShadow(old, 0);
        legacy::SetActive(transform.get(), "Panel/newpos", false);
    }
    currentMainHero = go->GetComponent<MainHeromono>();
    SetShadow(currentMainHero.get(), 1);
    Bounce(go, 130);
    AudioTools::PlaySound("dianji_hero_soundpkg");
}

void MainUI::BgClick(GameObject*) {
    MainHeromono* hero = currentMainHero.get();
    GameObject* panel = uifind::Child(transform.get(), "Panel");
    // Without a selected figure a floor click does nothing.
    if (!hero || !panel) return;
    const Vector3 mouse = eng::Input::mousePosition();
    // Mouse y is flipped against the screen height before conversion: at height 720, a y of 700
    // becomes 20.
    const eng::Vector2 ui = eng::ui::UIRoot::ScreenToUi(
        eng::Vector2(mouse.x, static_cast<float>(eng::ui::UIRoot::screenPixelHeight()) - mouse.y));
    const Vector3 origin = panel->transform()->position();
    const Vector3 scale = panel->transform()->lossyScale();
    // Undoes the panel's position and scale, because the figures are its children and walk in its
    // local space. A ui.x of 300 with origin 100 and scale 2 gives 100. A zero scale is replaced
    // by 1 to avoid dividing by zero.
    const Vector3 local((ui.x - origin.x) / (scale.x == 0 ? 1 : scale.x),
                        (ui.y - origin.y) / (scale.y == 0 ? 1 : scale.y), 0);
    // The marker is optional; the figure walks even without one.
    if (auto* marker = uifind::Child(panel, "newpos")) {
        marker->transform()->localPosition = local;
        marker->SetActive(true);
    }
    hero->SetMovePos(local.x, local.y, local.z);
    AudioTools::PlaySound("walk_floor_soundpkg");
}

void MainUI::effectClick(GameObject* go) {
    if (!go) return;
    // Restarts the clicked object's own scale tween, and does nothing if it has none.
    if (auto* tw = go->GetComponent<eng::ui::TweenScale>()) {
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}
