#pragma once
// Names of the event-hub messages (EventManager) by which one subsystem's
// screens ask for another's, which they cannot include. The application start
// connects each name to the screen that answers it; a message nobody answers
// does nothing.
#include <cstdint>

namespace screenevents {

// TriggerEvent<bool>: opens the battle screen; true shows the stage banner of
// a fresh run (a resumed run goes without).
inline constexpr const char* kOpenBattle = "OpenBattleUI";
// TriggerEvent<bool>: whether the next battle screen resumes the saved run.
inline constexpr const char* kLoadSavedRun = "BattleLoadSavedRun";
// TriggerEvent<int32_t>: the stage the next fresh run is played on.
inline constexpr const char* kChooseStage = "BattleChooseStage";
// TriggerEvent: the run ends at once and its end screen opens.
inline constexpr const char* kEndRun = "BattleEndRun";
// TriggerEvent: the run pauses.
inline constexpr const char* kPauseRun = "BattlePauseRun";
// TriggerEvent<bool>: opens the settings screen; true when it is the way back
// out of a run.
inline constexpr const char* kOpenSettings = "OpenGameSetUI";

}  // namespace screenevents
