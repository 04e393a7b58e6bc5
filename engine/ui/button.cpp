/*
 * Turns the pointer notices of an object into clicks, tints, callbacks and drags. For a button,
 * AcceptClick decides whether a click counts and OnClick then runs the handlers, while press and
 * hover only set flags that LateUpdate turns into a tint. The listener forwards each notice to a
 * settable handler. A drag item moves with the pointer and looks up the surface below it on
 * release.
 */
#include "engine/ui/button.h"

#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/root.h"

namespace eng::ui {

namespace {
// One hook is shared by all buttons; it is empty until installed, and clicks are then silent.
std::function<void(const std::string&)>& SoundHook() {
    static std::function<void(const std::string&)> h;
    return h;
}
}  // namespace

void UIButton::SetClickSoundHook(std::function<void(const std::string&)> hook) {
    SoundHook() = std::move(hook);
}

// A copy is a fresh button: never clicked, not pressed, and without the
// click handlers code set on the original.
UIButton::UIButton(const UIButton& o)
    : Component(o),
      UIEventHandler(o),
      dataId(o.dataId),
      clickSound(o.clickSound),
      tweenTarget(o.tweenTarget),
      hoverTint(o.hoverTint),
      pressedTint(o.pressedTint),
      disabledTint(o.disabledTint),
      enabled_(o.enabled_) {}

bool UIButton::AcceptClick() {
    // Both the button's own flag and the component's enabled state must be on.
    if (!enabled_ || !enabled()) return false;
    double now = Time::time();
    // After a click accepted at 10.0 s, one at 10.2 s is refused and one at 10.4 s passes. A
    // refused click leaves lastClick_ alone, so rapid tapping does not extend the wait.
    if (now - lastClick_ < kClickInterval) return false;
    lastClick_ = now;
    if (!clickSound.empty() && SoundHook()) {
        // A hook that throws is logged and the click still counts.
        try {
            SoundHook()(clickSound);
        } catch (...) {
            Log::CurrentException();
        }
    }
    return true;
}

void UIButton::OnPress(bool pressed) {
    pressed_ = pressed;
}
void UIButton::OnHover(bool over) {
    hovered_ = over;
}

void UIButton::OnClick() {
    // Iterating over a copy lets a handler add or remove entries in onClick without upsetting the
    // loop.
    auto list = onClick;
    for (auto& cb : list)
        if (cb) cb();
}

void UIButton::LateUpdate() {
    // The tint is rewritten on each call, so a stateTint set elsewhere on this widget does not
    // last. Disabled wins over pressed, and pressed over hovered.
    UIWidget* target = tweenTarget.empty() ? WidgetOf(gameObject()) : tweenTarget.Get(this);
    if (!target) return;
    if (!enabled_)
        target->stateTint = disabledTint;
    else if (pressed_)
        target->stateTint = pressedTint;
    else if (hovered_)
        target->stateTint = hoverTint;
    else
        target->stateTint = Color::white();
}

void UIButton::OnDisable() {
    // Clearing the flags keeps a button that was disabled while held from looking pressed when it
    // comes back.
    pressed_ = hovered_ = false;
    UIWidget* target = tweenTarget.empty() ? WidgetOf(gameObject()) : tweenTarget.Get(this);
    if (target) target->stateTint = Color::white();
}

// --- listener -------------------------------------------------------------------

UIEventListener* UIEventListener::Get(GameObject* go) {
    // A null object gives a null listener, so check the result before setting handlers.
    return go ? go->GetOrAddComponent<UIEventListener>() : nullptr;
}

void UIEventListener::OnPress(bool pressed) {
    if (onPress) onPress(gameObject(), pressed);
}
void UIEventListener::OnClick() {
    if (onClick) onClick(gameObject());
}
void UIEventListener::OnHover(bool over) {
    if (onHover) onHover(gameObject(), over);
}
void UIEventListener::OnSelect(bool selected) {
    if (onSelect) onSelect(gameObject(), selected);
}
void UIEventListener::OnDragStart() {
    if (onDragStart) onDragStart(gameObject());
}
void UIEventListener::OnDrag(Vector2 delta) {
    if (onDrag) onDrag(gameObject(), delta);
}
void UIEventListener::OnDragOut(GameObject*) {
    if (onDragOut) onDragOut(gameObject());
}
void UIEventListener::OnDragOver(GameObject*) {
    if (onDragOver) onDragOver(gameObject());
}
void UIEventListener::OnDragEnd() {
    if (onDragEnd) onDragEnd(gameObject());
}
void UIEventListener::OnDrop(GameObject* dragged) {
    if (onDrop) onDrop(gameObject(), dragged);
}

// --- drag and drop ----------------------------------------------------------------

void UIDragDropItem::OnDragStart() {
    // Set before the hook runs, so an override already sees isDragging() as true; OnDragEnd
    // likewise clears it before the release hook.
    dragging_ = true;
    OnDragDropStart();
}

void UIDragDropItem::OnDrag(Vector2 delta) {
    if (!dragging_ || !transform()) return;
    Transform* t = transform();
    Vector3 ps = t->parent() ? t->parent()->lossyScale() : Vector3::one();
    // The delta is divided by the parent's scale to get local units: 10 units under a parent
    // scaled by 2 move the item by 5. A zero scale gives no movement.
    t->localPosition.x += ps.x != 0 ? delta.x / ps.x : 0;
    t->localPosition.y += ps.y != 0 ? delta.y / ps.y : 0;
}

void UIDragDropItem::OnDragEnd() {
    if (!dragging_) return;
    dragging_ = false;
    // The item's collider is off, so this is the surface under the pointer.
    GameObject* surface = UICamera::HitTest(UICamera::lastPointerScreen());
    OnDragDropRelease(surface);
}

void UIDragDropItem::OnDragDropStart() {
    // An override that skips this base call leaves the collider on, and the hit test at release
    // may then find the item itself.
    if (auto* c = GetComponent<BoxCollider>()) c->SetEnabled(false);
}

void UIDragDropItem::OnDragDropRelease(GameObject*) {
    if (auto* c = GetComponent<BoxCollider>()) c->SetEnabled(true);
}

}  // namespace eng::ui
