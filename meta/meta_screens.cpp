#include "meta/meta_screens.h"

#include "ui/panel_manager.h"

namespace metascreens {

void OpenBattleScreen(bool banner) {
    (void)banner;
    PanelManager::Instance().CreatePanel(EUILogicType::BattleUI);
}

}  // namespace metascreens
