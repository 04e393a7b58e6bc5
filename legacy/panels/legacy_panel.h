#pragma once
// Small helpers every legacy panel uses: labels and objects by path, the
// decimal name of a clicked row, one-shot timers, the click and refusal
// sounds and the coloured toasts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/callback.h"
#include "engine/object.h"

namespace legacy {

inline constexpr const char* kClickSound = "ui_dianji_soundpkg";
inline constexpr const char* kErrorSound = "error_soundpkg";

// The object's name read as a decimal integer; -1 for a name that is not one
// (a row is never looked up by a made-up index).
int32_t NameIndex(const eng::GameObject* go);
// The same for the object's parent.
int32_t ParentIndex(const eng::GameObject* go);

void SetLabel(eng::Transform* from, std::string_view path, const std::string& text);
std::string LabelText(eng::Transform* from, std::string_view path);
void SetActive(eng::Transform* from, std::string_view path, bool on);

// Runs `action` once after `seconds` of game time (a timer that disposes of itself).
void OneShot(float seconds, eng::Action action);

void ClickSound();
void PopRefusal(const std::string& text);  // red toast and the refusal sound
void PopGain(const std::string& text);     // green toast

// Replays the scale tween of `path` from its start (the pop-down before a close).
void PlayScale(eng::Transform* from, std::string_view path);

}  // namespace legacy

namespace legacy {
// Requests a "_modelpkg" resource and, once loaded, instantiates it under
// `parent` (when that object still exists) and hands the copy to `placed`.
// A name that cannot load leaves nothing placed.
void LoadModel(const std::string& name, eng::GameObject* parent,
               std::function<void(eng::GameObject*)> placed);
// A placed figure that is a hero's picture is unit-sized: this gives it `size`
// design units a side so it fills the frame it stands in, centred, or standing
// on its feet with `standing`. A model keeps its own size.
void FitPictureFigure(eng::GameObject* figure, int32_t size, bool standing);
}  // namespace legacy
