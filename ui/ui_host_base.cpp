/*
 * Connects a panel's scene object to its logic and to the resources it uses. Awake finds the logic
 * by the object's name and binds it, Update runs the action the logic has set, and OnDestroy
 * releases the loaded names and then tells the logic. Input bindings wrap the callback in a
 * closure that holds a Ref to the object. Loads record the name in resourceList first, and their
 * completions do nothing once the host is gone.
 */
#include "ui/ui_host_base.h"

#include "core/depend_resource_manager.h"
#include "core/file_path.h"
#include "core/resource_manager.h"
#include "core/timer_manager.h"
#include "engine/event_log.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "ui/language.h"
#include "ui/ui_assets.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_manager.h"

using eng::GameObject;
using eng::Ref;
using eng::ui::UIEventListener;

namespace {
float Now() {
    return static_cast<float>(eng::Time::time());
}
}  // namespace

void UIHostBase::Awake() {
    UILogicBase* logic = UILogicManager::GetUILogic(gameObject()->name());
    if (!logic) return;
    // Runs before BindPanel, so whatever the logic writes to the panel while binding comes later
    // and stands.
    Language::ChangLanguage(transform());
    logic->BindPanel(this);
}

// A panel shown or hidden (opened, closed, or brought back) is noticeable.
void UIHostBase::OnEnable() {
    eng::EventLog::Add("panel-open", {{"name", gameObject()->name()}});
}
void UIHostBase::OnDisable() {
    eng::EventLog::Add("panel-close", {{"name", gameObject()->name()}});
}

void UIHostBase::Update() {
    if (UpdateAction) {
        // Copy first: the action may clear or replace itself.
        eng::Action a = UpdateAction;
        a();
    }
}

void UIHostBase::OnDestroy() {
    // The package name is built from the object's name: a panel object "ShopUI" releases
    // "ShopUI_uipkg". Renaming the object at run time would break this and the logic lookup.
    DependResourceManager::Instance().ReleaseResource(gameObject()->name() + "_uipkg");
    std::vector<std::string> names;
    // The list is emptied before the releases, so nothing they set off can alter the list being
    // walked. A name requested twice is in it twice and is released twice.
    names.swap(resourceList);
    for (const auto& n : names) ResourceManager::Instance().ReleaseResource(n);
    if (UILogicBase* logic = UILogicManager::GetUILogic(gameObject()->name())) logic->Destroy();
}

// --- input ---------------------------------------------------------------------

void UIHostBase::AddClick(GameObject* go, VoidDelegate callback) {
    // With a null object or an empty callback the handler already in place stays.
    if (!go || !callback) return;
    // The closure holds a Ref and not the raw pointer, so an event that arrives after the object
    // is gone is dropped.
    Ref<GameObject> bound(go);
    UIEventListener::Get(go)->onClick = [bound, callback](GameObject*) {
        if (auto* g = bound.get()) callback(g);
    };
}

void UIHostBase::AddPress(GameObject* go, BoolDelegate callback) {
    if (!go || !callback) return;
    Ref<GameObject> bound(go);
    UIEventListener::Get(go)->onPress = [bound, callback](GameObject*, bool state) {
        if (auto* g = bound.get()) callback(g, state);
    };
}

// Uses the onPress slot, so this and AddPress replace each other on the same object. For a press
// at 10.0 s still held at 10.5 s, the check sees 0.5 > 0.4 and calls back with true; the release
// then calls back with false. A release at 10.2 s gives no call. A release at 10.45 s gives only
// false, because the check later finds longPressState cleared.
void UIHostBase::AddLongPress(GameObject* go, BoolDelegate callback) {
    if (!go || !callback) return;
    Ref<GameObject> bound(go);
    Ref<UIHostBase> self(this);
    // One timer key per binding (the closure's identity, kept by its copies):
    // a new press of the object replaces its pending check.
    TimerTickCallback check([self, bound, callback](Timer* t) {
        // Disposed before the checks below, so the timer is let go even when the panel has closed.
        TimerManager::Instance().Dispose(t);
        UIHostBase* host = self.get();
        GameObject* g = bound.get();
        if (!host || !g) return;
        if (Now() - host->longPressTime > kLongPressThreshold && host->longPressState) callback(g, true);
    });
    UIEventListener::Get(go)->onPress = [self, bound, callback, check](GameObject*, bool pressed) {
        UIHostBase* host = self.get();
        GameObject* g = bound.get();
        if (!host || !g) return;
        if (pressed) {
            // State and start time belong to the host, so all long-press bindings of one panel
            // share them and the newest press sets both.
            host->longPressState = true;
            host->longPressTime = Now();
            TimerManager::Instance().Schedule(kLongPressTimer, check, true);
        } else {
            host->longPressState = false;
            if (Now() - host->longPressTime > kLongPressThreshold) callback(g, false);
        }
    };
}

void UIHostBase::AddHover(GameObject* go, BoolDelegate callback) {
    if (!go || !callback) return;
    Ref<GameObject> bound(go);
    UIEventListener::Get(go)->onHover = [bound, callback](GameObject*, bool over) {
        if (auto* g = bound.get()) callback(g, over);
    };
}

void UIHostBase::AddDragOut(GameObject* go, VoidDelegate callback) {
    if (!go || !callback) return;
    Ref<GameObject> bound(go);
    UIEventListener::Get(go)->onDragOut = [bound, callback](GameObject*) {
        if (auto* g = bound.get()) callback(g);
    };
}

void UIHostBase::AddDragEnd(GameObject* go, VoidDelegate callback) {
    if (!go || !callback) return;
    Ref<GameObject> bound(go);
    UIEventListener::Get(go)->onDragEnd = [bound, callback](GameObject*) {
        if (auto* g = bound.get()) callback(g);
    };
}

// Hooks the start of a drag, so the callback runs once when dragging begins and not on each move.
void UIHostBase::AddOnDrag(GameObject* go, VoidDelegate callback) {
    if (!go || !callback) return;
    Ref<GameObject> bound(go);
    UIEventListener::Get(go)->onDragStart = [bound, callback](GameObject*) {
        if (auto* g = bound.get()) callback(g);
    };
}

// --- delayed calls ---------------------------------------------------------------

void UIHostBase::BehaviourInvoke(eng::Action action, float seconds) {
    if (!action) return;
    // Each call is a closure of its own, so a timer of its own.
    TimerManager::Instance().Schedule(seconds, TimerTickCallback([action](Timer* t) {
                                          TimerManager::Instance().Dispose(t);
                                          action();
                                      }),
                                      true);
}

// --- button ids --------------------------------------------------------------------

void UIHostBase::SetButtonID(GameObject* go, int id) {
    if (!go) return;
    // The id is stored on the UIButton; an object without one is skipped, and GetButtonID then
    // answers -1.
    if (auto* b = go->GetComponent<eng::ui::UIButton>()) b->dataId = id;
}

int UIHostBase::GetButtonID(GameObject* go) {
    if (!go) return -1;
    auto* b = go->GetComponent<eng::ui::UIButton>();
    return b ? b->dataId : -1;
}

// --- resources -------------------------------------------------------------------------

void UIHostBase::SetUITexture(GameObject* obj, const std::string& name) {
    // A null object or one without a UITexture ends up as a null texture, which SetTexture logs
    // and skips.
    SetTexture(obj ? obj->GetComponent<eng::ui::UITexture>() : nullptr, name, false);
}

void UIHostBase::SetUITexture(eng::ui::UITexture* tex, const std::string& name) {
    SetTexture(tex, name, false);
}

void UIHostBase::SetUITexturePerfect(eng::ui::UITexture* tex, const std::string& name) {
    SetTexture(tex, name, true);
}

void UIHostBase::SetTexture(eng::ui::UITexture* tex, const std::string& name, bool perfect) {
    if (!tex) {
        eng::Log::Warning("SetUITexture  UITexture=null ");
        return;
    }
    // An empty name is the way to clear the picture.
    if (name.empty()) {
        tex->SetMainTexture(nullptr);
        return;
    }
    // Saves a second request and a second resourceList entry for a picture already shown. While a
    // load is under way the texture is null, so this test does not match.
    if (tex->mainTexture() && tex->mainTextureName() == name) return;
    // Takes the old picture away at once, so it is not shown under the new name while loading or
    // after a failed load.
    tex->SetMainTexture(nullptr);
    if (FilePath::GetAssetType(name) == EAssetType::Max) {
        // A plain name (a hero's icon) is an atlas sprite's picture, which is
        // a file of its own rather than a resource the manager loads.
        auto pic = uiassets::SpritePicture(name);
        if (!pic) {
            eng::Log::Warning("SetUITexture: no picture named " + name);
            return;
        }
        // Not added to resourceList, since the manager did not load it and has nothing to release.
        tex->SetMainTexture(pic);
        if (perfect) tex->MakePixelPerfect();
        return;
    }
    // Recorded at the request and not on completion, so a panel destroyed during the load still
    // releases the name.
    resourceList.push_back(name);
    Ref<UIHostBase> self(this);
    Ref<eng::ui::UITexture> target(tex);
    ResourceManager::Instance().CreateResource(name, [self, target, name, perfect](int32_t, const std::any&) {
        if (!self) return;  // the panel went while it loaded
        auto* t = target.get();
        if (!t) return;
        // Gives a null texture when the loaded object is not a texture.
        t->SetMainTexture(uiassets::AsTexture(ResourceManager::Instance().GetResource(name)));
        if (perfect) t->MakePixelPerfect();
    });
}

void UIHostBase::SetRenderMainTexture(GameObject* obj, const std::string& name) {
    resourceList.push_back(name);
    Ref<UIHostBase> self(this);
    Ref<GameObject> target(obj);
    ResourceManager::Instance().CreateResource(name, [self, target, name](int32_t, const std::any&) {
        // If only the target is gone the picture is dropped, but the name stays listed until the
        // host is destroyed.
        if (!self || !target) return;
        uiassets::SetRendererMainTexture(target.get(), ResourceManager::Instance().GetResource(name));
    });
}

void UIHostBase::LoadAsset(const std::string& name, ResourceLoadFinish callback) {
    resourceList.push_back(name);
    Ref<UIHostBase> self(this);
    // The marker may stand anywhere in the name. Such packages go through DependResourceManager
    // and reach the callback as a template, or null if they are not a scene object; other assets
    // are passed on as loaded. The callback is not called at all once the host is gone.
    if (name.find("_uipkg") != std::string::npos) {
        DependResourceManager::Instance().CreateResource(name, [self, name, callback] {
            if (!self) return;
            if (callback) callback(uiassets::AsTemplate(ResourceManager::Instance().GetResource(name)));
        });
    } else {
        ResourceManager::Instance().CreateResource(name, [self, name, callback](int32_t, const std::any&) {
            if (!self) return;
            if (callback) callback(ResourceManager::Instance().GetResource(name));
        });
    }
}
