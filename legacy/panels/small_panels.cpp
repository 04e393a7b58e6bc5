// The mode help tip, the more-games list, the redeem panel and the developer panel.
#include "engine/application.h"
#include "engine/ui/tween.h"
#include "legacy/panels/info_tip_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/more_game_ui.h"
#include "legacy/panels/redeem_gm_ui.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

namespace {
// The pop-down of "info": scale from 1 to 0, from its start.
void PopDown(eng::Transform* t) {
    GameObject* info = uifind::Child(t, "info");
    if (!info) return;
    // A tween left from an earlier close is reused, so repeated closes don't stack components on
    // "info".
    auto* tw = info->GetOrAddComponent<eng::ui::TweenScale>();
    tw->from = eng::Vector3(1, 1, 1);
    tw->to = eng::Vector3(0, 0, 0);
    // Needed for a reused tween, which may still stand at its end; the shrink has to start again
    // from full size.
    tw->ResetToBeginning();
    tw->PlayForward();
}
}  // namespace

// --- mode help tip -----------------------------------------------------------------

void InfoTipUI::Open(int32_t tip) {
    // Stored before the panel is created, because BindPanel picks the text by this number.
    tipindex = tip;
    PanelManager::Instance().CreatePanel(EUILogicType::InfoTipUI);
}

void InfoTipUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate::Bind(this, &InfoTipUI::close));
    // Both texts are hidden first, so only the chosen one can show. A tip number other than 1 or 2
    // leaves both hidden.
    legacy::SetActive(t, "info/des1", false);
    legacy::SetActive(t, "info/des2", false);
    if (tipindex == 1) {
        legacy::SetActive(t, "info/des1", true);
        legacy::SetLabel(t, "info/des1", Language::GetLanguage(kTip1Text));
    } else if (tipindex == 2) {
        legacy::SetActive(t, "info/des2", true);
        legacy::SetLabel(t, "info/des2", Language::GetLanguage(kTip2Text));
    }
}

void InfoTipUI::close(GameObject*) {
    PopDown(transform.get());
    // "bg" also carries the close click, so hiding it keeps a second tap from starting another
    // close during the delay.
    legacy::SetActive(transform.get(), "bg", false);
    // The panel goes away after 0.11 seconds and not at once, so that the shrink started above can
    // be seen.
    legacy::OneShot(0.11f, eng::Action([this] { CloseUI(); }));
}

// --- more games ----------------------------------------------------------------------

void MoreGameUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::MoreGameUI);
}

void MoreGameUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    // The number is in the name of the grid cell, while the click is bound to the "Button" inside
    // it. ClickItem therefore has to look at the parent's name.
    for (int32_t i = 1; i <= 3; ++i)
        h->AddClick(uifind::Child(t, "info/scview/Grid/" + std::to_string(i) + "/Button"),
                    UIHostBase::VoidDelegate::Bind(this, &MoreGameUI::ClickItem));
}

void MoreGameUI::ClickItem(GameObject* go) {
    const int32_t n = legacy::ParentIndex(go);
    // Cells count from 1 and the list from 0, so cell 1 opens urlstr[0]. A number outside the list
    // is ignored, which also covers a list shorter than the three bound cells.
    if (n < 1 || n > static_cast<int32_t>(urlstr.size())) return;
    eng::Application::OpenURL(urlstr[static_cast<size_t>(n - 1)]);
}

// --- redeem ------------------------------------------------------------------------------

void DuihuanUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::DuihuanUI);
}

void DuihuanUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate::Bind(this, &DuihuanUI::close));
    h->AddClick(uifind::Child(t, "info/ButtonOK/Button"),
                UIHostBase::VoidDelegate::Bind(this, &DuihuanUI::Duihuan));
}

void DuihuanUI::close(GameObject*) {
    PopDown(transform.get());
    // The close waits 0.2 seconds for the shrink. Here "bg" stays visible meanwhile, unlike in
    // InfoTipUI.
    legacy::OneShot(0.2f, eng::Action([this] { CloseUI(); }));
}

// --- developer panel -------------------------------------------------------------------

void GMUI::Open() {
    PanelManager::Instance().CreateTipPanel(EUILogicType::GMUI, eng::Action());
}

void GMUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // The tools start hidden and the panel shows just its opening button; the two handlers below
    // switch this same "UI" node on and off.
    legacy::SetActive(t, "UI", false);
    // The handler reads transform at the time of the click instead of capturing the local t, so it
    // works with the panel's current transform.
    h->AddClick(uifind::Child(t, "BtnOpenGM"), UIHostBase::VoidDelegate([this](GameObject*) {
                    legacy::SetActive(transform.get(), "UI", true);
                }));
    h->AddClick(uifind::Child(t, "UI/closebtn"), UIHostBase::VoidDelegate([this](GameObject*) {
                    legacy::SetActive(transform.get(), "UI", false);
                }));
    h->AddClick(uifind::Child(t, "UI/item/Button"), UIHostBase::VoidDelegate([](GameObject*) {}));
}
