/*
 * Lays out anchored rectangles and routes pointer events to the buttons on them. A rectangle is
 * worked out from its nearest ancestor rectangle on every request, with nothing cached. Dispatch
 * finds the topmost button, updates hover on all buttons, then handles the phase; a click needs
 * press and release on the same button, remembered in gPressed between calls.
 */
#include "engine/ui/canvas.h"

#include <vector>

#include "engine/hooks.h"
#include "engine/ui/root.h"
#include "engine/world.h"

namespace eng::ui {
namespace {
// Ancestors without a CanvasRect are skipped, so plain grouping objects do not affect layout.
CanvasRect* ParentCanvasRect(const GameObject* go) {
    for (GameObject* p = go->parent(); p; p = p->parent())
        if (auto* r = p->GetComponent<CanvasRect>()) return r;
    return nullptr;
}

// Every active, enabled canvas button in scene order (the last drawn on top).
void CollectButtons(GameObject* go, std::vector<CanvasButton*>& out) {
    if (!go->activeInHierarchy()) return;
    // The CanvasRect check is required: HitTest uses that component without testing for null.
    if (auto* b = go->GetComponent<CanvasButton>(); b && b->enabled() && go->GetComponent<CanvasRect>())
        out.push_back(b);
    for (auto& c : go->children()) CollectButtons(c.get(), out);
}
std::vector<CanvasButton*> AllButtons() {
    std::vector<CanvasButton*> out;
    for (auto& root : World::Get().roots()) CollectButtons(root.get(), out);
    return out;
}

Ref<CanvasButton> gPressed;
}  // namespace

Rect CanvasRect::ScreenCanvas() {
    Vector2 s = UIRoot::ScreenSize();
    // The origin is the screen's centre, so a 750 by 1334 canvas starts at (-375, -667).
    return {-s.x / 2, -s.y / 2, s.x, s.y};
}

Rect CanvasRect::ParentRect() const {
    if (auto* p = ParentCanvasRect(gameObject())) return p->WorldRect();
    return ScreenCanvas();
}

Rect CanvasRect::WorldRect() const {
    Rect p = ParentRect();
    float ax0 = p.x + anchorMin.x * p.width, ay0 = p.y + anchorMin.y * p.height;
    float ax1 = p.x + anchorMax.x * p.width, ay1 = p.y + anchorMax.y * p.height;
    // When the anchors span the parent, sizeDelta acts as a margin: anchors 0 to 1 in a 750 wide
    // parent with a delta of -20 give a width of 730, inset 10 on each side with a centred pivot.
    float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Vector2 CanvasRect::Size() const {
    Rect r = WorldRect();
    return {r.width, r.height};
}

float CanvasGroup::AlphaOf(const GameObject* go) {
    float a = 1;
    // Nested groups multiply, so 0.5 inside 0.5 gives 0.25; a disabled group counts as 1.
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* cg = g->GetComponent<CanvasGroup>(); cg && cg->enabled()) a *= cg->alpha;
    return a;
}

CanvasButton* CanvasButton::HitTest(Vector2 design) {
    auto all = AllButtons();
    // Walks backwards because the last button in scene order is drawn on top.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->gameObject()->GetComponent<CanvasRect>()->WorldRect().Contains(design)) return *it;
    return nullptr;
}

bool DispatchCanvasPointer(int phase, Vector2 design) {
    CanvasButton* hit = CanvasButton::HitTest(design);
    // Enter and exit follow the pointer over every button.
    for (CanvasButton* b : AllButtons()) {
        bool over = b == hit;
        // Handlers fire only on a change, so a pointer resting on a button reports a single enter.
        if (over == b->hovered) continue;
        b->hovered = over;
        auto fn = over ? b->onPointerEnter : b->onPointerExit;
        if (fn) fn();
    }
    auto p = static_cast<PointerPhase>(phase);
    if (p == PointerPhase::Press) {
        // Pressing outside every button stores null, which forgets any earlier press.
        gPressed = hit;
        return hit != nullptr;
    }
    if (p == PointerPhase::Release) {
        CanvasButton* pressed = gPressed.get();
        gPressed.reset();
        if (pressed && pressed == hit) {
            if (auto fn = hit->onClick) fn();
            return true;
        }
        // Pressing one button and releasing over another clicks neither, yet the event is reported
        // as taken.
        return pressed != nullptr || hit != nullptr;
    }
    return hit != nullptr;
}

}  // namespace eng::ui
