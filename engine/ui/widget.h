#pragma once
// The widget base of the UI toolkit: rectangles with size, depth, colour and
// pivot, the drawing groups (panels) they join, colliders for hit testing and
// the interface through which components receive pointer notices.
//
// Coordinates are design units: the UI root has a fixed design height of 1334,
// the origin is the screen centre and y points up. World positions of objects
// are design units too (the root's transform keeps scale 1).
#include <climits>
#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace eng::ui {

class UIPanel;
class UIWidget;

// Where a widget's rectangle sits relative to its object's position.
enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
// The pivot as a fraction of the size from the bottom-left corner (0..1 each).
Vector2 PivotOffset(Pivot p);

// A reference to an object inside the same layout, by path relative to the
// component's own object ("" is the object itself, ".." steps up). Kept as a
// path so that copies made by Instantiate point into their own tree: the
// resolved target is cached and a copy starts with an empty cache.
template <class T>
class PathRef {
  public:
    PathRef() = default;
    explicit PathRef(std::string path) : path_(std::move(path)) {}
    // A copy keeps the path; a direct target stays with the original.
    PathRef(const PathRef& o) : path_(o.path_) {}
    PathRef& operator=(const PathRef& o) {
        path_ = o.path_;
        direct_ = false;
        cache_.reset();
        return *this;
    }

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty() && !direct_; }
    void SetPath(std::string p) {
        path_ = std::move(p);
        direct_ = false;
        cache_.reset();
    }
    // Points straight at a component (code-made trees); not kept by copies.
    void Set(T* target) {
        path_.clear();
        direct_ = target != nullptr;
        cache_ = Ref<T>(target);
    }
    T* Get(const Component* owner) const;

  private:
    std::string path_;
    bool direct_ = false;
    mutable Ref<T> cache_;
};

// Finds an object by a path relative to `from` ("a/b", "..", "../x").
GameObject* FindRelative(GameObject* from, std::string_view path);

template <class T>
T* PathRef<T>::Get(const Component* owner) const {
    if (T* t = cache_.get()) return t;
    if (direct_ || !owner || !owner->gameObject()) return nullptr;
    GameObject* go = path_.empty() ? owner->gameObject() : FindRelative(owner->gameObject(), path_);
    if (!go) return nullptr;
    T* t = go->GetComponent<T>();
    if (t) cache_ = Ref<T>(t);
    return t;
}

// Pointer notices. Components of the toolkit and of the game derive from this
// as well as from Component to receive them; the dispatcher sends each notice
// to every such component on the target object, in the order they were added.
class UIEventHandler {
  public:
    virtual ~UIEventHandler() = default;
    virtual void OnPress(bool pressed) {}
    virtual void OnClick() {}
    virtual void OnHover(bool over) {}
    // A drag of this object began (the pointer moved past the drag threshold).
    virtual void OnDragStart() {}
    // The pressed pointer moved by `delta` design units.
    virtual void OnDrag(Vector2 delta) {}
    // The dragged pointer left this object (sent to the object it leaves).
    virtual void OnDragOut(GameObject* dragged) {}
    virtual void OnDragOver(GameObject* dragged) {}
    virtual void OnDragEnd() {}
    // Something dragged was released over this object.
    virtual void OnDrop(GameObject* dragged) {}
    virtual void OnSelect(bool selected) {}
};

// Common base of widgets and panels: something with an alpha that multiplies
// into everything drawn below it.
class UIRect : public Component {
  public:
    virtual float alpha() const = 0;
    virtual void SetAlpha(float a) = 0;
    // Own alpha times the alpha of every rectangle above it in the tree.
    float finalAlpha() const;
};

class UIWidget : public UIRect {
    QORV_COMPONENT(UIWidget)
  public:
    UIWidget() = default;
    UIWidget(const UIWidget&) = default;

    // Size in design units (whole numbers, as the game reads them).
    int width() const { return width_; }
    int height() const { return height_; }
    virtual void SetWidth(int w);
    virtual void SetHeight(int h);
    void SetDimensions(int w, int h);

    int depth = 0;
    Color color = Color::white();
    Pivot pivot = Pivot::Center;
    // Fraction of the rectangle drawn (x0, y0, x1, y1), for progress fills.
    Rect drawRegion{0, 0, 1, 1};

    float alpha() const override { return color.a; }
    void SetAlpha(float a) override { color.a = a; }

    // Multiplier applied when drawing (button states); not the widget colour.
    Color stateTint = Color::white();

    // Rectangle in the object's local space and in world design units.
    Rect localRect() const;
    Rect worldRect() const;
    Vector2 worldCenter() const;

    // The drawing group this widget belongs to: the nearest panel on this
    // object or above it.
    UIPanel* panel() const;
    // The panel, adding one to the topmost object of the tree when none exists.
    UIPanel* CreatePanel();

    // Sizes the widget to its image (sprites, textures) or text (labels).
    virtual void MakePixelPerfect() {}

  protected:
    int width_ = 100;
    int height_ = 100;
};

enum class Clipping { None, SoftClip, ConstrainButDontClip };

class UIPanel : public UIRect {
    QORV_COMPONENT(UIPanel)
  public:
    UIPanel() = default;
    UIPanel(const UIPanel&) = default;

    int depth = 0;
    float panelAlpha = 1;
    Clipping clipping = Clipping::None;
    // Clip rectangle centre and size in the panel object's local space.
    Vector2 clipCenter{0, 0};
    Vector2 clipSize{0, 0};
    // Moves the clip rectangle (scroll views move the content the other way).
    Vector2 clipOffset{0, 0};

    float alpha() const override { return panelAlpha; }
    void SetAlpha(float a) override { panelAlpha = a; }

    bool clips() const { return clipping == Clipping::SoftClip; }
    // The clip rectangle in world design units, intersected with the clip
    // rectangles of the panels above (none when nothing clips).
    std::optional<Rect> worldClip() const;
    // The nearest panel strictly above this one.
    UIPanel* parentPanel() const;
};

// A hit area. Without a size of its own it takes its object's widget
// rectangle (or, lacking a widget, 100 x 100 around the position).
class BoxCollider : public Component {
    QORV_COMPONENT(BoxCollider)
  public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;

    std::optional<Vector2> size;  // design units, local space
    Vector2 center{0, 0};         // local offset of the area's centre

    Rect worldRect() const;
};

// The widget a component would draw or test against: the one on the object.
UIWidget* WidgetOf(const GameObject* go);

}  // namespace eng::ui
