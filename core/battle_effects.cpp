// Named effects: shown under a parent or at a world position, hidden after a
// time under the inactive "EffectParent", and reused while hidden.
#include "core/battle_effects.h"

#include <algorithm>
#include <memory>

#include "core/resource_manager.h"
#include "core/singleton.h"
#include "core/timer_manager.h"
#include "engine/log.h"

using eng::GameObject;
using eng::Ref;
using eng::Transform;
using eng::Vector3;

namespace {
// Both fields are replaced together on a registry reset. The list keeps hidden instances as well
// as shown ones, because reuse is a search of this same list.
struct EffectState {
    std::vector<Ref<GameObject>> list;
    Ref<GameObject> parent;
};
EffectState& S() {
    static EffectState s;
    // The hook is registered once, on the first call of S(), so state that was never touched adds
    // no hook. A reset empties the list and the parent without calling Destroy on the instances.
    static const bool hooked = (SingletonRegistry::AddResetHook([] { s = EffectState{}; }), true);
    (void)hooked;
    return s;
}

// The engine keeps layers by number; "SpecialEffect" is user layer 8.
constexpr int kSpecialEffectLayer = 8;

GameObject* TemplateOf(const AssetObject& obj) {
    // The result is null both for an asset that is not there and for one that is not a GameObject,
    // so callers need a single check.
    return dynamic_cast<GameObject*>(obj.get());
}

// Each show hides its own instance: a fresh closure is a timer key of its own.
void HideLater(GameObject* instance, float time) {
    // A time of zero or less sets no timer, so the effect stays up until something else hides or
    // destroys it.
    if (time <= 0) return;
    Ref<GameObject> ref(instance);
    TimerManager::Instance().Schedule(time, TimerTickCallback([ref](Timer* t) {
                                          // The reference is copied to the stack first, because
                                          // disposing the tick callback may destroy this closure
                                          // and its captured ref with it. An instance gone by then
                                          // reads null, which HideObj ignores.
                                          Ref<GameObject> target = ref;
                                          TimerManager::Instance().Dispose(t->onTimerTick);
                                          BattleFuncionEffects::HideObj(target.get());
                                      }),
                                      true);
}

// A new instance of a loaded effect, named after it, under `parent` (null:
// the scene root), appended to the list.
GameObject* MakeInstance(const std::string& name, const GameObject& tmpl, Transform* parent) {
    GameObject* inst = GameObject::Instantiate(tmpl, parent ? parent->gameObject() : nullptr);
    // GetEffectObj finds instances by this name, so renaming one later takes it out of reuse.
    inst->SetName(name);
    BattleFuncionEffects::InitializeTransform(inst->transform());
    S().list.emplace_back(inst);
    return inst;
}

void PlaceWorld(GameObject* inst, Vector3 worldPosition, bool special, bool fresh) {
    inst->transform()->SetPosition(worldPosition);
    // A reused instance keeps the layer it got when it was made, so the flag counts only for fresh
    // ones.
    if (special && fresh) inst->SetLayerRecursively(kSpecialEffectLayer);
}
}  // namespace

std::vector<Ref<GameObject>>& BattleFuncionEffects::EffectObjList() {
    return S().list;
}
Transform* BattleFuncionEffects::EffectParent() {
    auto* go = S().parent.get();
    return go ? go->transform() : nullptr;
}

// Only local values are written, so this belongs after SetParent. It clears what an earlier use
// left behind.
void BattleFuncionEffects::InitializeTransform(Transform* t) {
    if (!t) return;
    t->localPosition = Vector3::zero();
    t->localEulerAngles = Vector3::zero();
    t->localScale = Vector3::one();
}

// Returns the oldest hidden instance of that name and drops dead entries it passes on the way.
// After an erase the index stays put, since the next entry has moved into that slot. The test is
// the object's own active flag, so one that is merely under an inactive parent does not count as
// free.
GameObject* BattleFuncionEffects::GetEffectObj(const std::string& name) {
    auto& list = S().list;
    for (size_t i = 0; i < list.size();) {
        GameObject* go = list[i].get();
        if (!go) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (go->name() == name && !go->activeSelf()) return go;
        ++i;
    }
    return nullptr;
}

void BattleFuncionEffects::HideObj(GameObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    // The holder is made at the first hide, and again after a reset has cleared it. It is inactive
    // itself, so whatever is moved under it stays out of sight.
    if (!S().parent) {
        GameObject* parent = GameObject::Create("EffectParent");
        parent->SetActive(false);
        S().parent = Ref<GameObject>(parent);
    }
    obj->transform()->SetParent(S().parent->transform());
}

// Tries three sources in turn: a hidden instance, a template already loaded, then a load request
// whose callback finishes the job. A null parent or an empty name does nothing.
void BattleFuncionEffects::ShowEffect(const std::string& name, Transform* parent, Vector3 localPosition,
                                      float time) {
    if (!parent || name.empty()) return;
    if (GameObject* cached = GetEffectObj(name)) {
        // The new parent comes first because the reset and the position are relative to it.
        // Activation comes last, so the effect never appears at its old place.
        cached->transform()->SetParent(parent);
        InitializeTransform(cached->transform());
        cached->transform()->localPosition = localPosition;
        cached->SetActive(true);
        HideLater(cached, time);
        return;
    }
    if (auto res = ResourceManager::Instance().GetResource(name); TemplateOf(res)) {
        GameObject* inst = MakeInstance(name, *TemplateOf(res), parent);
        inst->transform()->localPosition = localPosition;
        HideLater(inst, time);
        return;
    }
    // The load may finish after the parent is destroyed, so the closure holds a reference that can
    // read null instead of the bare Transform pointer.
    Ref<GameObject> parentObj(parent->gameObject());
    ResourceManager::Instance().CreateResource(
        name, [name, parentObj, localPosition, time](int32_t, const std::any&) {
            auto res = ResourceManager::Instance().GetResource(name);
            GameObject* tmpl = TemplateOf(res);
            if (!tmpl) {
                eng::Log::Error("ShowAddackedEffect  null  effectname=" + name);
                return;
            }
            // A parent gone meanwhile shows nothing.
            GameObject* p = parentObj.get();
            if (!p) return;
            GameObject* inst = MakeInstance(name, *tmpl, p->transform());
            inst->transform()->localPosition = localPosition;
            // The time runs from the moment the instance exists, not from the request, so a slow
            // load does not shorten the display.
            HideLater(inst, time);
        });
}

void BattleFuncionEffects::ShowEffect(const std::string& name, Vector3 worldPosition, bool special,
                                      float time) {
    if (name.empty()) return;
    if (GameObject* cached = GetEffectObj(name)) {
        // Detaching takes the instance out of the inactive holder, under which it would stay
        // invisible even when activated.
        cached->transform()->SetParent(nullptr);
        InitializeTransform(cached->transform());
        PlaceWorld(cached, worldPosition, special, false);
        cached->SetActive(true);
        HideLater(cached, time);
        return;
    }
    if (auto res = ResourceManager::Instance().GetResource(name); TemplateOf(res)) {
        GameObject* inst = MakeInstance(name, *TemplateOf(res), nullptr);
        PlaceWorld(inst, worldPosition, special, true);
        HideLater(inst, time);
        return;
    }
    // The callback makes a new instance without looking for a hidden one, even if one has become
    // free in the meantime.
    ResourceManager::Instance().CreateResource(
        name, [name, worldPosition, special, time](int32_t, const std::any&) {
            auto res = ResourceManager::Instance().GetResource(name);
            GameObject* tmpl = TemplateOf(res);
            if (!tmpl) {
                eng::Log::Error("ShowAddackedEffect  null  effectname=" + name);
                return;
            }
            GameObject* inst = MakeInstance(name, *tmpl, nullptr);
            PlaceWorld(inst, worldPosition, special, true);
            HideLater(inst, time);
        });
}

// Unlike ShowEffect, this reuses nothing and sets no hide timer. The instance is listed under key
// rather than the resource name, and that key is what DestroyEffect expects. With active false it
// is at once free for a later ShowEffect of the same key.
void BattleFuncionEffects::CreateEffectObj(const std::string& resource, Vector3 worldPosition,
                                           Vector3 eulerAngles, const std::string& key, bool active) {
    if (resource.empty()) return;
    ResourceManager::Instance().CreateResource(
        resource, [resource, worldPosition, eulerAngles, key, active](int32_t, const std::any&) {
            auto res = ResourceManager::Instance().GetResource(resource);
            GameObject* tmpl = TemplateOf(res);
            if (!tmpl) {
                eng::Log::Error("CreateEffectObj  null  effectname=" + resource);
                return;
            }
            GameObject* inst = GameObject::Instantiate(*tmpl, nullptr);
            inst->SetName(key);
            inst->transform()->SetPosition(worldPosition);
            inst->transform()->localEulerAngles = eulerAngles;
            inst->SetActive(active);
            S().list.emplace_back(inst);
        });
}

// Removes only the oldest instance with that name, shown or hidden. The return right after the
// erase matters, because the erase invalidates the iterator.
void BattleFuncionEffects::DestroyEffect(const std::string& key) {
    auto& list = S().list;
    for (auto it = list.begin(); it != list.end(); ++it) {
        GameObject* go = it->get();
        if (go && go->name() == key) {
            list.erase(it);
            GameObject::Destroy(go);
            return;
        }
    }
}

void BattleFuncionEffects::RemoveAllEffect() {
    // The list is taken out before the loop, so code run by a release or destroy call can change
    // the shared list without disturbing the iteration.
    auto list = std::move(S().list);
    S().list.clear();
    for (auto& ref : list) {
        GameObject* go = ref.get();
        if (!go) continue;
        // The name has to be read before the object is destroyed.
        ResourceManager::Instance().ReleaseResource(go->name());
        GameObject::Destroy(go);
    }
}
