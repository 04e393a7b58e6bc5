/*
 * Lets the player pick a language by tapping an entry whose object name is the language number. A
 * real change is saved and applied first, then two timers rebuild the interface under a screen
 * fade.
 */
#include "legacy/panels/language_ui.h"

#include "engine/prefs.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/main_ui.h"
#include "ui/change_day_effect_ui.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

void LanguageUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::LanguageUI);
}

void LanguageUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate::Bind(this, &LanguageUI::Close));
    for (const char* p : {"setting/Grid/1", "setting/Grid/2", "setting/Grid/3"})
        h->AddClick(uifind::Child(t, p), UIHostBase::VoidDelegate::Bind(this, &LanguageUI::choice));
}

void LanguageUI::Close(eng::GameObject*) {
    CloseUI();
}

void LanguageUI::choice(eng::GameObject* go) {
    const int32_t type = legacy::NameIndex(go);
    if (type < 0) return;
    // Choosing the current language only closes the panel, without a fade or a rebuild.
    if (type == Language::Type) {
        CloseUI();
        return;
    }
    eng::PlayerPrefs::SetInt(Language::LanguageTag, type);
    Language::Type = type;
    ChangeDayEffectUI::Instance().Open(kFadeTime);
    // The order of the delays matters: all panels close at 0.3 seconds and the hub opens at 0.5,
    // or it would be closed too.
    legacy::OneShot(kCloseAllAfter, eng::Action([] { PanelManager::Instance().CloseAllPanel(); }));
    legacy::OneShot(kHubAfter, eng::Action([] { MainUI::Instance().Open(); }));
}
