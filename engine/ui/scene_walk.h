#pragma once
// Internal to the toolkit: the scene's active objects in tree order, and the
// drawing order of widgets and colliders.
#include <functional>
#include <unordered_map>

#include "engine/ui/root.h"
#include "engine/ui/widget.h"

namespace eng::ui::detail {

class SceneIndex {
  public:
    // Numbers every object active in the hierarchy, depth first.
    void Build();
    int Of(const GameObject* go) const;
    // Visits the indexed objects in tree order (a copy of the order: the
    // visit may change the tree).
    template <class F>
    void ForEach(F&& f) const {
        auto list = order_;
        for (GameObject* g : list) f(g);
    }
    // The index of the scene as it is now: kept while the tree is unchanged.
    static const SceneIndex& Current();

  private:
    mutable std::unordered_map<const GameObject*, int> index_;  // made on the first Of
    mutable bool indexed_ = false;
    std::vector<GameObject*> order_;
    uint64_t version_ = 0;
};

std::vector<std::pair<int, int>> PanelChain(const UIPanel* p, const SceneIndex& idx);
DrawOrder OrderOf(const UIWidget* w, const SceneIndex& idx);
// A collider's place: its object's widget, else the topmost widget below it,
// else its panel at the bottom.
DrawOrder ColliderOrder(const GameObject* go, const SceneIndex& idx);
UIPanel* NearestPanel(const GameObject* go);

}  // namespace eng::ui::detail
