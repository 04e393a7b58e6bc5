// Hit tests on the ground plane (x-z) and the rotation helpers they use.
#include <algorithm>
#include <cmath>

#include "core/battle_effects.h"

using eng::Vector3;

namespace {
constexpr float kDegToRad = 0.01745329252f;
constexpr float kRadToDeg = 57.29578f;

float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector of length 1e-5 or less normalises to zero.
Vector3 Normalized(Vector3 v) {
    float m = v.Magnitude();
    return m > 1e-5f ? v / m : Vector3::zero();
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = Normalized(axis);
    // A unit quaternion holds half the angle: 90 degrees about y gives (0, 0.707, 0, 0.707), which
    // turns +z into +x. A zero axis does not give a unit quaternion unless the angle is a whole
    // number of full turns.
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
    // The rightmost factor acts first, so a vector is turned about z, then x, then y.
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    // Short form of q * v * inverse(q), valid only for a unit quaternion.
    Vector3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

bool BattleFuncionEffects::chenkInSector(Vector3 start, Vector3 direction, float angle, float radius,
                                         Vector3 point) {
    // Distance on the ground plane, like CheckInRange: height does not count.
    float dx = point.x - start.x, dz = point.z - start.z;
    if (radius < std::sqrt(dx * dx + dz * dz)) return false;
    Vector3 v = point - start;
    float lengths = direction.Magnitude() * v.Magnitude();
    float between = 0;
    // A point at the start has no direction; it keeps the angle 0 and so counts as straight ahead,
    // without a division by zero.
    if (!(lengths < 1e-15f)) {
        // Rounding can push the cosine just past 1, where acos gives NaN and a point dead ahead
        // would miss.
        float c = std::clamp(Dot(direction, v) / lengths, -1.0f, 1.0f);
        between = std::acos(c) * kRadToDeg;
    }
    // The angle is the full opening: 90 reaches 45 degrees to each side. The side edge itself is
    // outside, while the radius above is inclusive.
    return between < angle * 0.5f;
}

bool BattleFuncionEffects::checkInRectange(Vector3 point, Vector3 start, Vector3 direction, float length,
                                           float width) {
    Vector3 left = Normalized(Quaternion::AngleAxis(-90, {0, 1, 0}) * direction);
    Vector3 right = Normalized(Quaternion::AngleAxis(90, {0, 1, 0}) * direction);
    Vector3 p0 = start + left * (width / 2);
    // The start is the middle of the near edge. The direction is not normalised here, so its
    // magnitude scales the length. From the origin along +z with length 4 and width 2, the corners
    // in x-z are (-1,0), (-1,4), (1,4), (1,0).
    Vector3 p1 = p0 + direction * length;
    Vector3 p3 = start + right * (width / 2);
    Vector3 p2 = p3 + direction * length;
    return checkPointInRect({p0, p1, p2, p3}, point);
}

bool BattleFuncionEffects::checkInRectange_Center(Vector3 point, Vector3 center, Vector3 eulerAngles,
                                                  float length, float width) {
    Quaternion rot = Quaternion::Euler(eulerAngles);
    const Vector3 offsets[4] = {{-length / 2, 0, -width / 2},
                                {-length / 2, 0, width / 2},
                                {length / 2, 0, width / 2},
                                {length / 2, 0, -width / 2}};
    std::vector<Vector3> corners;
    // Here w is the cosine of half the angle, so turns below about 0.16 degrees are treated as
    // none.
    for (auto& o : offsets) corners.push_back(rot.w > 0.999999f ? center + o : center + rot * o);
    return checkPointInRect(corners, point);
}

bool BattleFuncionEffects::checkPointInRect(const std::vector<Vector3>& corners, Vector3 point) {
    if (corners.empty()) return false;
    bool inside = false;
    size_t n = corners.size();
    // Counts the edges crossed going from the point towards +z; an odd count means inside. Corners
    // must follow the outline, and j starts at the last one to close it. In the rectangle above,
    // (0,2) crosses only the edge at z = 4 and is inside, while (0,-1) crosses two and is outside.
    // The x comparison comes first, so an edge with equal x values never reaches the division.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector3& a = corners[i];
        const Vector3& b = corners[j];
        if ((a.x > point.x) != (b.x > point.x) && point.z < a.z + (b.z - a.z) * (point.x - a.x) / (b.x - a.x))
            inside = !inside;
    }
    return inside;
}

bool BattleFuncionEffects::CheckInRange(Vector3 source, Vector3 target, float range) {
    float dx = source.x - target.x, dz = source.z - target.z;
    // Comparing squares avoids the root and includes the border: offsets 3 and 4 with range 5 give
    // 25 <= 25, a hit.
    return dx * dx + dz * dz <= range * range;
}
