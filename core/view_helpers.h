#pragma once
// Small view components that come with scenes and object templates: drag and
// pinch panning, facing the game camera, and fixed render order for effects
// placed among the UI.
#include <cstdint>
#include <functional>

#include "engine/math.h"
#include "engine/object.h"

// Touch and mouse panning of its object within bounds, and two-finger pinch
// zoom of the game camera's orthographic size.
class CameraMove : public eng::Component {
    QORV_COMPONENT(CameraMove)
  public:
    CameraMove() = default;
    CameraMove(const CameraMove&) = default;

    float distance = 10;
    float scaleFactor = 1;
    eng::Vector2 oldPosition1, oldPosition2;
    float xMin = -350, xMax = 1715;
    float yMin = 110, yMax = 600;
    bool m_IsSingleFinger = false;
    float mx = 0, my = 0;
    eng::Vector3 start;
    bool lasttowtouch = false;

    static constexpr float kDragSpeed = 0.1f;
    static constexpr float kZoomStep = 0.01f;
    static constexpr float kMinSize = 0.5f;
    static constexpr float kMaxSize = 1.0f;
    static constexpr float kMaxSizeFourThree = 0.8f;

    void Update() override;
    void LateUpdate() override;

    // Whether the UI toolkit reports a UI element selected under the pointer
    // (panning stops then). The toolkit's flag by default.
    static void SetUiSelectedQuery(std::function<bool()> query);
    static bool UiSelectedUnderPointer();
};

// Turns its object about the vertical axis to face the way the game camera faces.
class LookAtCameraY : public eng::Component {
    QORV_COMPONENT(LookAtCameraY)
  public:
    LookAtCameraY() = default;
    LookAtCameraY(const LookAtCameraY&) = default;
    void LateUpdate() override;
};

// At start, gives its object and everything below it a render queue, a
// sorting order and its parent's layer.
class WqUIRenderQueue : public eng::Component {
    QORV_COMPONENT(WqUIRenderQueue)
  public:
    WqUIRenderQueue() = default;
    WqUIRenderQueue(const WqUIRenderQueue&) = default;

    int32_t renderQueue = 3000;
    int32_t sortingOrder = 0;
    bool runOnlyOnce = true;

    void Start() override;
};
