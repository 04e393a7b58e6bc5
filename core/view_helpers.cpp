/*
 * Turns pointer and touch input into panning and zoom, aligns objects with the game camera, and
 * fixes the render order of effects. CameraMove works in two halves: Update reads input and leaves
 * a drag in mx and my or a pinch in distance, and LateUpdate applies them to the object's position
 * or the camera's size. A replaceable query, shared by every CameraMove, makes Update ignore input
 * while a UI element is selected. The other two components each do their work in one callback.
 */
#include "core/view_helpers.h"

#include <algorithm>
#include <cmath>

#include "core/battle_effects.h"
#include "core/game_camera.h"
#include "core/global_function.h"
#include "core/singleton.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui/root.h"

namespace {
// A pressed element counts even when the pointer no longer hovers over anything.
bool ToolkitUiSelected() {
    return eng::ui::UICamera::hoveredObject() != nullptr || eng::ui::UICamera::pressedObject() != nullptr;
}
std::function<bool()>& UiQuery() {
    static std::function<bool()> q = ToolkitUiSelected;
    // Hooked once, on the first call, so that a registry reset drops a replaced query. The lambda
    // needs no capture because q is static.
    static const bool hooked = (SingletonRegistry::AddResetHook([] { q = ToolkitUiSelected; }), true);
    (void)hooked;
    return q;
}
// fmod keeps the sign of its input, so -30 stays -30 and becomes 330, while 390 becomes 30.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360.0f : d;
}
}  // namespace

void CameraMove::SetUiSelectedQuery(std::function<bool()> query) {
    // An empty function selects the toolkit's query, since calling an empty std::function would
    // throw.
    UiQuery() = query ? std::move(query) : ToolkitUiSelected;
}
bool CameraMove::UiSelectedUnderPointer() {
    return UiQuery()();
}

void CameraMove::Update() {
    if (UiSelectedUnderPointer()) return;
    float dt = static_cast<float>(eng::Time::deltaTime());
    if (eng::Input::touchCount() > 1) {
        eng::Touch t0 = eng::Input::GetTouch(0);
        eng::Touch t1 = eng::Input::GetTouch(1);
        // The first frame of a pinch just records the fingers; a gap measured against positions
        // from an earlier pinch would make the zoom jump.
        if (!lasttowtouch) {
            oldPosition1 = t0.position;
            oldPosition2 = t1.position;
            distance = 0;
        } else if (t0.phase == eng::TouchPhase::Moved || t1.phase == eng::TouchPhase::Moved) {
            float oldGap = (oldPosition1 - oldPosition2).Length();
            float newGap = (t0.position - t1.position).Length();
            // Fingers closing from 200 to 150 apart give +50 before scaling, which enlarges the
            // orthographic size; spreading them gives a negative value and shrinks it.
            distance = (oldGap - newGap) * scaleFactor * dt;
            oldPosition1 = t0.position;
            oldPosition2 = t1.position;
        }
        m_IsSingleFinger = false;
        lasttowtouch = true;
        return;
    }
    eng::Vector3 pointer = eng::Input::mousePosition();
    // Starting at the press makes this frame's difference zero, so the distance from the last
    // drag's end is not applied.
    if (eng::Input::GetMouseButtonDown(0)) start = pointer;
    if (lasttowtouch) {
        // No jump after a pinch: the drag starts again from here.
        lasttowtouch = false;
        start = pointer;
    } else if (eng::Input::GetMouseButton(0)) {
        // Previous minus current: a pointer moving 10 to the right gives mx = -10, so the object
        // moves against the drag.
        mx = start.x - pointer.x;
        my = start.y - pointer.y;
        start = pointer;
    }
    // Set even with no button held, which keeps LateUpdate from zooming on the value distance
    // still holds from the last pinch.
    m_IsSingleFinger = true;
}

void CameraMove::LateUpdate() {
    float dt = static_cast<float>(eng::Time::deltaTime());
    eng::Transform* self = transform();
    if (mx != 0 || my != 0) {
        eng::Vector3 step =
            Quaternion::Euler(self->localEulerAngles) * (eng::Vector3(mx, my, 0) * (dt * kDragSpeed));
        eng::Vector3 p = self->localPosition + step;
        // Cleared once used, because Update may return early next frame and the same step would be
        // applied again.
        mx = my = 0;
        self->localPosition = {std::clamp(p.x, xMin, xMax), std::clamp(p.y, yMin, yMax), 0};
        return;
    }
    if (m_IsSingleFinger) return;
    GameCamera* gc = GameCamera::Instance.get();
    eng::Camera* cam = gc ? gc->GetCamera() : nullptr;
    if (!cam) return;
    float size = cam->orthographicSize;
    if (distance > 0) {
        float most = kMaxSize;
        // A scale of 0.72 lies within 0.05 of 0.75 and lowers the cap from 1.0 to 0.8.
        if (std::fabs(GlobalScripts::GetScreenScale() - 0.75f) < 0.05f) most = kMaxSizeFourThree;
        cam->orthographicSize = std::min(size + distance * kZoomStep, most);
    } else if (distance < 0) {
        cam->orthographicSize = std::max(size + distance * kZoomStep, kMinSize);
    }
}

void LookAtCameraY::LateUpdate() {
    GameCamera* gc = GlobalScripts::Instance().mGameCamera();
    if (!gc) return;
    eng::Vector3 own = transform()->localEulerAngles;
    float cameraY = gc->transform()->localEulerAngles.y;
    transform()->localEulerAngles = {Wrap360(own.x), Wrap360(cameraY), Wrap360(own.z)};
}

void WqUIRenderQueue::Start() {
    eng::GameObject* go = gameObject();
    if (eng::Transform* parent = transform()->parent()) GlobalFunction::SetLayerRecurrence(go, parent);
    for (auto& m : GlobalFunction::GatherMaterials(go, ""))
        if (m) m->SetRenderQueue(renderQueue);
    if (auto* own = go->GetComponent<eng::Renderer>()) own->sortingOrder = sortingOrder;
    for (auto* r : go->GetComponentsInChildren<eng::Renderer>(true)) r->sortingOrder = sortingOrder;
}
