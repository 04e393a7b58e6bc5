#pragma once
// Keeps an object (a head text's holder) over a target object each frame.
#include "engine/object.h"
#include "engine/render.h"

namespace eng::ui {

class UIFollowTarget : public Component {
    QORV_COMPONENT(UIFollowTarget)
  public:
    UIFollowTarget() = default;
    UIFollowTarget(const UIFollowTarget&) = default;

    Ref<GameObject> target;     // followed
    Ref<GameObject> childText;  // shown while the target is active
    Ref<Camera> gameCamera;     // the camera the target is seen through (none: same space)

    void LateUpdate() override;
};

}  // namespace eng::ui
