/*
 * Sets up the entry tweens of the choice panels and reads an offer's index back from its object
 * name, so that a click handler can tell which one was tapped.
 */
#include "battle/panels/panel_motion.h"

#include <charconv>

#include "engine/object.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"

namespace runpanel {

void FadeIn(eng::GameObject* go, float duration, float delay) {
    if (!go) return;
    auto* fade = go->GetOrAddComponent<eng::ui::TweenAlpha>();
    // Transparent at once, or the object would show at its old alpha during the delay.
    fade->SetValue(0);
    fade->from = 0;
    fade->to = 1;
    fade->duration = duration;
    fade->delay = delay;
    fade->ResetToBeginning();
    fade->PlayForward();
}

void FadeSlideIn(eng::GameObject* go, int i, float x) {
    if (!go) return;
    float delay = 0.2f * static_cast<float>(i) + 0.3f;
    FadeIn(go, 0.3f, delay);
    auto* slide = go->GetOrAddComponent<eng::ui::TweenPosition>();
    slide->from = eng::Vector3(x, 200, 0);
    slide->to = eng::Vector3(x, 0, 0);
    slide->duration = 0.3f;
    slide->delay = delay;
    slide->ResetToBeginning();
    slide->PlayForward();
}

int NameIndex(const eng::GameObject* go) {
    if (!go) return -1;
    const std::string& name = go->name();
    int v = -1;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    // The whole name must be a number: "3" gives 3, while "3a" and "" give -1. "-2" gives -2, so
    // callers still check the range.
    if (ec != std::errc() || p != name.data() + name.size()) return -1;
    return v;
}

}  // namespace runpanel
