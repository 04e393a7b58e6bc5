/*
 * Opens, shows, hides and destroys UI objects that are found again by object name under two scene
 * layers. A create call first looks for a child of that name; if there is none it requests the
 * "_uipkg" resource and builds the panel in a load callback, which looks again because another
 * load may have finished first. For normal panels openListPanel joins the two halves: the name
 * goes in before the load, and a close takes it out, which tells the load callback to leave the
 * panel hidden. Tip panels and camera objects have no such entry.
 */
#include "ui/panel_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/depend_resource_manager.h"
#include "core/resource_manager.h"
#include "engine/log.h"
#include "engine/ui/root.h"
#include "engine/ui/tween.h"
#include "engine/world.h"
#include "ui/motion_widgets.h"
#include "ui/render_state.h"
#include "ui/screen.h"
#include "ui/ui_assets.h"
#include "ui/ui_component_types.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_manager.h"

using eng::GameObject;
using eng::Transform;
using eng::Vector3;
using eng::ui::TweenAlpha;
using eng::ui::TweenPosition;
using eng::ui::TweenScale;

namespace {

// The position tween of a slide, timed like the UI root's template tween.
TweenPosition* SlideTween(GameObject* go, const TweenPosition* tmpl) {
    // Reuses a tween already on the object, so a second slide restarts it instead of adding
    // another. With a null template the tween keeps the timing it has.
    TweenPosition* tp = go->GetOrAddComponent<TweenPosition>();
    if (tmpl) {
        tp->duration = tmpl->duration;
        tp->method = tmpl->method;
        tp->animationCurve = tmpl->animationCurve;
    }
    return tp;
}

constexpr const char* kNormalLayer = "UIRoot_uipkg/Camera/UIParent";
constexpr const char* kTipLayer = "UIRoot_uipkg/Camera/UITips";
// Carries two scale tweens, told apart in GetParent by index (0 open, 1 close), and the position
// tween whose timing the slides copy.
constexpr const char* kEffectTemplate = "UIRoot_uipkg/Camera/normalUIEffect";
constexpr const char* kActionParent = "UIRoot_uipkg/Camera/action";
// The scene layer panels are drawn on.
const int kUILayer = render::NameToLayer("UI");

// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialisation.
eng::Ref<PanelManager>& StoredInstance() {
    static eng::Ref<PanelManager> instance;
    return instance;
}

// Looks at direct children only and returns the first match, active or not. A null layer gives
// null, so callers can pass the result of GetParent() or GetTipParent() unchecked.
GameObject* ChildNamed(Transform* layer, const std::string& name) {
    if (!layer) return nullptr;
    for (int i = 0; i < layer->childCount(); ++i) {
        Transform* c = layer->GetChild(i);
        if (c && c->gameObject()->name() == name) return c->gameObject();
    }
    return nullptr;
}

// The name set here is the one ChildNamed later searches for. Scale and position are reset after
// SetParent, so the panel sits at the layer's origin whatever its template held; a caller that
// wants another scale must set it afterwards.
void PlaceUnder(GameObject* go, Transform* layer, const std::string& name) {
    go->SetName(name);
    go->SetLayerRecursively(kUILayer);
    go->transform()->SetParent(layer);
    go->transform()->localScale = Vector3::one();
    go->transform()->localPosition = Vector3::zero();
}

}  // namespace

// Names are compared exactly, case included, so an entry must match the name given to CreatePanel.
// Being listed also delays destruction in ClosePanel until the fade ends; ForceCLosePanel and the
// close-all calls ignore the list.
PanelManager::PanelManager()
    : EffectList{"GameSetUI",      "HelpUI",
                 "HeroTipUI",      "ShopUI",
                 "GetAdBuffUI",    "MonsterTipUI",
                 "CardUI",         "LoadGameUI",
                 "ChengJiuUI",     "CardAttUI",
                 "LanguageUI",     "TeachUI",
                 "BossListUI",     "BattleBossResultUI",
                 "BattlePauseUI",  "HeroUpUI",
                 "HeroInfoUI",     "QiyueUI",
                 "OpenGiftUI",     "TujianUI",
                 "InfoTipUI",      "HeroTrainUI",
                 "ShilaimuListUI", "ShiLianUI",
                 "EquipInfoUI",    "PackageUI",
                 "SkillUpUI",      "StarUpUI",
                 "BookSelectUI",   "TalentUpUI",
                 "LevelUpUI",      "SkillInfoTipUI",
                 "StageUI",        "HeroInfoTipUI",
                 "JingJiChangUI",  "PauseUI",
                 "EquipUpUI",      "ChongZhiUI",
                 "ChoiceHuoBanUI", "BuyUI",
                 "AboutUI",        "ShilianchangUI",
                 "ChangeMapUI",    "DuanzaoUI",
                 "MoreGameUI",     "WaKuangUI",
                 "EquipTipInfoUI", "RanSJUI",
                 "SeAttUI",        "SeSkillUI",
                 "CardInfoUI",     "HeroStateUI",
                 "BattleEndUI",    "UpSkillUI",
                 "TpSkillUI"} {}

// Returns the stored component while its Ref still yields one; otherwise it adds a new one to
// "AppMain" and stores that, so a destroyed manager is replaced on the next call.
PanelManager& PanelManager::Instance() {
    // Bundles place the game's widget components: their types must be known first.
    RegisterGameUIComponentTypes();
    auto& stored = StoredInstance();
    if (PanelManager* pm = stored.get()) return *pm;
    GameObject* app = GameObject::Find("AppMain", true);
    if (!app) {
        // The application object comes with the first scene; without it (a
        // bare test scene) the manager still needs a home that survives loads.
        eng::Log::Warning("PanelManager: no \"AppMain\" object, creating one");
        app = GameObject::Create("AppMain");
        GameObject::DontDestroyOnLoad(app);
    }
    PanelManager* pm = app->AddComponent<PanelManager>();
    stored = eng::Ref<PanelManager>(pm);
    return *pm;
}

// Only tests the stored Ref and creates nothing, unlike Instance().
bool PanelManager::HasInstance() {
    return static_cast<bool>(StoredInstance());
}

bool PanelManager::InEffectList(const std::string& name) const {
    return std::find(EffectList.begin(), EffectList.end(), name) != EffectList.end();
}

// The first successful lookup does three things: it caches the layer, destroys what is on it and
// fetches the template tweens. All of this runs again if the cached reference becomes null. Since
// NormalChild goes through here, even a plain query such as GetPanelState can trigger it.
Transform* PanelManager::GetParent() {
    if (Transform* t = parent.get()) return t;
    GameObject* layer = GameObject::FindPath(kNormalLayer, true);
    if (!layer) {
        eng::Log::Error(std::string("PanelManager: no normal layer \"") + kNormalLayer + "\"");
        return nullptr;
    }
    parent = layer->transform();
    // Objects placed on the layer at design time never survive.
    for (int i = layer->transform()->childCount() - 1; i >= 0; --i)
        GameObject::Destroy(layer->transform()->GetChild(i)->gameObject());
    if (GameObject* fx = GameObject::FindPath(kEffectTemplate, true)) {
        normalUIScaleOpen = eng::ui::FindTween<TweenScale>(fx, 0);
        normalUIScaleClose = eng::ui::FindTween<TweenScale>(fx, 1);
        normalTweenPosition = fx->GetComponent<TweenPosition>();
    }
    // A missing tween is logged but does not stop panels from opening: slides then run with the
    // timing of their own component. Without the close tween, ClosePanel destroys listed panels at
    // once instead of fading them.
    if (!normalTweenPosition) eng::Log::Error("PanelManager normalTweenPosition ==null ");
    if (!normalUIScaleOpen) eng::Log::Error("PanelManager normalUIScale ==null ");
    return parent.get();
}

// Destroys nothing on the layer, unlike GetParent, so objects already there stay and can be found
// by name.
Transform* PanelManager::GetTipParent() {
    GameObject* layer = GameObject::FindPath(kTipLayer, true);
    if (!layer) {
        eng::Log::Error(std::string("PanelManager: no tip layer \"") + kTipLayer + "\"");
        return nullptr;
    }
    return layer->transform();
}

GameObject* PanelManager::NormalChild(const std::string& name) {
    return ChildNamed(GetParent(), name);
}

// Erases the first match only: with "A" pending twice, one entry is left after a call. An absent
// name is ignored.
void PanelManager::RemoveOpen(const std::string& name) {
    auto it = std::find(openListPanel.begin(), openListPanel.end(), name);
    if (it != openListPanel.end()) openListPanel.erase(it);
}

// An exception from the callback is logged and goes no further, so the steps after it still run;
// in OnPanelLoaded these are the fade, the slide and the pending check.
void PanelManager::RunCallback(const eng::Action& callback) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("PanelManager callback failed: ") + e.what());
    } catch (...) {
        eng::Log::Error("PanelManager callback failed");
    }
}

// --- normal panels ----------------------------------------------------------------

void PanelManager::CreatePanel(EUILogicType type) {
    CreatePanel(UILogicManager::GetUIName(type), nullptr, nullptr, 0);
}

void PanelManager::CreatePanel(const std::string& name, eng::Action callback) {
    CreatePanel(name, std::move(callback), nullptr, 0);
}

// A panel already on the layer is shown and its callback runs before this returns; no slide
// happens then, and lastobj is left alone. Otherwise the callback waits for the load.
void PanelManager::CreatePanel(const std::string& name, eng::Action callback, GameObject* lastobj,
                               int effecttype) {
    eng::Log::Info("Create Login Panel.");
    if (GameObject* existing = NormalChild(name)) {
        existing->SetActive(true);
        RunCallback(callback);
        return;
    }
    // Must come before the request: if the load called back at once, OnPanelLoaded would miss the
    // entry and hide the new panel.
    openListPanel.push_back(name);
    // The load may end after this call has returned, so the lambda holds copies of the name and
    // callback, and a Ref that is checked before the manager is used.
    eng::Ref<PanelManager> self(this);
    DependResourceManager::Instance().CreateResource(name + "_uipkg", [self, name, callback, effecttype] {
        if (PanelManager* pm = self.get()) pm->OnPanelLoaded(name, callback, effecttype);
    });
    // Starts without waiting for the new panel to load, and destroys lastobj when the slide ends.
    if (lastobj && effecttype > 0) SlideOut(lastobj, effecttype);
}

void PanelManager::OnPanelLoaded(const std::string& name, eng::Action callback, int effecttype) {
    auto tmpl = uiassets::AsTemplate(ResourceManager::Instance().GetResource(name + "_uipkg"));
    if (!tmpl) return;  // the pending entry stays, as it always has
    Transform* layer = GetParent();
    if (!layer) return;
    // Two loads of one name can overlap; the later one shows the panel the earlier one built
    // instead of adding a second.
    if (GameObject* existing = ChildNamed(layer, name)) {
        existing->SetActive(true);
        return;
    }
    GameObject* go = GameObject::Instantiate(*tmpl, layer->gameObject());
    go->SetActive(true);
    PlaceUnder(go, layer, name);
    go->AddComponent<UIHostBase>();
    if (auto* pad = go->GetComponent<UIScaleSizeForPad>()) {
        // The scale is height over width, so 768 by 1024 gives 0.75 and matches, while 720 by 1280
        // gives 0.5625 and does not. It has to follow PlaceUnder, which sets the scale back to
        // one.
        if (std::fabs(uiscreen::GetScreenScale() - 0.75f) < 0.01f)
            go->transform()->localScale = Vector3(pad->PadScaleSize, pad->PadScaleSize, pad->PadScaleSize);
    }
    // Runs before the pending check below, so it is called even for a panel that was closed while
    // loading.
    RunCallback(callback);
    if (InEffectList(name)) {
        TweenAlpha* ta = go->GetOrAddComponent<TweenAlpha>();
        ta->from = 0;
        ta->to = 1;
        ta->duration = kFadeInTime;
        // The end points are set first so that the restart begins at alpha 0.
        ta->ResetToBeginning();
        ta->PlayForward();
    }
    if (effecttype > 0) SlideIn(go, effecttype);
    // CreatePanel("A") leaves "A" in the list and the load takes it out here. If ClosePanel("A")
    // came in between, the entry is already gone and the else branch applies.
    auto it = std::find(openListPanel.begin(), openListPanel.end(), name);
    if (it != openListPanel.end())
        openListPanel.erase(it);
    else
        go->SetActive(false);  // closed while it loaded: stays bound and hidden
}

void PanelManager::ClosePanel(EUILogicType type) {
    ClosePanel(UILogicManager::GetUIName(type));
}

// Ends in one of three ways: a listed panel fades and is destroyed later, "WaitLoadingUI" is only
// hidden, and other panels are destroyed directly.
void PanelManager::ClosePanel(const std::string& name) {
    if (name.empty()) return;
    GameObject* child = NormalChild(name);
    // Done before the child check because a panel that is still loading has no child yet; dropping
    // its entry is what makes it arrive hidden.
    RemoveOpen(name);
    if (!child) return;
    // The close tween only decides whether to fade; its scaling is not played here.
    if (InEffectList(name) && normalUIScaleClose) {
        TweenAlpha* ta = child->GetOrAddComponent<TweenAlpha>();
        ta->from = 1;
        ta->to = 0;
        ta->duration = kFadeOutTime;
        ta->ResetToBeginning();
        ta->PlayForward();
        // Waits as long as the fade lasts, 0.3 seconds, so the panel goes when it has become
        // transparent.
        StartCoroutine(DestroyLater(name, ta->duration));
        return;
    }
    // Kept on the layer, so the next CreatePanel finds it and shows it without a load.
    if (name == "WaitLoadingUI") {
        child->SetActive(false);
        return;
    }
    GameObject::Destroy(child);
}

// The name is taken by value because the coroutine is still waiting after its caller's string may
// be gone.
eng::Routine PanelManager::DestroyLater(std::string name, float seconds) {
    co_await eng::WaitForSeconds{seconds};
    // Whatever carries the name by then goes, even if it was re-opened meanwhile.
    if (GameObject* child = NormalChild(name)) GameObject::Destroy(child);
}

// Does nothing for a panel that is not on the layer; it starts no load.
void PanelManager::ShowPanel(const std::string& name) {
    if (GameObject* child = NormalChild(name)) child->SetActive(true);
}

// Also drops the pending entry, so a panel hidden while it loads arrives hidden.
void PanelManager::HidePanel(const std::string& name) {
    if (GameObject* child = NormalChild(name)) child->SetActive(false);
    RemoveOpen(name);
}

// Reads the panel's own active flag. A panel fading out still counts as open until it is
// destroyed.
bool PanelManager::GetPanelState(const std::string& name) {
    GameObject* child = NormalChild(name);
    return child && child->activeSelf();
}

// Skips the fade and also destroys "WaitLoadingUI", which ClosePanel would keep.
void PanelManager::ForceCLosePanel(const std::string& name) {
    RemoveOpen(name);
    if (GameObject* child = NormalChild(name)) GameObject::Destroy(child);
}

// Clearing the list makes loads still under way arrive hidden. Children are walked from last to
// first, so the remaining indexes hold even if a destroyed child leaves the list at once.
void PanelManager::CloseAllPanel() {
    openListPanel.clear();
    Transform* layer = GetParent();
    if (!layer) return;
    for (int i = layer->childCount() - 1; i >= 0; --i) GameObject::Destroy(layer->GetChild(i)->gameObject());
}

// Spares "LoadingUI" both as a child and as a pending load. The pending state is read before the
// list is cleared and put back as a single entry, so its load still ends with the panel shown.
void PanelManager::CloseAllPanelNotLoading() {
    bool loadingPending =
        std::find(openListPanel.begin(), openListPanel.end(), "LoadingUI") != openListPanel.end();
    if (Transform* layer = GetParent()) {
        for (int i = layer->childCount() - 1; i >= 0; --i) {
            GameObject* c = layer->GetChild(i)->gameObject();
            if (c->name() != "LoadingUI") GameObject::Destroy(c);
        }
    }
    openListPanel.clear();
    if (loadingPending) openListPanel.push_back("LoadingUI");
}

// Searches by path and not by layer, so it also reaches objects that CreateCameraRender made.
void PanelManager::CloseOther(const std::string& path) {
    if (GameObject* go = GameObject::Find(path, true)) GameObject::Destroy(go);
}

Transform* PanelManager::GetActionParent() {
    GameObject* go = GameObject::FindPath(kActionParent, true);
    return go ? go->transform() : nullptr;
}

void PanelManager::CreateCameraRender(const std::string& name, eng::Action callback) {
    if (GameObject* existing = GameObject::Find(name, true)) {
        existing->SetActive(true);
        RunCallback(callback);
        return;
    }
    eng::Ref<PanelManager> self(this);
    DependResourceManager::Instance().CreateResource(name + "_uipkg", [self, name, callback] {
        PanelManager* pm = self.get();
        if (!pm) return;
        auto tmpl = uiassets::AsTemplate(ResourceManager::Instance().GetResource(name + "_uipkg"));
        if (!tmpl) return;
        if (GameObject* child = pm->NormalChild(name)) {
            child->SetActive(true);
            return;
        }
        // Created without a parent, so ClosePanel, HidePanel and the other calls that search the
        // normal layer do not find it.
        GameObject* go = GameObject::Instantiate(*tmpl);
        go->SetName(name);
        go->transform()->localScale = Vector3::one();
        go->AddComponent<UIHostBase>();
        RunCallback(callback);
    });
}

// --- tip panels ------------------------------------------------------------------------

void PanelManager::CreateTipPanel(EUILogicType type, eng::Action callback) {
    CreateTipPanel(UILogicManager::GetUIName(type), std::move(callback));
}

void PanelManager::CreateTipPanel(const std::string& name, eng::Action callback) {
    Transform* layer = GetTipParent();
    if (!layer) return;
    // An existing panel is not activated here, only its callback runs; a panel that hides itself
    // on binding, as RedPointUI does, therefore stays hidden.
    if (ChildNamed(layer, name)) {
        RunCallback(callback);
        return;
    }
    eng::Ref<PanelManager> self(this);
    DependResourceManager::Instance().CreateResource(name + "_uipkg", [self, name, callback] {
        if (PanelManager* pm = self.get()) pm->OnTipPanelLoaded(name, callback);
    });
}

void PanelManager::OnTipPanelLoaded(const std::string& name, eng::Action callback) {
    auto tmpl = uiassets::AsTemplate(ResourceManager::Instance().GetResource(name + "_uipkg"));
    if (!tmpl) return;
    Transform* layer = GetTipParent();
    if (!layer) return;
    if (GameObject* existing = ChildNamed(layer, name)) {
        existing->SetActive(true);
        return;
    }
    // The copy keeps its template's active state; an inactive one binds when first shown.
    GameObject* go = GameObject::Instantiate(*tmpl, layer->gameObject());
    PlaceUnder(go, layer, name);
    go->AddComponent<UIHostBase>();
    RunCallback(callback);
}

void PanelManager::CloseTipPanel(const std::string& name) {
    if (GameObject* child = ChildNamed(GetTipParent(), name)) GameObject::Destroy(child);
}

// --- slides ------------------------------------------------------------------------------

void PanelManager::SlideIn(GameObject* go, int effecttype) {
    // Called for its side effect: it fills normalTweenPosition, which is read below.
    GetParent();
    Vector3 start;
    float w = uiscreen::ScreenWidth(), h = uiscreen::ScreenHeight();
    switch (effecttype) {
        case UIMoveType_left:
            // The type names the direction of travel: on a screen 1000 wide, left starts at x =
            // 1000 and moves to 0. Unknown types return before a tween is added.
            start = Vector3(w, 0, 0);
            break;
        case UIMoveType_right:
            start = Vector3(-w, 0, 0);
            break;
        case UIMoveType_down:
            start = Vector3(0, h, 0);
            break;
        default:
            return;
    }
    TweenPosition* tp = SlideTween(go, normalTweenPosition.get());
    tp->from = start;
    tp->to = Vector3::zero();
    tp->ResetToBeginning();
    tp->PlayForward();
}

void PanelManager::SlideOut(GameObject* go, int effecttype) {
    // Makes sure the template tween has been fetched, as in SlideIn.
    GetParent();
    Vector3 end;
    float w = uiscreen::ScreenWidth(), h = uiscreen::ScreenHeight();
    float extra = 0;
    switch (effecttype) {
        case UIMoveType_left:
            end = Vector3(-w, 0, 0);
            break;
        case UIMoveType_right:
            end = Vector3(w, 0, 0);
            break;
        case UIMoveType_down:
            end = Vector3(0, -h, 0);
            extra = 0.2f;
            break;
        default:
            return;
    }
    TweenPosition* tp = SlideTween(go, normalTweenPosition.get());
    // Added after SlideTween has copied the template's duration, so with a template of 0.3 seconds
    // a downward slide takes 0.5.
    tp->duration += extra;
    // Starts from where the panel is now, so one caught in mid-slide does not jump.
    tp->from = go->transform()->localPosition;
    tp->to = end;
    // The panel may be destroyed by another call before the slide ends; the Ref lets the handler
    // notice that.
    eng::Ref<GameObject> target(go);
    tp->SetOnFinished(eng::Action([target] {
        if (GameObject* g = target.get()) GameObject::Destroy(g);
    }));
    tp->ResetToBeginning();
    tp->PlayForward();
}
