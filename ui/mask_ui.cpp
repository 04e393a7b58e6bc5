/*
 * Asks the panel manager for the mask's tip panel, with no second argument supplied.
 */
#include "ui/mask_ui.h"

#include "ui/panel_manager.h"

void MaskUI::Open() {
    PanelManager::Instance().CreateTipPanel(EUILogicType::MaskUI, nullptr);
}
