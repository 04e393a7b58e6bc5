#pragma once
// The game's own script commands (engine/runtime/script.h):
//   open NAME   opens the panel of that EUILogicType name through the panel
//               manager (a panel without a registered logic opens as its bare bundle)
//   ad-state S  the stand-in video SDK's state (ready, not-ready, fail)
// Idempotent; the game's start registers them too (for scripts run later).
void RegisterGameScriptCommands();
