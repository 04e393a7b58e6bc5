/*
 * Shows a notice or a yes/no question and passes the answer to a callback. The open methods store
 * the text, callback and kind in the singleton and then request the panel; BindPanel reads those
 * fields to fill in the label and choose the buttons. The click handlers close the panel and run
 * the stored callback.
 */
#include "ui/message_box_ui.h"

#include "engine/ui/label.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

using eng::GameObject;
using eng::ui::UILabel;

void MessageBoxUI::OpenMassageTip(const std::string& text, eng::Action back) {
    tipstr = text;
    back_tip = std::move(back);
    // The fields are filled before CreatePanel, so BindPanel finds the new text and kind however
    // soon it runs.
    massageType = EMassageType::Tip;
    PanelManager::Instance().CreatePanel(EUILogicType::MessageBoxUI);
}

void MessageBoxUI::OpenMassageConfim(const std::string& text, ActionBoolBack back) {
    tipstr = text;
    back_confim = std::move(back);
    massageType = EMassageType::Confim;
    PanelManager::Instance().CreatePanel(EUILogicType::MessageBoxUI);
}

void MessageBoxUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    if (auto* info = uifind::Get<UILabel>(t, "infoLabel")) info->SetText(tipstr);
    // One layout serves both kinds: a notice shows only the OK group, a question only the other
    // two. Clicks and captions are set for all three regardless, so only visibility depends on the
    // kind.
    bool tip = massageType == EMassageType::Tip;
    uifind::SetActive(uifind::Child(t, "ButtonOK"), tip);
    uifind::SetActive(uifind::Child(t, "ButtonConfim"), !tip);
    uifind::SetActive(uifind::Child(t, "ButtonCancle"), !tip);
    h->AddClick(uifind::Child(t, "ButtonOK/Button"),
                UIHostBase::VoidDelegate::Bind(this, &MessageBoxUI::BtnOKClick));
    h->AddClick(uifind::Child(t, "ButtonConfim/Button"),
                UIHostBase::VoidDelegate::Bind(this, &MessageBoxUI::BtnConfimClick));
    h->AddClick(uifind::Child(t, "ButtonCancle/Button"),
                UIHostBase::VoidDelegate::Bind(this, &MessageBoxUI::BtnCancleClick));
    if (auto* l = uifind::Get<UILabel>(t, "ButtonCancle/Button/Label"))
        l->SetText(Language::GetLanguage(Language::Cancle));
    if (auto* l = uifind::Get<UILabel>(t, "ButtonConfim/Button/Label"))
        l->SetText(Language::GetLanguage(Language::queren));
    if (auto* l = uifind::Get<UILabel>(t, "ButtonOK/Button/Label"))
        l->SetText(Language::GetLanguage(Language::queren));
}

// Each button closes the box first, so an answer that opens a new box gets a fresh one.
void MessageBoxUI::BtnOKClick(GameObject*) {
    // Taken as a local copy because the callback may open another notice, which overwrites
    // back_tip while this one is still running.
    eng::Action back = back_tip;
    CloseUI();
    if (back) back();
}

void MessageBoxUI::BtnConfimClick(GameObject*) {
    ActionBoolBack back = back_confim;
    CloseUI();
    if (back) back(true);
}

void MessageBoxUI::BtnCancleClick(GameObject*) {
    // Cancel shares the confirm callback and differs only in passing false, so one function
    // handles both answers.
    ActionBoolBack back = back_confim;
    CloseUI();
    if (back) back(false);
}
