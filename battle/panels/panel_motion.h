#pragma once
// Shared motion of the choice panels: offer i fades in (alpha 0 to 1) and
// slides down from 200 units above its x, 0.3 s each after 0.2 x i + 0.3 s.

namespace eng {
class GameObject;
}

namespace runpanel {
void FadeSlideIn(eng::GameObject* go, int i, float x);
// Alpha tween from 0 to 1 over `duration` after `delay`.
void FadeIn(eng::GameObject* go, float duration, float delay);
// The object's name as a number (-1 when it is not one).
int NameIndex(const eng::GameObject* go);
// The x of offer i of a three-column panel: the columns fit the 600 units a
// tall phone shows, with the cards inside their frame.
constexpr float OfferX(int i) {
    return 194.0f * static_cast<float>(i) - 194.0f;
}
}  // namespace runpanel
