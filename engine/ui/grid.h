#pragma once
// Layout containers: the grid and the scroll view.
#include <functional>

#include "engine/ui/widget.h"

namespace eng::ui {

// Lays its active children out in cells, in child order. The first cell sits
// at the object's origin; rows go down, columns go right.
class UIGrid : public Component {
    QORV_COMPONENT(UIGrid)
  public:
    enum class Arrangement { Horizontal, Vertical };

    UIGrid();
    UIGrid(const UIGrid& o)  // without the original's callback
        : Component(o),
          arrangement(o.arrangement),
          cellWidth(o.cellWidth),
          cellHeight(o.cellHeight),
          maxPerLine(o.maxPerLine),
          hideInactive(o.hideInactive),
          pivot(o.pivot),
          repositionNow(o.repositionNow) {
        Register();
    }
    ~UIGrid() override;
    // Every grid that exists (the toolkit's frame step looks for one asked
    // to re-lay without walking the scene).
    static const std::vector<UIGrid*>& All();

    Arrangement arrangement = Arrangement::Horizontal;
    float cellWidth = 200;
    float cellHeight = 200;
    int maxPerLine = 0;        // 0: one line
    bool hideInactive = true;  // inactive children take no cell
    Pivot pivot = Pivot::TopLeft;
    std::function<void()> onReposition;

    // Re-lays the children now.
    void Reposition();
    // Asks for a re-lay at the next toolkit step.
    bool repositionNow = false;

    void Start() override;
    void LateUpdate() override;

  private:
    void Register();
};

// Drags its content (its object's children) inside the clip rectangle of the
// panel on the same object.
class UIScrollView : public Component, public UIEventHandler {
    QORV_COMPONENT(UIScrollView)
  public:
    enum class Movement { Horizontal, Vertical, Unrestricted };

    UIScrollView() = default;
    UIScrollView(const UIScrollView&) = default;

    Movement movement = Movement::Vertical;
    bool restrictWithinPanel = true;

    // Moves the content so that its top-left meets the clip's top-left.
    void ResetPosition();
    // Moves the content by `delta` design units along the allowed axes.
    void MoveRelative(Vector2 delta);
    // Pulls the content back inside the clip where it has been dragged past.
    void RestrictWithinBounds();
    // Bounds of the active widgets under the object, in its local space.
    Rect ContentBounds() const;

    void OnDrag(Vector2 delta) override;
    void OnPress(bool pressed) override;
};

}  // namespace eng::ui
