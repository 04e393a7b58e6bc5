#pragma once
// Pointer, touch and key input, and the screen.
//
// Every pointer event (window, script, test) enters through
// Input::InjectPointer, which updates the state below and then routes the
// event through the UI toolkit's hit test (UiHooks::dispatchPointer). The
// runtime calls Input::BeginFrame at each frame start, before that frame's
// events, so "down this frame" holds for the whole frame that follows.
//
// Two coordinate conventions, as the engine's users expect them:
//  - PointerEvent (hooks.h): pixels of the render target, origin top left, y down;
//  - Input::mousePosition and Touch::position: the same pixels, origin bottom
//    left, y up.
// Pointer 0 is the mouse and the first finger; other ids are further fingers.
#include <vector>

#include "engine/hooks.h"
#include "engine/math.h"

namespace eng {

enum class KeyCode { None, Escape, Return, Space, Backspace, Tab, UpArrow, DownArrow, LeftArrow, RightArrow };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    static Vector3 mousePosition();
    // Button 0 follows pointer 0; other buttons are never pressed.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // Pressed pointers, in the order they went down; a released one stays
    // (phase Ended) until the next frame.
    static int touchCount();
    static Touch GetTouch(int index);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // --- fed by the runtime, the window and the script driver ---
    static void BeginFrame();
    static void InjectPointer(const PointerEvent& e);
    static void InjectKey(KeyCode key, bool down);
    static void Reset();
};

// Which way up the device is held.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
};

class Screen {
  public:
    // The render target in pixels: the screen, or what SetResolution asked for.
    static int width();
    static int height();
    // The screen itself (the window's drawable area; headless: --screen).
    static Resolution currentResolution();
    // Changes the render target inside the window only, never the desktop's
    // mode; pointer coordinates follow the render target.
    static void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate = 0);
    static bool fullScreen();
    static float dpi();
    // The device's orientation: upright portrait unless the runtime or a
    // test says otherwise (the game is made for portrait).
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);

    // --- the runtime and the window ---
    // The drawable area changed (start, resize). The render target follows
    // unless the game set a resolution.
    static void SetScreenSize(int width, int height);
    // How many SetResolution calls the game made (tests).
    static int resolutionChanges();
    static void Reset();
};

}  // namespace eng
