/*
 * Places child objects in grid cells, and scrolls content beneath a clip that stays put on screen.
 * A grid enters a shared list on construction and leaves it on destruction; setting its flag
 * defers the layout to the next late update. The scroll view turns drags into a paired move of its
 * transform and its panel's clip offset. Its reset and restrict steps compare content bounds with
 * the clip in local space, then go through that same paired move.
 */
#include "engine/ui/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::ui {

namespace {
// Never destroyed: grids held by statics end after every other static.
std::vector<UIGrid*>& Grids() {
    static auto* grids = new std::vector<UIGrid*>;
    return *grids;
}
}  // namespace

UIGrid::UIGrid() {
    Register();
}
void UIGrid::Register() {
    Grids().push_back(this);
}
UIGrid::~UIGrid() {
    auto& g = Grids();
    // Both constructors register, so the pointer is found here; erasing end() would be undefined
    // behaviour.
    g.erase(std::find(g.begin(), g.end(), this));
}
// This is the live list, not a copy: creating or destroying a grid while iterating over it
// invalidates the iterators.
const std::vector<UIGrid*>& UIGrid::All() {
    return Grids();
}

void UIGrid::Reposition() {
    // Cleared before the work, so a request made from onReposition survives until the next
    // LateUpdate.
    repositionNow = false;
    GameObject* go = gameObject();
    if (!go) return;
    std::vector<Transform*> list;
    for (auto& ch : go->children()) {
        if (ch->IsDestroyed()) continue;
        // Tests the child's own flag, so a grid under an inactive parent can still lay out its
        // children.
        if (hideInactive && !ch->activeSelf()) continue;
        list.push_back(ch->transform());
    }
    int x = 0, y = 0, maxX = 0, maxY = 0;
    for (Transform* t : list) {
        float z = t->localPosition.z;
        // x counts along a line and y counts lines; Vertical swaps their roles. With maxPerLine 3
        // and 200-unit cells, the sixth child has x = 2, y = 1 and lands at (400, -200), or at
        // (200, -400) when Vertical.
        if (arrangement == Arrangement::Horizontal)
            t->localPosition = {cellWidth * static_cast<float>(x), -cellHeight * static_cast<float>(y), z};
        else
            t->localPosition = {cellWidth * static_cast<float>(y), -cellHeight * static_cast<float>(x), z};
        // Taken before x advances, so the maxima are the highest indexes used, not counts.
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        if (++x >= maxPerLine && maxPerLine > 0) {
            x = 0;
            ++y;
        }
    }
    // The first cell already sits at the origin for TopLeft. For an offset of (0.5, 0.5) with
    // three columns and two rows of 200 units, fx = 200 and fy = -100, so the first cell moves to
    // (-200, 100).
    if (pivot != Pivot::TopLeft && !list.empty()) {
        Vector2 po = PivotOffset(pivot);
        float fx, fy;
        if (arrangement == Arrangement::Horizontal) {
            fx = po.x * static_cast<float>(maxX) * cellWidth;
            fy = -static_cast<float>(maxY) * cellHeight * (1 - po.y);
        } else {
            fx = po.x * static_cast<float>(maxY) * cellWidth;
            fy = -static_cast<float>(maxX) * cellHeight * (1 - po.y);
        }
        for (Transform* t : list) {
            t->localPosition.x -= fx;
            t->localPosition.y -= fy;
        }
    }
    if (onReposition) onReposition();
}

void UIGrid::Start() {
    Reposition();
}

void UIGrid::LateUpdate() {
    if (repositionNow) Reposition();
}

// --- scroll view ----------------------------------------------------------------

namespace {
UIPanel* OwnPanel(const Component* c) {
    return c->gameObject() ? c->gameObject()->GetComponent<UIPanel>() : nullptr;
}

// The clip rectangle in the scroll view's local space.
Rect LocalClip(const UIPanel* p) {
    return {p->clipCenter.x + p->clipOffset.x - p->clipSize.x / 2,
            p->clipCenter.y + p->clipOffset.y - p->clipSize.y / 2, p->clipSize.x, p->clipSize.y};
}
}  // namespace

Rect UIScrollView::ContentBounds() const {
    GameObject* go = gameObject();
    if (!go) return {};
    Vector3 origin = go->transform()->position();
    Vector3 s = go->transform()->lossyScale();
    // A zero scale is replaced by 1 to keep the divisions below finite.
    float sx = s.x != 0 ? std::fabs(s.x) : 1, sy = s.y != 0 ? std::fabs(s.y) : 1;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    bool any = false;
    for (auto* w : go->GetComponentsInChildren<UIWidget>(false)) {
        // Widgets on the scroll view's own object are not content and must not widen the bounds.
        if (w->gameObject() == go || !w->enabled()) continue;
        Rect r = w->worldRect();
        if (r.width <= 0 && r.height <= 0) continue;
        any = true;
        x0 = std::min(x0, (r.x - origin.x) / sx);
        y0 = std::min(y0, (r.y - origin.y) / sy);
        x1 = std::max(x1, (r.x + r.width - origin.x) / sx);
        y1 = std::max(y1, (r.y + r.height - origin.y) / sy);
    }
    if (!any) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void UIScrollView::MoveRelative(Vector2 delta) {
    if (movement == Movement::Horizontal) delta.y = 0;
    if (movement == Movement::Vertical) delta.x = 0;
    GameObject* go = gameObject();
    if (!go) return;
    Transform* t = go->transform();
    // The position is in the parent's space and the clip offset in the object's own, so each
    // divides by a different scale. With a parent scale of 2 and an own total scale of 1, a delta
    // of 10 adds 5 to localPosition and takes 10 from clipOffset.
    Vector3 ps = t->parent() ? t->parent()->lossyScale() : Vector3::one();
    Vector3 s = t->lossyScale();
    // Local delta of the object; the clip moves back by the same amount in its
    // own space so that it stays where it is on screen.
    float lx = ps.x != 0 ? delta.x / ps.x : 0, ly = ps.y != 0 ? delta.y / ps.y : 0;
    t->localPosition.x += lx;
    t->localPosition.y += ly;
    if (auto* p = OwnPanel(this)) {
        p->clipOffset.x -= s.x != 0 ? delta.x / s.x : 0;
        p->clipOffset.y -= s.y != 0 ? delta.y / s.y : 0;
    }
}

void UIScrollView::RestrictWithinBounds() {
    UIPanel* p = OwnPanel(this);
    if (!p || !p->clips()) return;
    Rect c = LocalClip(p), b = ContentBounds();
    if (b.width <= 0 && b.height <= 0) return;
    // For content starting at 0 with width 500 and a clip at -30 with width 200, shift.x is 30:
    // the content goes 30 left and the clip edge meets it at 0.
    Vector2 shift{0, 0};  // how far the clip must move (local space)
    if (b.width <= c.width)
        shift.x = b.x - c.x;  // short content sits at the left
    else if (c.x < b.x)
        shift.x = b.x - c.x;
    else if (c.x + c.width > b.x + b.width)
        shift.x = (b.x + b.width) - (c.x + c.width);
    float ct = c.y + c.height, bt = b.y + b.height;
    if (b.height <= c.height)
        shift.y = bt - ct;  // short content sits at the top
    else if (ct > bt)
        shift.y = bt - ct;
    else if (c.y < b.y)
        shift.y = b.y - c.y;
    Vector3 s = transform()->lossyScale();
    // Moving the clip one way over the content means moving the content the other way; the scale
    // turns local units back into the units MoveRelative takes, which also drops the locked axis.
    MoveRelative({-shift.x * s.x, -shift.y * s.y});
}

void UIScrollView::ResetPosition() {
    UIPanel* p = OwnPanel(this);
    if (!p) return;
    Rect c = LocalClip(p), b = ContentBounds();
    Vector2 shift{b.x - c.x, (b.y + b.height) - (c.y + c.height)};
    Vector3 s = transform()->lossyScale();
    MoveRelative({-shift.x * s.x, -shift.y * s.y});
}

void UIScrollView::OnDrag(Vector2 delta) {
    MoveRelative(delta);
}

void UIScrollView::OnPress(bool pressed) {
    // Limits apply on release only, so content may be pulled past its edge while held.
    if (!pressed && restrictWithinPanel) RestrictWithinBounds();
}

}  // namespace eng::ui
