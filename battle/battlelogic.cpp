#include "battle/battlelogic.h"

#include "battle/battle_ui.h"
#include "save/game_data.h"

void Battlelogic::Onpause() {
    GameData::Instance().bHaveBattleSave = false;
    if (!BattleUI::Instance().host) return;  // the battle screen is not open
    if (snapshotLiveRun) snapshotLiveRun();
}
