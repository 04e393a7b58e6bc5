#include "battle/run/battle_screen.h"

#include "engine/seam.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_logic_type.h"

void NoBattleScreen::OpenBattleEnd() {
    PanelManager::Instance().CreatePanel(EUILogicType::BattleEndUI);
}

void NoBattleScreen::OpenEndAd() {
    PanelManager::Instance().CreatePanel(EUILogicType::EndAdUI);
}

void NoBattleScreen::Toast(const std::string& text) {
    if (PopWordUI::Instance().host) PopWordUI::Instance().Pop(text);
}

namespace {
using BattleScreenSeam = eng::Seam<BattleScreen, NoBattleScreen>;
}  // namespace

std::shared_ptr<BattleScreen> GetBattleScreen() {
    return BattleScreenSeam::Get();
}
void SetBattleScreen(std::shared_ptr<BattleScreen> screen) {
    BattleScreenSeam::Set(std::move(screen));
}
