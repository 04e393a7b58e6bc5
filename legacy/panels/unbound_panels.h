#pragma once
// The legacy panels that have an EUILogicType value but no place in the
// panel registry: the game opens them as bare bundles. Opening one by name
// from outside the game (the script's `open`) binds its logic by hand, so it
// shows what its logic fills in from the player's data.
#include <string>

class UILogicBase;

namespace legacy {

// The logic of that unregistered legacy panel, or null for any other name.
UILogicBase* UnboundPanelLogic(const std::string& name);

// Before any legacy panel is opened that way: what its caller would pass it
// (the piece of equipment, the hero) when it holds nothing the player owns.
void PickShownData(const std::string& name);

// After such an opening (registered panels too), what the game fills in later
// by other routes is filled from the player's data at once: the hub's walking
// team, the team panel's and the roster's owned heroes, the hero sheet's
// hero, the recruit offers, the piece of equipment, the experience items.
void FillFromPlayer(const std::string& name);

}  // namespace legacy
