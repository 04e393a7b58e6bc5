#pragma once
// Buttons, the per-object event listener and drag-and-drop items.
#include <functional>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/ui/widget.h"

namespace eng::ui {

// A clickable object. A button gates every click on its object: while it is
// disabled, or within `kClickInterval` seconds of scaled game time after its
// last accepted click, no click handler of the object runs (the listener's
// included). Objects without a button are never gated.
class UIButton : public Component, public UIEventHandler {
    QORV_COMPONENT(UIButton)
  public:
    static constexpr double kClickInterval = 0.3;

    UIButton() = default;
    UIButton(const UIButton& o);

    bool isEnabled() const { return enabled_; }
    // A disabled button ignores clicks and shows its disabled look.
    void SetIsEnabled(bool on) { enabled_ = on; }

    int dataId = 0;          // an integer the game stores on the button
    std::string clickSound;  // played through the click-sound hook

    // The widget tinted by the button's state (default: the object's own).
    PathRef<UIWidget> tweenTarget;
    Color hoverTint{0.9f, 0.9f, 0.9f, 1};
    Color pressedTint{0.75f, 0.75f, 0.75f, 1};
    Color disabledTint{0.5f, 0.5f, 0.5f, 1};

    std::vector<Callback<void()>> onClick;

    // Called by the dispatcher before the object's click handlers run: true
    // when the click is accepted (it then records the time and plays the sound).
    bool AcceptClick();
    double lastClickTime() const { return lastClick_; }

    // The game installs how a click sound is played; the toolkit never calls
    // up into the game by itself.
    static void SetClickSoundHook(std::function<void(const std::string&)> hook);

    void OnPress(bool pressed) override;
    void OnHover(bool over) override;
    void OnClick() override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    bool enabled_ = true;
    bool pressed_ = false;
    bool hovered_ = false;
    double lastClick_ = -1e18;
};

// The per-object event listener: settable handlers, one per kind of notice.
class UIEventListener : public Component, public UIEventHandler {
    QORV_COMPONENT(UIEventListener)
  public:
    using VoidDelegate = Callback<void(GameObject*)>;
    using BoolDelegate = Callback<void(GameObject*, bool)>;
    using VectorDelegate = Callback<void(GameObject*, Vector2)>;
    using ObjectDelegate = Callback<void(GameObject*, GameObject*)>;

    UIEventListener() = default;
    // Handlers set by code stay with their object: a copy starts with none.
    UIEventListener(const UIEventListener& o) : Component(o), UIEventHandler(o) {}

    // The listener of `go`, added when it has none.
    static UIEventListener* Get(GameObject* go);

    VoidDelegate onClick;
    BoolDelegate onPress;
    BoolDelegate onHover;
    BoolDelegate onSelect;
    VoidDelegate onDragStart;
    VectorDelegate onDrag;
    VoidDelegate onDragOut;  // the pointer, dragging, left this object
    VoidDelegate onDragOver;
    VoidDelegate onDragEnd;
    ObjectDelegate onDrop;  // (this object, the dragged object)

    void OnPress(bool pressed) override;
    void OnClick() override;
    void OnHover(bool over) override;
    void OnSelect(bool selected) override;
    void OnDragStart() override;
    void OnDrag(Vector2 delta) override;
    void OnDragOut(GameObject* dragged) override;
    void OnDragOver(GameObject* dragged) override;
    void OnDragEnd() override;
    void OnDrop(GameObject* dragged) override;
};

// An object the player can drag and drop onto a surface. While dragged it
// follows the pointer and its collider is off, so the surface under the
// pointer can be found; on release it gets the surface (or null).
class UIDragDropItem : public Component, public UIEventHandler {
    QORV_COMPONENT(UIDragDropItem)
  public:
    UIDragDropItem() = default;
    UIDragDropItem(const UIDragDropItem&) = default;

    bool isDragging() const { return dragging_; }

    void OnDragStart() override;
    void OnDrag(Vector2 delta) override;
    void OnDragEnd() override;

  protected:
    // Base behaviour: switch the collider off (start) and on again (release).
    virtual void OnDragDropStart();
    virtual void OnDragDropRelease(GameObject* surface);

  private:
    bool dragging_ = false;
};

}  // namespace eng::ui
