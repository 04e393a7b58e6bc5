#pragma once
// 2D physics queries over box colliders in the x-y plane. There is no
// simulation: only point and ray tests against the colliders of the scene.
#include <limits>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {

// An axis-aligned box around the object's world position (scale applied).
class BoxCollider2D : public Component {
    QORV_COMPONENT(BoxCollider2D)
  public:
    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D&) = default;

    Vector2 size{1, 1};
    Vector2 offset;

    bool OverlapPoint(Vector2 point) const;
};

struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    Vector2 point;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
  public:
    // The first active collider (scene order) that holds the point.
    static BoxCollider2D* OverlapPoint(Vector2 point);
    // The nearest collider along the ray from `origin`; a zero direction
    // tests the origin alone (a ray from the camera straight into the plane).
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
                                float distance = std::numeric_limits<float>::infinity());
};

}  // namespace eng
