/*
 * Answers point and ray queries by walking the scene afresh on each call, so no collider list is
 * kept between queries. Both queries gather the enabled boxes in scene order and put them through
 * one ray-against-box test; a point query is that test with a ray of no length.
 */
#include "engine/physics2d.h"

#include <cmath>
#include <functional>
#include <vector>

#include "engine/world.h"

namespace eng {

namespace {

// A destroyed or inactive object ends the walk there, so its whole subtree is left out.
void Collect(const GameObject& go, std::vector<BoxCollider2D*>& out) {
    if (go.IsDestroyed() || !go.activeSelf()) return;
    for (auto& c : go.components())
        if (auto* box = c->As<BoxCollider2D>(); box && !box->IsDestroyed() && box->enabled())
            out.push_back(box);
    for (auto& ch : go.children()) Collect(*ch, out);
}

std::vector<BoxCollider2D*> AllColliders() {
    std::vector<BoxCollider2D*> out;
    for (auto& root : World::Get().roots()) Collect(*root, out);
    return out;
}

// Entry distance of a ray into a box, or a negative number for a miss.
float Enter(const BoxCollider2D& box, Vector2 o, Vector2 d, float maxDistance) {
    const Vector3 c = box.transform()->position();
    const Vector3 s = box.transform()->lossyScale();
    const float hx = std::fabs(box.size.x * s.x) / 2, hy = std::fabs(box.size.y * s.y) / 2;
    const float cx = c.x + box.offset.x * s.x, cy = c.y + box.offset.y * s.y;
    float t0 = 0, t1 = maxDistance;
    const float lo[2] = {cx - hx, cy - hy}, hi[2] = {cx + hx, cy + hy}, org[2] = {o.x, o.y},
                dir[2] = {d.x, d.y};
    // Each axis narrows the stretch t0 to t1 of the ray that lies inside the box. From (0, 0)
    // along (1, 0), a 2 x 2 box at (5, 0) gives 4 to 6 on x and no limit on y, so 4 is returned.
    // An origin inside gives 0.
    for (int i = 0; i < 2; ++i) {
        if (dir[i] == 0) {
            if (org[i] < lo[i] || org[i] > hi[i]) return -1;
            continue;
        }
        float a = (lo[i] - org[i]) / dir[i], b = (hi[i] - org[i]) / dir[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return -1;
    }
    return t0;
}

}  // namespace

bool BoxCollider2D::OverlapPoint(Vector2 p) const {
    return Enter(*this, p, {0, 0}, 0) >= 0;
}

BoxCollider2D* Physics2D::OverlapPoint(Vector2 point) {
    for (auto* box : AllColliders())
        if (box->gameObject()->activeInHierarchy() && box->OverlapPoint(point)) return box;
    return nullptr;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance) {
    const float len = direction.Length();
    // Unit length makes t a distance in world units.
    const Vector2 d = len > 0 ? direction * (1 / len) : Vector2();
    RaycastHit2D best;
    for (auto* box : AllColliders()) {
        if (!box->gameObject()->activeInHierarchy()) continue;
        const float t = Enter(*box, origin, d, len > 0 ? distance : 0);
        // On equal distances the box found earlier stays.
        if (t < 0 || (best && t >= best.distance)) continue;
        best.collider = box;
        best.distance = t;
        best.point = origin + d * t;
    }
    return best;
}

}  // namespace eng
