/*
 * Toggles the root of one kept panel, asking PanelManager to create it only when there is no root;
 * bshow holds the latest request so that BindPanel can apply it.
 */
#include "ui/wait_loading_ui.h"

#include "ui/panel_manager.h"

void WaitLoadingUI::Show(Own) {
    bshow = true;
    if (eng::GameObject* root = rootObject.get())
        root->SetActive(true);
    else
        PanelManager::Instance().CreatePanel(EUILogicType::WaitLoadingUI);
}

void WaitLoadingUI::Hide(Own) {
    bshow = false;
    if (eng::GameObject* root = rootObject.get()) root->SetActive(false);
}

void WaitLoadingUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    // A Hide that came before the panel existed takes effect here.
    if (!bshow)
        if (eng::GameObject* root = rootObject.get()) root->SetActive(false);
}
