/*
 * Offers a fallen hero a choice between a rewarded video and the run summary. Open tracks the
 * offer and creates the panel. Cancelling closes it and shows the end, while confirming leaves it
 * open until the reward callback reaches ADBack, which closes it and hands the revival to
 * Battlelogic.
 */
#include "battle/panels/end_ad_ui.h"

#include "battle/panels/run_panel_roles.h"
#include "battle/run/battlelogic.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

void EndAdUI::Open() {
    GetRunAds()->Track("ads_scene_enter", "adsScene", "EndAd");
    PanelManager::Instance().CreatePanel(EUILogicType::EndAdUI);
}

void EndAdUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    h->AddClick(uifind::Child(transform.get(), "ButtonCancle/Button"),
                UIHostBase::VoidDelegate::Bind(this, &EndAdUI::CancelClick));
    h->AddClick(uifind::Child(transform.get(), "ButtonConfim/Button"),
                UIHostBase::VoidDelegate::Bind(this, &EndAdUI::ConfirmClick));
}

void EndAdUI::CancelClick(eng::GameObject*) {
    CloseUI();
    Battlelogic::Instance().ShowEnd();
}

void EndAdUI::ConfirmClick(eng::GameObject*) {
    GetRunAds()->ShowAd("EndAd", [this] { ADBack(); });
}

void EndAdUI::ADBack() {
    // A reward arriving after the run moved on (summary open, or already
    // revived) must not raise the hero a second time.
    auto& b = Battlelogic::Instance();
    if (!host || b.BEndAD) return;
    CloseUI();
    b.EndAbBack();
}

// Closes the offer alone: neither the summary nor the revival follows from here.
void EndAdUI::Close(eng::GameObject*) {
    CloseUI();
}
