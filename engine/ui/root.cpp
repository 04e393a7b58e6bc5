/*
 * Turns pointer events into hover, press, drag, drop and click notices on scene objects, and
 * converts between screen pixels and design units. Dispatch hands an event to Press, Move or
 * Release, which find the target with a hit test and call its handlers through Notify. They share
 * one static PointerState, so what Press stores is what later moves and the release act on. Hit
 * tests walk a cached index of the active tree and sort the colliders found by DrawOrder. Handlers
 * may change the scene, so targets are kept as Ref and read again between notices.
 */
#include "engine/ui/root.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/controls.h"
#include "engine/ui/grid.h"
#include "engine/ui/scene_walk.h"
#include "engine/world.h"

namespace eng::ui {

// --- screen -----------------------------------------------------------------------

// The screen is the engine's render target (eng::Screen).
void UIRoot::SetScreenPixels(int width, int height) {
    Screen::SetScreenSize(std::max(1, width), std::max(1, height));
}
int UIRoot::screenPixelWidth() {
    return std::max(1, Screen::width());
}
// At least 1 even when the screen reports 0, because PixelScale, ScreenSize and the size
// adjustment depend on dividing by or with it.
int UIRoot::screenPixelHeight() {
    return std::max(1, Screen::height());
}
float UIRoot::PixelScale() {
    return static_cast<float>(screenPixelHeight()) / kDesignHeight;
}
// The width follows the aspect: 1000 x 2000 pixels give 1334 * 1000 / 2000 = 667 units.
Vector2 UIRoot::ScreenSize() {
    return {static_cast<float>(kDesignHeight) * static_cast<float>(screenPixelWidth()) /
                static_cast<float>(screenPixelHeight()),
            static_cast<float>(kDesignHeight)};
}
// Design units have their origin at the screen centre with y up, hence the reversed subtraction
// for y. On a 1500 x 2668 screen the scale is 2, and pixel (0, 0) becomes (-375, 667).
Vector2 UIRoot::ScreenToUi(Vector2 s) {
    float k = PixelScale();
    return {(s.x - static_cast<float>(screenPixelWidth()) / 2) / k,
            (static_cast<float>(screenPixelHeight()) / 2 - s.y) / k};
}
Vector2 UIRoot::UiToScreen(Vector2 u) {
    float k = PixelScale();
    return {static_cast<float>(screenPixelWidth()) / 2 + u.x * k,
            static_cast<float>(screenPixelHeight()) / 2 - u.y * k};
}

// Uses manualHeight, so it is the inverse of PixelScale only while manualHeight equals the design
// height; a 2668 pixel screen then gives 0.5.
float UIRoot::pixelSizeAdjustment() const {
    return static_cast<float>(manualHeight) / static_cast<float>(screenPixelHeight());
}

UIRoot* UIRoot::instance() {
    for (auto& r : World::Get().roots())
        if (!r->IsDestroyed())
            if (auto* u = r->GetComponentInChildren<UIRoot>(true)) return u;
    return nullptr;
}

// Prefers the root above the object, then the first root in the scene. With neither, the design
// height stands in for manualHeight.
float UIRoot::GetPixelSizeAdjustment(const GameObject* go) {
    UIRoot* r = go ? go->GetComponentInParent<UIRoot>() : nullptr;
    if (!r) r = instance();
    return r ? r->pixelSizeAdjustment()
             : static_cast<float>(kDesignHeight) / static_cast<float>(screenPixelHeight());
}

// --- scene index ----------------------------------------------------------------------

namespace detail {

void SceneIndex::Build() {
    index_.clear();
    indexed_ = false;
    order_.clear();
    auto walk = [&](auto& self, GameObject* g) -> void {
        // Returning before the children are visited leaves out the whole subtree of an inactive or
        // destroyed object.
        if (g->IsDestroyed() || !g->activeSelf()) return;
        order_.push_back(g);
        for (auto& ch : g->children()) self(self, ch.get());
    };
    for (auto& r : World::Get().roots()) walk(walk, r.get());
    // Records which tree this order belongs to; Current compares it to decide on a rebuild.
    version_ = eng::detail::treeVersion;
}

// The map is filled on the first lookup after a build, so a walk that needs no numbers doesn't pay
// for it. Gives -1 for an object outside the index, such as an inactive one.
int SceneIndex::Of(const GameObject* go) const {
    if (!indexed_) {
        index_.reserve(order_.size());
        for (size_t i = 0; i < order_.size(); ++i) index_.emplace(order_[i], static_cast<int>(i));
        indexed_ = true;
    }
    auto it = index_.find(go);
    return it == index_.end() ? -1 : it->second;
}

// The one shared index is rebuilt in place, so a reference held across a tree change shows the new
// order after the next call.
const SceneIndex& SceneIndex::Current() {
    static SceneIndex current;
    if (current.version_ != eng::detail::treeVersion) current.Build();
    return current;
}

UIPanel* NearestPanel(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* p = g->GetComponent<UIPanel>()) return p;
    return nullptr;
}

// Collected from the inside out, then reversed, because DrawOrder compares outermost panels first.
// A nested chain {(0, 1), (5, 3)} sorts above its parent's {(0, 1)}, since with an equal start the
// longer vector is the greater.
std::vector<std::pair<int, int>> PanelChain(const UIPanel* p, const SceneIndex& idx) {
    std::vector<std::pair<int, int>> chain;
    for (; p; p = p->parentPanel()) chain.emplace_back(p->depth, idx.Of(p->gameObject()));
    std::reverse(chain.begin(), chain.end());
    return chain;
}

DrawOrder OrderOf(const UIWidget* w, const SceneIndex& idx) {
    DrawOrder o;
    o.panels = PanelChain(w->panel(), idx);
    o.widgetDepth = w->depth;
    o.widgetIndex = idx.Of(w->gameObject());
    return o;
}

DrawOrder ColliderOrder(const GameObject* go, const SceneIndex& idx) {
    if (auto* w = WidgetOf(go)) return OrderOf(w, idx);
    std::optional<DrawOrder> best;
    for (auto* w : go->GetComponentsInChildren<UIWidget>(false)) {
        if (!w->enabled()) continue;
        DrawOrder o = OrderOf(w, idx);
        if (!best || *best < o) best = std::move(o);
    }
    if (best) return *best;
    // With no widget to go by, widgetDepth stays at INT_MIN, which puts the collider beneath the
    // panel's widgets of any higher depth.
    DrawOrder o;
    o.panels = PanelChain(NearestPanel(go), idx);
    o.widgetIndex = idx.Of(go);
    return o;
}

}  // namespace detail

// --- dispatcher -------------------------------------------------------------------------

namespace {

// Carries one pointer's state between events. moved is the greatest distance from pressAt in
// screen pixels, and down is true even when the press hit nothing.
struct PointerState {
    Ref<GameObject> pressed;
    Ref<GameObject> hovered;
    Ref<GameObject> lastOver;  // what the pressed pointer is over, for drag out / over
    Ref<GameObject> current;
    Vector2 pressAt;
    Vector2 last;
    float moved = 0;
    bool dragging = false;
    bool down = false;
};
PointerState& S() {
    static PointerState s;
    return s;
}

// Sends a notice to every enabled handler on the object, in order; a handler
// that throws is logged and the others still run.
template <class F>
void Notify(GameObject* go, F&& f) {
    if (!go || go->IsDestroyed()) return;
    // Loops over a copy of the list, so a handler may add or remove components without upsetting
    // the iteration.
    auto comps = go->components();
    for (auto& c : comps) {
        if (c->IsDestroyed() || !c->enabled()) continue;
        auto* h = c->As<UIEventHandler>();
        if (!h) continue;
        try {
            f(h);
        } catch (...) {
            Log::CurrentException();
        }
        // A handler may have destroyed the object; the remaining ones then get no notice.
        if (go->IsDestroyed()) return;
    }
}

// The scroll view that a drag on `go` moves (not for items that drag themselves).
UIScrollView* ScrollViewFor(GameObject* go) {
    if (!go || go->GetComponent<UIDragDropItem>()) return nullptr;
    // An interactive slider uses the drag itself, so the view around it must not scroll as well.
    if (auto* s = go->GetComponent<UISlider>(); s && s->interactive) return nullptr;
    // The nearest scroll view decides: if it is inactive the drag scrolls nothing, and views
    // further out are not tried.
    for (GameObject* g = go; g; g = g->parent())
        if (auto* sv = g->GetComponent<UIScrollView>()) return sv->isActiveAndEnabled() ? sv : nullptr;
    return nullptr;
}

void SetHovered(GameObject* go) {
    GameObject* old = S().hovered.get();
    if (old == go) return;
    // Stored before the notices go out, so hoveredObject already names the new object while the
    // old one handles OnHover(false).
    S().hovered = Ref<GameObject>(go);
    if (old) Notify(old, [](UIEventHandler* h) { h->OnHover(false); });
    if (go) Notify(go, [](UIEventHandler* h) { h->OnHover(true); });
}

// Screen y runs down and UI y runs up, so y changes sign. At scale 2, going from (100, 100) to
// (120, 90) gives (10, 5).
Vector2 UiDelta(Vector2 from, Vector2 to) {
    float k = UIRoot::PixelScale();
    return {(to.x - from.x) / k, -(to.y - from.y) / k};
}

void Press(const PointerEvent& e) {
    auto& s = S();
    GameObject* hit = UICamera::HitTest(e.screen);
    // The state is complete before any handler runs, so one that asks for pressedObject or
    // currentObject sees this press.
    s.current = Ref<GameObject>(hit);
    s.down = true;
    s.pressed = Ref<GameObject>(hit);
    s.lastOver = Ref<GameObject>(hit);
    s.pressAt = e.screen;
    s.moved = 0;
    s.dragging = false;
    // Pressing anywhere else takes the keyboard from the selected field.
    if (UIInput* in = UIInput::selection(); in && in->gameObject() != hit) in->SetSelected(false);
    SetHovered(hit);
    if (hit) Notify(hit, [](UIEventHandler* h) { h->OnPress(true); });
}

void Move(const PointerEvent& e, Vector2 prev) {
    auto& s = S();
    if (!s.down) {
        GameObject* hit = UICamera::HitTest(e.screen);
        s.current = Ref<GameObject>(hit);
        SetHovered(hit);
        return;
    }
    GameObject* pressed = s.pressed.get();
    // Keeps the maximum, not the present distance: going 50 pixels away and back still leaves 50,
    // so the release won't click.
    s.moved = std::max(s.moved, (e.screen - s.pressAt).Length());
    if (!pressed) return;
    Vector2 delta = UiDelta(prev, e.screen);
    // Steps of 5 and 5 pixels in one direction do nothing at first, then reach 10, above the
    // threshold of 8; the first delta covers all 10.
    if (!s.dragging && s.moved > UICamera::kDragThreshold) {
        s.dragging = true;
        Notify(pressed, [](UIEventHandler* h) { h->OnDragStart(); });
        // Notify reaches only the pressed object's own components, so a scroll view further up is
        // called directly. One on the pressed object itself is left to Notify.
        if (auto* sv = ScrollViewFor(pressed); sv && sv->gameObject() != pressed) sv->OnDragStart();
        // The drag starts from the press point.
        delta = UiDelta(s.pressAt, e.screen);
    }
    if (!s.dragging) return;
    // Read again, since the drag start handlers may have destroyed the object or reset the pointer
    // state.
    pressed = s.pressed.get();
    if (!pressed) return;
    Notify(pressed, [&](UIEventHandler* h) { h->OnDrag(delta); });
    if (auto* sv = ScrollViewFor(pressed); sv && sv->gameObject() != pressed) sv->OnDrag(delta);
    GameObject* hit = UICamera::HitTest(e.screen);
    s.current = Ref<GameObject>(hit);
    GameObject* over = s.lastOver.get();
    // Out and over are sent only when the object under the pointer changes, first to the one left
    // and then to the one entered; both receive the dragged object.
    if (hit != over) {
        GameObject* dragged = s.pressed.get();
        if (over) Notify(over, [&](UIEventHandler* h) { h->OnDragOut(dragged); });
        if (hit) Notify(hit, [&](UIEventHandler* h) { h->OnDragOver(dragged); });
        s.lastOver = Ref<GameObject>(hit);
    }
}

void Release(const PointerEvent& e) {
    auto& s = S();
    if (!s.down) return;
    // Cleared before the handlers run, so isDragging is already false in OnDragEnd and OnDrop. The
    // pressed object stays set until after the click.
    s.down = false;
    GameObject* pressed = s.pressed.get();
    bool wasDragging = s.dragging;
    s.dragging = false;
    if (!pressed) {
        s.pressed.reset();
        SetHovered(nullptr);
        return;
    }
    Ref<GameObject> pressedRef(pressed);
    // Hit test before the drag ends: a dragged item's collider is still off,
    // so this finds the surface it is dropped on.
    GameObject* hit = UICamera::HitTest(e.screen);
    Ref<GameObject> hitRef(hit);
    s.current = Ref<GameObject>(hit);
    if (wasDragging) Notify(pressed, [](UIEventHandler* h) { h->OnDragEnd(); });
    // OnDragEnd may have destroyed either object, so both are taken from their Ref again before
    // the drop.
    hit = hitRef.get();
    if (wasDragging && hit && hit != pressedRef.get()) {
        GameObject* dragged = pressedRef.get();
        Notify(hit, [&](UIEventHandler* h) { h->OnDrop(dragged); });
    }
    if (GameObject* p = pressedRef.get()) {
        Notify(p, [](UIEventHandler* h) { h->OnPress(false); });
        if (auto* sv = ScrollViewFor(p); sv && sv->gameObject() != p) sv->OnPress(false);
    }
    GameObject* p = pressedRef.get();
    // The drag threshold is lower than the click threshold, so a 20 pixel drag released over the
    // same object sends both OnDragEnd and a click, while 40 pixels or more send no click.
    if (p && hit == p && s.moved < UICamera::kClickThreshold) UICamera::SendClick(p);
    s.pressed.reset();
    s.lastOver.reset();
    // The pointer is a finger: lifting it ends the hover (a mouse moving
    // over objects afterwards hovers them again).
    SetHovered(nullptr);
}

}  // namespace

void UICamera::Dispatch(const PointerEvent& e) {
    if (e.pointerId != 0) return;  // one pointer: the mouse or the first finger
    // The old position is saved for Move's delta before being replaced, so lastPointerScreen gives
    // the current event's position inside handlers.
    Vector2 prev = S().last;
    S().last = e.screen;
    switch (e.phase) {
        case PointerPhase::Press:
            Press(e);
            break;
        case PointerPhase::Move:
            Move(e, prev);
            break;
        case PointerPhase::Release:
            Release(e);
            break;
    }
}

std::vector<GameObject*> UICamera::HitTestAll(Vector2 screen) {
    const detail::SceneIndex& idx = detail::SceneIndex::Current();
    Vector2 p = UIRoot::ScreenToUi(screen);
    std::vector<std::pair<DrawOrder, GameObject*>> hits;
    idx.ForEach([&](GameObject* go) {
        auto* c = go->GetComponent<BoxCollider>();
        if (!c || !c->isActiveAndEnabled()) return;
        if (!c->worldRect().Contains(p)) return;
        // A collider scrolled out of its panel's clip area can't be hit there, even though its
        // rectangle contains the point.
        if (UIPanel* panel = detail::NearestPanel(go))
            if (auto clip = panel->worldClip(); clip && !clip->Contains(p)) return;
        hits.emplace_back(detail::ColliderOrder(go, idx), go);
    });
    // The operands are swapped to sort topmost first; equal orders keep their tree order.
    std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return b.first < a.first; });
    std::vector<GameObject*> out;
    for (auto& h : hits) out.push_back(h.second);
    return out;
}

GameObject* UICamera::HitTest(Vector2 screen) {
    auto all = HitTestAll(screen);
    return all.empty() ? nullptr : all.front();
}

void UICamera::SendClick(GameObject* go) {
    if (!go || go->IsDestroyed()) return;
    // A button that refuses the click stops it for every handler on the object, not just for
    // itself.
    if (auto* b = go->GetComponent<UIButton>())
        if (!b->AcceptClick()) return;
    Notify(go, [](UIEventHandler* h) { h->OnClick(); });
}

GameObject* UICamera::hoveredObject() {
    return S().hovered.get();
}
bool UICamera::IsHighlighted(const GameObject* go) {
    return go && S().hovered.get() == go;
}
GameObject* UICamera::pressedObject() {
    return S().pressed.get();
}
GameObject* UICamera::currentObject() {
    return S().current.get();
}
bool UICamera::isDragging() {
    return S().dragging;
}
Vector2 UICamera::lastPointerScreen() {
    return S().last;
}

void UICamera::Reset() {
    // Drops the state without notices: a hovered object gets no OnHover(false) and a drag gets no
    // OnDragEnd.
    S() = PointerState{};
}

}  // namespace eng::ui
