/*
 * Ties a logic object to its current panel: BindPanel stores the handles and Destroy drops them.
 */
#include "ui/ui_logic_base.h"

#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"

void UILogicBase::BindPanel(UIHostBase* h) {
    if (!h) return;
    UIName = h->gameObject()->name();
    host = eng::Ref<UIHostBase>(h);
    rootObject = eng::Ref<eng::GameObject>(h->gameObject());
    transform = TransformRef(h->transform());
}

void UILogicBase::Destroy() {
    host.reset();
    rootObject.reset();
    transform = nullptr;
}

void UILogicBase::CloseUI() {
    if (UIHostBase* h = host.get()) h->UpdateAction = nullptr;
    // UIName is kept by Destroy, so the name is still known after the handles are cleared.
    PanelManager::Instance().ClosePanel(UIName);
}
