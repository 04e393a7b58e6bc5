/*
 * Shows the about panel and counts quick taps on its text, giving a diamond bonus that a stored
 * preference limits to once per application version.
 */
#include "meta/about_ui.h"

#include "engine/application.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

void AboutUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::AboutUI);
}

void AboutUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/closeButton"), UIHostBase::VoidDelegate::Bind(this, &AboutUI::Close));
    h->AddClick(uifind::Child(t, "info/Label"), UIHostBase::VoidDelegate::Bind(this, &AboutUI::LabelClick));
}

void AboutUI::Close(eng::GameObject*) {
    CloseUI();
}

std::string AboutUI::BonusKey() {
    // The version is part of the key, so a new version starts with no mark and can give the bonus
    // again.
    return "qqcaidan6" + eng::Application::version();
}

void AboutUI::LabelClick(eng::GameObject*) {
    const float t = static_cast<float>(eng::Time::time());
    // The first tap after a pause only resets the count. Taps at 10.0, 10.3, 10.6, 10.9, 11.2 and
    // 11.5 count 0 to 5, and the sixth pays.
    if (t - clicktime < kQuickTap) {
        clickindex += 1;
        if (clickindex >= 5 && eng::PlayerPrefs::GetInt(BonusKey(), 0) != 6) {
            clickindex = 0;
            // The mark is stored before the diamonds are added, so a stop in between cannot lead
            // to a second bonus.
            eng::PlayerPrefs::SetInt(BonusKey(), 6);
            eng::PlayerPrefs::Save();
            auto& data = GameData::Instance();
            data.AddDiamond(kBonusDiamonds);
            data.Save();
            PopWordUI::Instance().Pop(Language::GetLanguage(Language::zuanshi) + "+500", 0, 1, 0, 1);
        }
    } else {
        clickindex = 0;
    }
    clicktime = t;
}
