/*
 * Each late update copies the target's position and active state; without a target nothing
 * changes.
 */
#include "engine/ui/follow_target.h"

namespace eng::ui {

void UIFollowTarget::LateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    transform()->SetPosition(t->transform()->position());
    if (GameObject* text = childText.get()) text->SetActive(t->activeInHierarchy());
}

}  // namespace eng::ui
