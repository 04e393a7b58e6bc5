#pragma once
// Small steps shared by the meta screens.

namespace metascreens {

// Opens the battle screen; `banner` shows the stage banner of a fresh run
// (a resumed run goes without).
void OpenBattleScreen(bool banner);

// Whether the next battle screen resumes the saved run.
void SetLoadSavedRun(bool load);

}  // namespace metascreens
