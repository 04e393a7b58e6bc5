#pragma once
// Where a scripted or test pointer goes: the centre of an object's widget,
// checked against the same hit test a real pointer meets.
#include <optional>
#include <string>

#include "engine/math.h"

namespace eng {

class GameObject;

struct PointerTarget {
    GameObject* object = nullptr;
    Vector2 point;      // screen pixels, origin top left (PointerEvent)
    std::string error;  // why there is no target ("" when there is one)
    explicit operator bool() const { return error.empty(); }
};

// The object at `path` (from the scene roots) and its widget's centre. With
// `mustHit`, the toolkit's hit test at that point must find the object itself
// or something inside it (a cover above it makes it not hittable).
PointerTarget ResolvePointerTarget(const std::string& path, bool mustHit);

// Whole frames that cover `seconds` of unscaled time at the fixed frame time
// (0 for 0 seconds), saturating at 4e18 for huge or infinite spans; -1 when
// the clock is not in fixed mode.
int64_t FramesFor(double seconds);

}  // namespace eng
