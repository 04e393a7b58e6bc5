#pragma once
// The engine's own UI, beside the widget toolkit: rectangles laid out by
// anchors on the screen canvas, fading groups, plain images, texts and
// buttons. Small overlays of the platform layer use it (SDK stand-ins'
// screens, the publishing toasts). Drawn by the same painter, above every
// widget, in scene order.
//
// A CanvasRect's rectangle: its anchors pick a sub-rectangle of the parent
// CanvasRect's (the whole screen canvas, 750 x 1334 design units, for a
// rectangle without one); `sizeDelta` adds to that size, and the pivot point
// sits `anchoredPosition` away from the anchors' pivot point. y points up.
#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace eng::ui {

class CanvasRect : public Component {
    QORV_COMPONENT(CanvasRect)
  public:
    CanvasRect() = default;
    CanvasRect(const CanvasRect&) = default;

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // Sets both anchors.
    void SetAnchors(Vector2 a) { anchorMin = anchorMax = a; }
    // The rectangle in design units (bottom-left corner and size).
    Rect WorldRect() const;
    // The parent's rectangle (the screen canvas at the top).
    Rect ParentRect() const;
    // The size the rectangle has (its world size).
    Vector2 Size() const;
    // Screen canvas in design units.
    static Rect ScreenCanvas();
};

// Multiplies the alpha of everything under its object.
class CanvasGroup : public Component {
    QORV_COMPONENT(CanvasGroup)
  public:
    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup&) = default;
    float alpha = 1;
    // The product of the groups from the object up.
    static float AlphaOf(const GameObject* go);
};

// A filled rectangle of the object's CanvasRect.
class CanvasImage : public Component {
    QORV_COMPONENT(CanvasImage)
  public:
    CanvasImage() = default;
    CanvasImage(const CanvasImage&) = default;
    Color color = Color::white();
};

class CanvasText : public Component {
    QORV_COMPONENT(CanvasText)
  public:
    enum class Align { MiddleLeft, MiddleCenter };
    CanvasText() = default;
    CanvasText(const CanvasText&) = default;
    std::string text;
    Color color = Color::white();
    int fontSize = 28;
    Align alignment = Align::MiddleLeft;
};

// A click target over the object's rectangle; the pointer resting on it is
// reported too (enter, exit).
class CanvasButton : public Component {
    QORV_COMPONENT(CanvasButton)
  public:
    CanvasButton() = default;
    CanvasButton(const CanvasButton&) = default;
    std::function<void()> onClick;
    std::function<void()> onPointerEnter;
    std::function<void()> onPointerExit;
    bool hovered = false;

    // The topmost active canvas button under a point of the screen canvas
    // (design units, y up), or null.
    static CanvasButton* HitTest(Vector2 design);
};

// Routes a pointer event in design units (y up) to the canvas buttons:
// presses and releases over a button click it (a release on the button that
// was pressed), moves report enter and exit. True when a button took it.
bool DispatchCanvasPointer(int phase, Vector2 design);

}  // namespace eng::ui
