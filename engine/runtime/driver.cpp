/*
 * Turns a scene path into a screen point for a pointer, and a time span into a count of fixed
 * frames, changing no scene state itself.
 */
#include "engine/runtime/driver.h"

#include <cmath>

#include "engine/hooks.h"
#include "engine/object.h"
#include "engine/time.h"

namespace eng {

PointerTarget ResolvePointerTarget(const std::string& path, bool mustHit) {
    PointerTarget t;
    GameObject* go = GameObject::FindPath(path, true);
    if (!go) {
        t.error = "no object at " + path;
        return t;
    }
    if (!go->activeInHierarchy()) {
        t.error = path + " is not active";
        return t;
    }
    auto& hooks = GetUiHooks();
    if (!hooks.screenCenterOf) {
        t.error = "no UI toolkit is installed to place " + path + " on the screen";
        return t;
    }
    auto centre = hooks.screenCenterOf(go);
    if (!centre) {
        t.error = path + " has no widget on the screen";
        return t;
    }
    t.object = go;
    t.point = *centre;
    // Without an installed hit test, the widget's centre is accepted unchecked even when mustHit
    // is set.
    if (mustHit && hooks.hitTest) {
        GameObject* hit = hooks.hitTest(*centre);
        bool inside = false;
        // Climbs from the object hit to its root, so a hit on a child counts as a hit on its
        // parent.
        for (GameObject* g = hit; g; g = g->parent())
            if (g == go) inside = true;
        if (!hit) {
            t.error = path + " is not hittable (nothing takes a pointer at its centre)";
        } else if (!inside) {
            t.error = path + " is not hittable (covered by " + hit->Path() + ")";
        }
        if (!t.error.empty()) t.object = nullptr;
    }
    return t;
}

// The 1e-9 taken off before rounding up absorbs division error: a quotient of 3.0000000001 gives 3
// frames, while 3.1 gives 4.
int64_t FramesFor(double seconds) {
    double dt = Time::FixedFrameTime();
    if (dt <= 0) return -1;
    // The negated comparison sends NaN here too, along with negative spans.
    if (!(seconds > 0)) return 0;
    // Saturates rather than overflow (a cast of a too-large double is undefined).
    double frames = std::ceil(seconds / dt - 1e-9);
    constexpr double kMax = 4.0e18;
    if (!(frames < kMax)) return static_cast<int64_t>(kMax);
    return static_cast<int64_t>(frames);
}

}  // namespace eng
