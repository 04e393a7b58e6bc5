/*
 * Serves the run's requests when no battle screen is installed, by going to the panels through the
 * panel manager and the logic registry, and holds the access point for the installed screen.
 * Opening a tap panel reports a wrong panel type as an error, while looking for a pending choice
 * or the screen's logic treats null as a normal answer.
 */
#include "battle/run/battle_screen.h"

#include "engine/log.h"
#include "engine/seam.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_logic_base.h"
#include "ui/ui_logic_manager.h"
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

void NoBattleScreen::OpenTapPanel(EUILogicType panel, std::shared_ptr<CardBase> card) {
    // A tap that opens nothing is a fault: the registry logs a missing name.
    UILogicBase* logic = UILogicManager::GetUILogic(panel);
    // UILogicBase and TapPanel are separate bases of a panel class, so only a dynamic_cast can
    // cross from one to the other.
    if (auto* p = dynamic_cast<TapPanel*>(logic))
        p->OpenForCard(std::move(card));
    else if (logic)
        eng::Log::Error("BattleScreen: " + UILogicManager::GetUIName(panel) + " is no tap panel");
}

bool NoBattleScreen::BringBackChoice() {
    // The order matters when both panels exist: the skill offer is shown and the shop is left as
    // it is.
    for (EUILogicType type : {EUILogicType::SeSkillUI, EUILogicType::ShopUI}) {
        UILogicBase* pending = UILogicManager::Find(type);
        if (eng::GameObject* root = pending ? pending->rootObject.get() : nullptr) {
            root->SetActive(true);
            return true;
        }
    }
    return false;
}

UILogicBase* NoBattleScreen::ScreenLogic() {
    return UILogicManager::Find(EUILogicType::BattleUI);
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
