/*
 * Fills a progress bar from events: BindPanel zeroes the bar and registers for the loading event,
 * each event carries the new value, and Destroy unregisters.
 */
#include "meta/loading_ui.h"

#include "core/game_event_mgr.h"
#include "core/global_variable.h"
#include "engine/ui/controls.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

namespace {
// Shared by BindPanel and Destroy so that registering and unregistering name the same handler.
HandlerEvent ProgressHandler(LoadingUI* self) {
    return HandlerEvent::Bind(self, &LoadingUI::UpdateProgressbar);
}
}  // namespace

void LoadingUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    progressbar = uifind::Get<eng::ui::UISlider>(transform.get(), "BottomAnchor/ProgressBar");
    if (progressbar) progressbar->SetValue(0);
    GameEventMgr::Instance().RegisterEvent(GlobalVariable::Event_LoadingProgressbar, ProgressHandler(this));
}

void LoadingUI::UpdateProgressbar(const std::any& param) {
    if (!progressbar) return;
    // A payload that is not exactly a float, such as an int or a double, leaves the bar as it is.
    if (auto* f = std::any_cast<float>(&param)) progressbar->SetValue(*f);
}

void LoadingUI::Destroy() {
    GameEventMgr::Instance().UnRegisterEvent(GlobalVariable::Event_LoadingProgressbar, ProgressHandler(this));
    UILogicBase::Destroy();
}
