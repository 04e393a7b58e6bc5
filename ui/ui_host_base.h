#pragma once
// The component on every panel root: it binds the panel's logic when it
// wakes, runs the logic's frame action, offers input bindings, delayed calls
// and textures by name, and releases what the panel loaded when it goes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/object.h"

namespace eng::ui {
class UITexture;
}

class UIHostBase : public eng::Component {
    QORV_COMPONENT(UIHostBase)
  public:
    using VoidDelegate = eng::Callback<void(eng::GameObject*)>;
    using BoolDelegate = eng::Callback<void(eng::GameObject*, bool)>;
    // A finished LoadAsset: the loaded object (a template for "_uipkg" names), or null.
    using ResourceLoadFinish = std::function<void(const std::shared_ptr<eng::Object>&)>;

    // Held longer than this (game seconds) counts as a long press.
    static constexpr float kLongPressThreshold = 0.4f;
    // When a held press is checked for having become long.
    static constexpr float kLongPressTimer = 0.5f;

    UIHostBase() = default;
    UIHostBase(const UIHostBase&) = default;

    // Names loaded through this host, one entry per request.
    std::vector<std::string> resourceList;
    bool longPressState = false;
    float longPressTime = 0;
    eng::Action UpdateAction;

    // Input bindings; each replaces the handler of its kind on `go`.
    void AddClick(eng::GameObject* go, VoidDelegate callback);
    void AddPress(eng::GameObject* go, BoolDelegate callback);
    void AddLongPress(eng::GameObject* go, BoolDelegate callback);
    void AddHover(eng::GameObject* go, BoolDelegate callback);
    void AddDragOut(eng::GameObject* go, VoidDelegate callback);
    void AddDragEnd(eng::GameObject* go, VoidDelegate callback);
    void AddOnDrag(eng::GameObject* go, VoidDelegate callback);

    // Runs `action` once, `seconds` of game time from now (even if the panel closes).
    void BehaviourInvoke(eng::Action action, float seconds);

    void SetButtonID(eng::GameObject* go, int id);
    int GetButtonID(eng::GameObject* go);

    void SetUITexture(eng::GameObject* obj, const std::string& name);
    void SetUITexture(eng::ui::UITexture* tex, const std::string& name);
    void SetUITexturePerfect(eng::ui::UITexture* tex, const std::string& name);
    void SetRenderMainTexture(eng::GameObject* obj, const std::string& name);
    void LoadAsset(const std::string& name, ResourceLoadFinish callback);

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void SetTexture(eng::ui::UITexture* tex, const std::string& name, bool perfect);
};
