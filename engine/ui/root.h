#pragma once
// The UI root (screen size in design units) and the pointer dispatcher.
#include <optional>
#include <utility>
#include <vector>

#include "engine/hooks.h"
#include "engine/ui/widget.h"

namespace eng::ui {

// The root of a UI tree: the design height is fixed at 1334, so the UI width
// is 1334 times the screen's aspect. The screen is the engine's render target
// (eng::Screen width and height, in pixels).
class UIRoot : public Component {
    QORV_COMPONENT(UIRoot)
  public:
    static constexpr int kDesignHeight = 1334;
    static constexpr int kDesignWidth = 750;

    UIRoot() = default;
    UIRoot(const UIRoot&) = default;

    int manualHeight = kDesignHeight;
    int activeHeight() const { return manualHeight; }
    // Design units per screen pixel.
    float pixelSizeAdjustment() const;

    // The first UI root in the scene (null: none).
    static UIRoot* instance();
    static float GetPixelSizeAdjustment(const GameObject* go);

    // Screen in pixels, and in design units (height 1334). SetScreenPixels
    // sets the engine's screen size (tests).
    static void SetScreenPixels(int width, int height);
    static int screenPixelWidth();
    static int screenPixelHeight();
    static Vector2 ScreenSize();
    // Pixels per design unit.
    static float PixelScale();
    // Conversions between screen pixels (origin top-left, y down) and design units.
    static Vector2 ScreenToUi(Vector2 screen);
    static Vector2 UiToScreen(Vector2 ui);
};

// Order of drawing and of hit testing. Panels nest: a panel is ordered among
// its sibling panels (those with the same parent panel) by depth, then by its
// place in the tree, and everything in it lies above its parent panel's own
// widgets; inside a panel, widgets go by depth, then by their place in the tree.
struct DrawOrder {
    std::vector<std::pair<int, int>> panels;  // (depth, tree index), outermost first
    int widgetDepth = INT_MIN;
    int widgetIndex = 0;
    auto operator<=>(const DrawOrder&) const = default;
    bool operator==(const DrawOrder&) const = default;
};

// Routes pointer events: hit tests, press, release, click, hover and drags.
class UICamera {
  public:
    // Movement in screen pixels before a press becomes a drag, and after
    // which the release no longer clicks.
    static constexpr float kDragThreshold = 8;
    static constexpr float kClickThreshold = 40;

    static void Dispatch(const PointerEvent& e);
    // The topmost enabled collider under a screen point.
    static GameObject* HitTest(Vector2 screen);
    // Every hit under the point, topmost first.
    static std::vector<GameObject*> HitTestAll(Vector2 screen);

    static GameObject* hoveredObject();
    static GameObject* pressedObject();
    static bool isDragging();
    // The object under the pointer for the event being handled.
    static GameObject* currentObject();
    // The last pointer position, in screen pixels.
    static Vector2 lastPointerScreen();

    // The pointer is over the object (hover), as buttons show it.
    static bool IsHighlighted(const GameObject* go);
    // How the player points: always touch here (the mouse acts as a finger).
    enum class ControlScheme { Mouse, Touch, Controller };
    static ControlScheme currentScheme() { return ControlScheme::Touch; }

    // Sends a click to an object as if tapped (the button gate applies).
    static void SendClick(GameObject* go);

    // Forgets pointer state (between tests).
    static void Reset();
};

}  // namespace eng::ui
