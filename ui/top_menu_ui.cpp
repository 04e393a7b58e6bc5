/*
 * Keeps a stack of back actions with a parallel list of titles behind one button. BindPanel hides
 * the bar, RegisterBack pushes onto both lists and shows it, and BackClick unwinds one entry at a
 * time until the bar hides again.
 */
#include "ui/top_menu_ui.h"

#include "engine/ui/label.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

void TopMenuUI::Open(bool) {
    PanelManager::Instance().CreatePanel(EUILogicType::TopMenuUI);
}

void TopMenuUI::RegisterBack(eng::Action action, const std::string& title) {
    ActionList.push_back(std::move(action));
    NameList.push_back(title);
    if (eng::GameObject* root = rootObject.get()) {
        root->SetActive(true);
        ShowTitle();
    }
}

void TopMenuUI::CleanBack() {
    ActionList.clear();
    NameList.clear();
}

void TopMenuUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    h->AddClick(uifind::Child(transform.get(), "Anchor/back"),
                UIHostBase::VoidDelegate::Bind(this, &TopMenuUI::BackClick));
    uifind::SetActive(rootObject.get(), false);
}

void TopMenuUI::BackClick(eng::GameObject*) {
    size_t n = ActionList.size();
    if (n == 0) return;
    // Copied because the action may change ActionList while it runs.
    eng::Action action = ActionList[n - 1];
    if (action) action();
    // The action may have cleared the lists itself.
    if (ActionList.size() >= n && NameList.size() >= n) {
        ActionList.erase(ActionList.begin() + static_cast<long>(n - 1));
        NameList.erase(NameList.begin() + static_cast<long>(n - 1));
    }
    if (ActionList.empty())
        uifind::SetActive(rootObject.get(), false);
    else
        ShowTitle();
}

void TopMenuUI::ShowTitle() {
    if (NameList.empty()) return;
    if (auto* l = uifind::Get<eng::ui::UILabel>(transform.get(), "Anchor/back/Label"))
        l->SetText(NameList.back());
}
