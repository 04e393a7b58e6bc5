#pragma once
// Small steps shared by the meta screens.

#include <functional>

namespace metascreens {

// How long the screen stays covered while a run is resumed, in seconds.
inline constexpr float kResumeFade = 1.5f;

// Opens the battle screen; `banner` shows the stage banner of a fresh run
// (a resumed run goes without).
void OpenBattleScreen(bool banner);

// Whether the next battle screen resumes the saved run.
void SetLoadSavedRun(bool load);

// The player's answer to "resume the unfinished run?". No: the snapshot is
// forgotten (the player data saved at once). Yes: the next battle screen
// resumes, the screen is covered, the music stops and `resume` runs.
void ResumeAnswer(bool yes, const std::function<void()>& resume);

}  // namespace metascreens
