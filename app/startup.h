#pragma once
// The start-up road after the main scene has loaded: the table load, the
// player save (local file, backup, cloud copy or a new player), the shared
// pop-ups and the title screen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/task.h"
#include "save/save_seams.h"

// Asks the table registry for the 13 tables; `done` runs after the last.
// A table that cannot be loaded ends the game with a clear message (exit 1).
void StartTableLoad(std::function<void()> done);

// Runs the start-up routine (steps 1 to 8) on the main thread.
void RunStartupRoutine();

namespace startup {

// How long start-up waits for the cloud save to answer, in real seconds.
inline constexpr double kCloudTimeoutSeconds = save::kCloudAnswerSeconds;
// While the cloud state of the save is unknown, the cloud is asked again
// after this many real seconds, for as long as the game runs.
inline constexpr double kCloudRetrySeconds = 60.0;
// Frames the panels of start-up have to come up before the game gives up.
inline constexpr int kPanelFrames = 90;

// The preference that marks a save key whose cloud state is not known yet:
// while it is set, uploads of that key must not replace the cloud copy.
std::string CloudUnknownKey(const std::string& saveKey);
bool IsCloudStateUnknown(const std::string& saveKey);

// Which branch the player save came from (for tests and the log).
enum class SaveSource { Local, Backup, Cloud, NewPlayer };
SaveSource LastSaveSource();

// What start-up has to tell the player on the title screen (a toast each):
// a save that could not be read, a cloud copy that could not be had, a save
// folder that cannot be written. TakeNotices hands them over once.
const std::vector<std::string>& PendingNotices();
std::vector<std::string> TakeNotices();

// Loads the player save as start-up does. Never fails: at worst a new player.
eng::Task<SaveSource> LoadPlayerSave();

// The first save of the run that does not reach the disk is said in a toast
// (on the title screen when it comes before it). Installed at start.
void InstallSaveFailureNotice();

// Wraps a cloud save so that uploads of a key marked "cloud state unknown"
// are skipped. Installed at start.
std::shared_ptr<save::CloudSave> GuardUploads(std::shared_ptr<save::CloudSave> inner);

}  // namespace startup
