#pragma once
// A stand-in for the UI toolkit's side of the hooks, so that the engine's
// driver can be tested alone: a FakeWidget has a screen rectangle (pixels,
// origin top left) and may take pointers and carry a label text.
#include <string>
#include <vector>

#include "engine/hooks.h"
#include "engine/object.h"

namespace fake {

class FakeWidget : public eng::Component {
    QORV_COMPONENT(FakeWidget)
  public:
    FakeWidget() = default;
    FakeWidget(const FakeWidget&) = default;
    eng::Rect rect;
    bool hittable = true;
    int depth = 0;
    bool hasLabel = false;
    std::string label;  // tags stripped already
    bool acceptsText = false;
    std::string typed;
};

struct Received {
    eng::PointerPhase phase;
    eng::Vector2 point;
    std::string target;  // path of the object hit ("" none)
    int64_t frame;
};

// Installs the hooks; every pointer event goes to the topmost hittable
// widget under it and is recorded.
void Install();
void Uninstall();
std::vector<Received>& Events();
FakeWidget* AddWidget(eng::GameObject* go, eng::Rect rect, int depth = 0);

}  // namespace fake
