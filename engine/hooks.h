#pragma once
// Seams between the engine core and the layers it does not know about: the
// UI toolkit (hit tests, where an object sits on screen, typing, dumps) and
// the render backend (window or headless). Each layer installs its side at
// start; the engine works, headless and blind, without them.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "engine/math.h"

namespace eng {

class GameObject;

enum class PointerPhase { Press, Move, Release };

// A pointer event in screen pixels (origin top left, y down).
struct PointerEvent {
    PointerPhase phase;
    Vector2 screen;
    int pointerId = 0;
};

// Installed by the UI toolkit.
struct UiHooks {
    // Routes a pointer event through the toolkit's hit test and listeners.
    // Called by Input::InjectPointer: backends and drivers call that, so that
    // the engine's input state sees every event too.
    std::function<void(const PointerEvent&)> dispatchPointer;
    // The topmost hittable object under a screen point (null: none).
    std::function<GameObject*(Vector2 screen)> hitTest;
    // The centre of an object's widget in screen pixels, if it has one.
    std::function<std::optional<Vector2>(GameObject*)> screenCenterOf;
    // Types text into an input widget; false when the object has none.
    std::function<bool(GameObject*, const std::string&)> typeText;
    // Adds the widget keys ("label", "sprite", "texture") to a dumped object.
    std::function<void(const GameObject*, nlohmann::json&)> dumpWidgets;
    // Advances the toolkit once a frame (tweens, layout), after the scene's passes.
    std::function<void()> frameStep;
    // The text shown by a label on the object (tags stripped), if any.
    std::function<std::optional<std::string>(const GameObject*)> labelText;
};
UiHooks& GetUiHooks();

// The render backend: draws the UI and pumps the window's events.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // headless: no window; draws to an offscreen surface for screenshots.
    // A window is screenWidth x screenHeight pixels; 0 x 0 fits the design's
    // shape to the desktop.
    virtual bool Open(int screenWidth, int screenHeight, bool headless, const std::string& title) = 0;
    // Window events: pointer, back key (Escape), close, resize, pause/focus.
    virtual void PumpEvents() = 0;
    // Draws the frame; a frame that would look as the last one drawn is
    // neither drawn nor presented.
    virtual void Render() = 0;
    // The next Render draws in full even when nothing changed.
    virtual void ForgetLastFrame() {}
    virtual bool SavePng(const std::string& path) = 0;
    virtual void Close() = 0;
};
using RenderBackendFactory = std::function<std::unique_ptr<RenderBackend>()>;
void SetRenderBackendFactory(RenderBackendFactory f);
const RenderBackendFactory& GetRenderBackendFactory();

}  // namespace eng
