#pragma once
// The start-up road after the main scene has loaded: the table load, the
// player save (local file, backup, cloud copy or a new player), the shared
// pop-ups and the title screen.
#include <functional>
#include <memory>
#include <string>

#include "engine/task.h"

namespace save {
class CloudSave;
}

// Asks the table registry for the 13 tables; `done` runs after the last.
// A table that cannot be loaded ends the game with a clear message (exit 1).
void StartTableLoad(std::function<void()> done);

// Runs the start-up routine (steps 1 to 8) on the main thread.
void RunStartupRoutine();

namespace startup {

// How long start-up waits for the cloud save to answer, in real seconds.
inline constexpr double kCloudTimeoutSeconds = 10.0;

// The preference that marks a save key whose cloud state is not known yet:
// while it is set, uploads of that key must not replace the cloud copy.
std::string CloudUnknownKey(const std::string& saveKey);
bool IsCloudStateUnknown(const std::string& saveKey);

// Which branch the player save came from (for tests and the log).
enum class SaveSource { Local, Backup, Cloud, NewPlayer };
SaveSource LastSaveSource();

// Loads the player save as start-up does. Never fails: at worst a new player.
eng::Task<SaveSource> LoadPlayerSave();

// Wraps a cloud save so that uploads of a key marked "cloud state unknown"
// are skipped. Installed at start.
std::shared_ptr<save::CloudSave> GuardUploads(std::shared_ptr<save::CloudSave> inner);

}  // namespace startup
