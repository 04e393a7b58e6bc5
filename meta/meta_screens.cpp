#include "meta/meta_screens.h"

#include "core/game_event_mgr.h"
#include "ui/screen_events.h"

namespace metascreens {

void OpenBattleScreen(bool banner) { EventManager::Instance().TriggerEvent<bool>(screenevents::kOpenBattle, banner); }

void SetLoadSavedRun(bool load) { EventManager::Instance().TriggerEvent<bool>(screenevents::kLoadSavedRun, load); }

}  // namespace metascreens
