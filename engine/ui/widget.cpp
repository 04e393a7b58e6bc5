/*
 * Computes where interface rectangles lie, how opaque they are and what clips them, from the
 * object tree. Local rectangles come from size and pivot, and become world rectangles through the
 * transform's position and absolute scale, with rotation not applied. Alpha, the owning panel and
 * clipping are found by walking up the parents on each call, so moving an object under another
 * parent needs no update here. Colliders without a size reuse the widget's rectangle, which keeps
 * hit areas in line with what is laid out.
 */
#include "engine/ui/widget.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

// Y points up, so the top row has y = 1 and the bottom row y = 0.
Vector2 PivotOffset(Pivot p) {
    switch (p) {
        case Pivot::TopLeft:
            return {0, 1};
        case Pivot::Top:
            return {0.5f, 1};
        case Pivot::TopRight:
            return {1, 1};
        case Pivot::Left:
            return {0, 0.5f};
        case Pivot::Center:
            return {0.5f, 0.5f};
        case Pivot::Right:
            return {1, 0.5f};
        case Pivot::BottomLeft:
            return {0, 0};
        case Pivot::Bottom:
            return {0.5f, 0};
        case Pivot::BottomRight:
            return {1, 0};
    }
    return {0.5f, 0.5f};
}

// Walks one part at a time; "../x" goes to the parent, then to its child x. Empty parts and "."
// are skipped, so a leading slash does not mean the root. Null when a step finds nothing or ".."
// leaves the tree.
GameObject* FindRelative(GameObject* from, std::string_view path) {
    GameObject* cur = from;
    while (cur && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (part == "..") {
            cur = cur->parent();
        } else if (!part.empty() && part != ".") {
            GameObject* next = nullptr;
            // Among children sharing a name, the first one not destroyed wins.
            for (auto& ch : cur->children())
                if (!ch->IsDestroyed() && ch->name() == part) {
                    next = ch.get();
                    break;
                }
            cur = next;
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur;
}

UIWidget* WidgetOf(const GameObject* go) {
    return go ? go->GetComponent<UIWidget>() : nullptr;
}

namespace {
// Product of the alphas of every rectangle on `go` and above it.
float AlphaFrom(const GameObject* go) {
    // A widget and a panel on the same object both multiply in.
    float a = 1;
    for (const GameObject* g = go; g; g = g->parent())
        for (auto& c : g->components())
            if (!c->IsDestroyed())
                if (auto* r = c->As<const UIRect>()) a *= r->alpha();
    return a;
}
}  // namespace

float UIRect::finalAlpha() const {
    const GameObject* go = gameObject();
    if (!go) return alpha();
    float a = alpha();
    // A widget also takes the panel on its own object.
    if (dynamic_cast<const UIWidget*>(this))
        if (auto* p = go->GetComponent<UIPanel>()) a *= p->alpha();
    // Starts at the parent so that the own alpha is not counted twice. A widget of 0.5 with a
    // panel of 0.8 on its object, under a parent of 0.5, gives 0.2. A panel does not take the
    // widget on its own object.
    return a * AlphaFrom(go->parent());
}

// --- widget ---------------------------------------------------------------------

void UIWidget::SetWidth(int w) {
    // Negative sizes become 0, so rectangles built from them never have a negative extent.
    width_ = std::max(0, w);
}
void UIWidget::SetHeight(int h) {
    height_ = std::max(0, h);
}
void UIWidget::SetDimensions(int w, int h) {
    // Goes through the virtual setters, so a subclass's override sees this change too.
    SetWidth(w);
    SetHeight(h);
}

Rect UIWidget::localRect() const {
    Vector2 po = PivotOffset(pivot);
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // The corner is the bottom-left one: a 100 x 40 widget with pivot TopLeft gives {0, -40, 100,
    // 40}.
    return {-po.x * w, -po.y * h, w, h};
}

Rect UIWidget::worldRect() const {
    Rect l = localRect();
    const Transform* t = gameObject() ? gameObject()->transform() : nullptr;
    if (!t) return l;
    Vector3 p = t->position();
    Vector3 s = t->lossyScale();
    // The absolute scale keeps width and height positive on mirrored objects.
    float sx = std::fabs(s.x), sy = std::fabs(s.y);
    return {p.x + l.x * sx, p.y + l.y * sy, l.width * sx, l.height * sy};
}

Vector2 UIWidget::worldCenter() const {
    Rect r = worldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

UIPanel* UIWidget::panel() const {
    // Starts at the widget's own object, unlike parentPanel, which starts one level up.
    for (const GameObject* g = gameObject(); g; g = g->parent())
        if (auto* p = g->GetComponent<UIPanel>()) return p;
    return nullptr;
}

UIPanel* UIWidget::CreatePanel() {
    if (auto* p = panel()) return p;
    GameObject* top = gameObject();
    if (!top) return nullptr;
    while (top->parent()) top = top->parent();
    return top->AddComponent<UIPanel>();
}

// --- panel ----------------------------------------------------------------------

UIPanel* UIPanel::parentPanel() const {
    const GameObject* go = gameObject();
    for (const GameObject* g = go ? go->parent() : nullptr; g; g = g->parent())
        if (auto* p = g->GetComponent<UIPanel>()) return p;
    return nullptr;
}

namespace {
// None means unlimited, so the other rectangle is returned unchanged. Rectangles that do not meet
// give a size of 0 rather than none, which would lift the clipping altogether.
std::optional<Rect> Intersect(std::optional<Rect> a, std::optional<Rect> b) {
    if (!a) return b;
    if (!b) return a;
    float x0 = std::max(a->x, b->x), y0 = std::max(a->y, b->y);
    float x1 = std::min(a->x + a->width, b->x + b->width), y1 = std::min(a->y + a->height, b->y + b->height);
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}
}  // namespace

std::optional<Rect> UIPanel::worldClip() const {
    std::optional<Rect> own;
    if (clips() && gameObject()) {
        const Transform* t = gameObject()->transform();
        Vector3 p = t->position();
        Vector3 s = t->lossyScale();
        float sx = std::fabs(s.x), sy = std::fabs(s.y);
        // Centre and offset are scaled with the panel: at x = 10 with scale 0.5, offset 20 and
        // clip width 200, the centre is 20 and the clip runs from -30 to 70.
        float cx = p.x + (clipCenter.x + clipOffset.x) * sx;
        float cy = p.y + (clipCenter.y + clipOffset.y) * sy;
        own = Rect{cx - clipSize.x * sx / 2, cy - clipSize.y * sy / 2, clipSize.x * sx, clipSize.y * sy};
    }
    UIPanel* parent = parentPanel();
    // The parent's result already includes the panels above it. A panel that does not clip passes
    // that result on.
    return Intersect(own, parent ? parent->worldClip() : std::nullopt);
}

// --- collider -------------------------------------------------------------------

Rect BoxCollider::worldRect() const {
    const GameObject* go = gameObject();
    if (!go) return {};
    const Transform* t = go->transform();
    Vector3 p = t->position();
    Vector3 s = t->lossyScale();
    float sx = std::fabs(s.x), sy = std::fabs(s.y);
    if (!size) {
        // Taking the widget's rectangle keeps its pivot; center only shifts it.
        if (auto* w = WidgetOf(go)) {
            Rect r = w->worldRect();
            r.x += center.x * sx;
            r.y += center.y * sy;
            return r;
        }
    }
    // A box with its own or the default size is centred on the position plus the scaled center,
    // whatever the widget's pivot.
    Vector2 sz = size.value_or(Vector2{100, 100});
    float cx = p.x + center.x * sx, cy = p.y + center.y * sy;
    return {cx - sz.x * sx / 2, cy - sz.y * sy / 2, sz.x * sx, sz.y * sy};
}

}  // namespace eng::ui
