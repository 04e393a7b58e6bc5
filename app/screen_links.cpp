/*
 * Subscribes one listener to each screen message, so that a sender needs only the event hub and
 * not the battle or settings classes; choosing a stage or a saved run just stores a value in
 * Battlelogic, and opening the battle is a message of its own.
 */
#include "app/screen_links.h"

#include <cstdint>

#include "battle/panels/battle_end_ui.h"
#include "battle/panels/battle_ui.h"
#include "battle/run/battlelogic.h"
#include "core/game_event_mgr.h"
#include "meta/game_set_ui.h"
#include "ui/screen_events.h"

void LinkScreens() {
    auto& events = EventManager::Instance();
    events.AddEventListener<bool>(screenevents::kOpenBattle,
                                  [](bool banner) { BattleUI::Instance().Open(banner); });
    events.AddEventListener<bool>(screenevents::kLoadSavedRun,
                                  [](bool load) { Battlelogic::Instance().BLoadBattle = load; });
    events.AddEventListener<int32_t>(screenevents::kChooseStage,
                                     [](int32_t stage) { Battlelogic::Instance().mapID = stage; });
    events.AddEventListener(screenevents::kEndRun, [] {
        // The run enters its end state first, so the end panel opens on a run that is already
        // over.
        Battlelogic::Instance().ChangeState(EBattleState_End, 0);
        BattleEndUI::Instance().Open();
    });
    events.AddEventListener(screenevents::kPauseRun, [] { Battlelogic::Instance().Onpause(); });
    events.AddEventListener<bool>(screenevents::kOpenSettings,
                                  [](bool back) { GameSetUI::Instance().Open(back); });
}
