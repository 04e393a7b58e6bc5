#pragma once
// The logic side of a panel. One logic object per panel class lives for the
// process; the panel's objects come and go with each opening, so the logic
// only holds handles to them (they read null once the panel is destroyed).
#include <string>

#include "engine/object.h"

class UIHostBase;

// A transform reached through a handle to its object: reads null once the
// object is gone, so a stale binding can never touch freed memory.
class TransformRef {
  public:
    TransformRef() = default;
    TransformRef(std::nullptr_t) {}
    TransformRef(eng::Transform* t) : go_(t ? t->gameObject() : nullptr) {}
    eng::Transform* get() const {
        auto* g = go_.get();
        return g ? g->transform() : nullptr;
    }
    eng::Transform* operator->() const { return get(); }
    operator eng::Transform*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    eng::Ref<eng::GameObject> go_;
};

class UILogicBase {
  public:
    UILogicBase() = default;
    virtual ~UILogicBase() = default;
    UILogicBase(const UILogicBase&) = delete;
    UILogicBase& operator=(const UILogicBase&) = delete;

    // Records the binding; panel classes call this first, then find their widgets.
    virtual void BindPanel(UIHostBase* host);
    // The panel object is being destroyed.
    virtual void Destroy();
    // Clears the host's frame action and closes the panel by name (normal layer).
    virtual void CloseUI();
    virtual void Show() {}
    virtual void Hide() {}

    std::string UIName;
    eng::Ref<UIHostBase> host;
    eng::Ref<eng::GameObject> rootObject;
    TransformRef transform;
};
