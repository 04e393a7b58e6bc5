#pragma once
// The game's own script commands (engine/runtime/script.h):
//   open NAME   opens the panel of that EUILogicType name through the panel
//               manager (a panel without a registered logic opens as its bare bundle)
void RegisterGameScriptCommands();
