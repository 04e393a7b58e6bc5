/*
 * Holds the input and screen state in two function-local statics, written by the Inject and Set
 * calls and read by the getters. An injected event changes the state at once, and `BeginFrame`
 * later drops what lasts one frame (down and up edges, ended touches, deltas) while held keys and
 * the held button carry over. Pointer positions are stored y down as they arrive and turned y up
 * on each read, using the render target's height at that moment. No lock is taken, so the calls
 * must all come from one thread.
 */
#include "engine/input.h"

#include <algorithm>
#include <set>

namespace eng {
namespace {
struct InputState {
    std::vector<Touch> touches;
    Vector2 mouse;  // y down, as PointerEvent
    bool mouseHeld = false, mouseDown = false, mouseUp = false;
    std::set<KeyCode> held, down, up;
};
InputState& I() {
    static InputState s;
    return s;
}

// `screen` is the drawable area and `targetW`/`targetH` the render target. The two sizes move
// together until `resolutionSet` is true.
struct ScreenState {
    Resolution screen{1080, 2400, 60};
    int targetW = 1080, targetH = 2400;
    bool resolutionSet = false;
    bool fullscreen = true;
    int changes = 0;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
};
ScreenState& Sc() {
    static ScreenState s;
    return s;
}

// Mirrors y within the render target: at height 2400, a stored y of 100 reads as 2300. The same
// formula converts either way.
Vector2 FlipY(Vector2 p) {
    return {p.x, static_cast<float>(Screen::height()) - p.y};
}
}  // namespace

Vector3 Input::mousePosition() {
    Vector2 p = FlipY(I().mouse);
    return {p.x, p.y, 0};
}
bool Input::GetMouseButton(int b) {
    return b == 0 && I().mouseHeld;
}
bool Input::GetMouseButtonDown(int b) {
    return b == 0 && I().mouseDown;
}
bool Input::GetMouseButtonUp(int b) {
    return b == 0 && I().mouseUp;
}

int Input::touchCount() {
    return static_cast<int>(I().touches.size());
}
// An index out of range gives a default Touch, finger 0 in phase Began, which looks like a real
// press; check `touchCount` first. A delta has no origin, so its y is only negated: a finger going
// from 100 to 130 in stored pixels reads as -30.
Touch Input::GetTouch(int index) {
    auto& t = I().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    Touch out = t[index];
    out.position = FlipY(out.position);
    out.deltaPosition.y = -out.deltaPosition.y;
    return out;
}

bool Input::GetKey(KeyCode k) {
    return I().held.count(k) > 0;
}
bool Input::GetKeyDown(KeyCode k) {
    return I().down.count(k) > 0;
}
bool Input::GetKeyUp(KeyCode k) {
    return I().up.count(k) > 0;
}

void Input::BeginFrame() {
    auto& s = I();
    // Ended touches must leave before the loop below, which would otherwise turn them Stationary
    // and keep them in the list.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.mouseDown = s.mouseUp = false;
    s.down.clear();
    s.up.clear();
}

void Input::InjectPointer(const PointerEvent& e) {
    auto& s = I();
    auto it = std::find_if(s.touches.begin(), s.touches.end(),
                           [&](const Touch& t) { return t.fingerId == e.pointerId; });
    switch (e.phase) {
        case PointerPhase::Press:
            // The id may still be listed, for instance when a finger is released and pressed again
            // within one frame. Its entry is then reused at its old place, so an id never appears
            // twice.
            if (it == s.touches.end()) {
                s.touches.push_back({e.pointerId, e.screen, {}, TouchPhase::Began});
            } else {
                it->deltaPosition = it->deltaPosition + (e.screen - it->position);
                it->position = e.screen;
                it->phase = TouchPhase::Began;
            }
            if (e.pointerId == 0) {
                s.mouseHeld = true;
                s.mouseDown = true;
            }
            break;
        case PointerPhase::Move:
            if (it != s.touches.end()) {
                // Deltas add up over the frame and need the old position, so this comes before the
                // assignment: moves from 10 to 15 to 22 give 5 + 7 = 12.
                it->deltaPosition = it->deltaPosition + (e.screen - it->position);
                it->position = e.screen;
                // A press keeps phase Began for its whole frame even if the finger moves in it.
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            }
            break;
        case PointerPhase::Release:
            if (it != s.touches.end()) {
                it->deltaPosition = it->deltaPosition + (e.screen - it->position);
                it->position = e.screen;
                it->phase = TouchPhase::Ended;
            }
            // Without a press before it, a release raises no `mouseUp`. A press and release in one
            // frame leave both edges set, while the touch shows only Ended.
            if (e.pointerId == 0 && s.mouseHeld) {
                s.mouseHeld = false;
                s.mouseUp = true;
            }
            break;
    }
    // Also runs for moves with nothing pressed, so the mouse position follows hovering. It is set
    // before the hook, whose handlers may read it.
    if (e.pointerId == 0) s.mouse = e.screen;
    auto& hooks = GetUiHooks();
    if (hooks.dispatchPointer) hooks.dispatchPointer(e);
}

void Input::InjectKey(KeyCode k, bool down) {
    auto& s = I();
    if (down) {
        // Only a real change of state makes an edge: a repeated down for a held key inserts
        // nothing and raises no second `GetKeyDown`.
        if (s.held.insert(k).second) s.down.insert(k);
    } else if (s.held.erase(k)) {
        s.up.insert(k);
    }
}

void Input::Reset() {
    I() = InputState{};
}

int Screen::width() {
    return Sc().targetW;
}
int Screen::height() {
    return Sc().targetH;
}
Resolution Screen::currentResolution() {
    return Sc().screen;
}
void Screen::SetResolution(int w, int h, bool fullscreen, int refresh) {
    auto& s = Sc();
    if (w <= 0 || h <= 0) return;
    s.targetW = w;
    s.targetH = h;
    s.fullscreen = fullscreen;
    // Stays set until `Reset`. After SetResolution(720, 1600), a SetScreenSize(1440, 3200) changes
    // `currentResolution`, but `width` still gives 720.
    s.resolutionSet = true;
    s.changes++;
    (void)refresh;
}
bool Screen::fullScreen() {
    return Sc().fullscreen;
}
float Screen::dpi() {
    return 420.0f;
}
void Screen::SetScreenSize(int w, int h) {
    auto& s = Sc();
    if (w <= 0 || h <= 0) return;
    s.screen.width = w;
    s.screen.height = h;
    if (!s.resolutionSet) {
        s.targetW = w;
        s.targetH = h;
    }
}
ScreenOrientation Screen::orientation() {
    return Sc().orientation;
}
void Screen::SetOrientation(ScreenOrientation o) {
    Sc().orientation = o;
}
int Screen::resolutionChanges() {
    return Sc().changes;
}
void Screen::Reset() {
    Sc() = ScreenState{};
}

}  // namespace eng
