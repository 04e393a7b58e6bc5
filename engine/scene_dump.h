#pragma once
// The scene as JSON, for --dump-scene, the script's `dump` and tests:
// an array of the scene roots; each object
//   {"name", "active" (self), "activeInHierarchy", "components": [type names],
//    "children": [...]}
// plus the widget keys the UI toolkit adds ("label": {"text", "color"},
// "sprite": {"atlas", "name"}, "texture"). Inactive objects are included.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

class GameObject;

nlohmann::ordered_json DumpObject(const GameObject& go);
nlohmann::ordered_json DumpScene();
// Writes DumpScene to `path`; false (logged) when it cannot be written.
bool WriteSceneDump(const std::string& path);

// Puts every engine service back to its state at process start: the scene
// (with its builders), the clock, the queue, input, screen, preferences,
// folders, random state, resources, audio records, event log and log.
// Hooks added with AddEngineResetHook (the game's managers) run right after
// the scene is gone, in the order they were added.
void ResetEngineState();
// The first steps of ResetEngineState and of the game's end: the scene (its
// components' hooks run while what they call into still exists), then the
// background workers.
void StopSceneAndWorkers();
void AddEngineResetHook(std::function<void()> hook);

}  // namespace eng
