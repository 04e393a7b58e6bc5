#include "meta/meta_screens.h"

#include "battle/battle_ui.h"

namespace metascreens {

void OpenBattleScreen(bool banner) { BattleUI::Instance().Open(banner); }

}  // namespace metascreens
