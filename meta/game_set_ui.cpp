/*
 * Runs the settings panel, whose rows depend on where it was opened. Open stores the caller's
 * flag, and BindPanel combines it with whether the login screen has a host to choose between sound
 * switches and exit rows. The switches keep their state in the preferences and repeat it in their
 * labels. Tips are stepped through a shared index, with the text changed slightly after the fade
 * restarts. Exits that return to the login screen start a screen effect first and swap panels from
 * a timer.
 */
#include "meta/game_set_ui.h"

#include <cstdlib>
#include <string>

#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/game_event_mgr.h"
#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/tween.h"
#include "meta/about_ui.h"
#include "meta/email_ui.h"
#include "meta/login_ui.h"
#include "save/game_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/screen_events.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {

using Click = UIHostBase::VoidDelegate;

// A key that was never stored reads as an empty string and so counts as on; just the exact text
// "0" means off.
bool PrefOff(const char* key) {
    return eng::PlayerPrefs::GetString(key, "") == "0";
}

void SetLabel(eng::Transform* t, const char* path, const std::string& text) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(t, path)) l->SetText(text);
}

std::string OnOffText(bool on) {
    return Language::GetLanguage(on ? Language::kaiqi : Language::guangbi);
}

}  // namespace

void GameSetUI::Open(bool isBack) {
    // BindPanel reads this flag to choose the rows, so it is stored before the panel is created.
    isBackUI = isBack;
    PanelManager::Instance().CreatePanel(EUILogicType::GameSetUI);
}

void GameSetUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "setting/Grid/1"), Click::Bind(this, &GameSetUI::musicSet));
    h->AddClick(uifind::Child(t, "setting/Grid/2"), Click::Bind(this, &GameSetUI::soundSet));
    h->AddClick(uifind::Child(t, "setting/Grid/3"), Click::Bind(this, &GameSetUI::LanguageSet));
    h->AddClick(uifind::Child(t, "setting/closeButton"), Click::Bind(this, &GameSetUI::Close));
    h->AddClick(uifind::Child(t, "bg"), Click::Bind(this, &GameSetUI::Close));

    init();
    h->AddClick(uifind::Child(t, "setting/Grid/5"), Click::Bind(this, &GameSetUI::EmailOpen));

    const int tips = static_cast<int>(Language::tipinfos.size());
    // Starts on a random tip. With an empty list the range would be 0 to -1, so the index stays 0
    // and no random number is drawn.
    tipindex = tips > 0 ? BattleFuncion::GetRandom(0, tips - 1) : 0;
    h->AddClick(uifind::Child(t, "top/tip/Buttonr"), Click::Bind(this, &GameSetUI::NextTip));
    h->AddClick(uifind::Child(t, "top/tip/Buttonl"), Click::Bind(this, &GameSetUI::PrevTip));
    showTipInfo();

    // Hidden first, then shown and given its click handler when both conditions hold: payment is
    // off and the language type matches.
    uifind::SetActive(uifind::Child(t, "setting/Grid/6"), false);
    if (!GameData::bPay && Language::Type == 1000000) {
        uifind::SetActive(uifind::Child(t, "setting/Grid/6"), true);
        h->AddClick(uifind::Child(t, "setting/Grid/6"), Click::Bind(this, &GameSetUI::Duihuan));
    }

    h->AddClick(uifind::Child(t, "setting/Grid/7"), Click::Bind(this, &GameSetUI::OpenAbout));
    h->AddClick(uifind::Child(t, "setting/Grid/8"), Click::Bind(this, &GameSetUI::Exit));
    h->AddClick(uifind::Child(t, "setting/Grid/10"), Click::Bind(this, &GameSetUI::SaveAndExit));

    // Without a login host the flag swaps two pairs of rows: true hides the switches 1 and 2 and
    // shows the exits 8 and 10, false does the opposite. With a login host both exits are hidden
    // and the switches are left as they are.
    if (!LoginUI::Instance().host) {
        uifind::SetActive(uifind::Child(t, "setting/Grid/1"), !isBackUI);
        uifind::SetActive(uifind::Child(t, "setting/Grid/2"), !isBackUI);
        uifind::SetActive(uifind::Child(t, "setting/Grid/8"), isBackUI);
        uifind::SetActive(uifind::Child(t, "setting/Grid/10"), isBackUI);
        SetLabel(t, "setting/Grid/8/Label", "退出关卡");
    } else {
        uifind::SetActive(uifind::Child(t, "setting/Grid/8"), false);
        uifind::SetActive(uifind::Child(t, "setting/Grid/10"), false);
        SetLabel(t, "setting/Grid/8/Label", "退出游戏");
    }
    if (auto* g = uifind::Get<eng::ui::UIGrid>(t, "setting/Grid")) g->Reposition();

    h->AddClick(uifind::Child(t, "setting/secretButton"), Click::Bind(this, &GameSetUI::OpenLegalTerms));
    uifind::SetActive(uifind::Child(t, "setting/qq"), false);
    uifind::SetActive(uifind::Child(t, "setting/Grid/9"), false);
}

void GameSetUI::init() {
    eng::Transform* t = transform.get();
    SetLabel(t, "setting/Grid/1/Labels", OnOffText(!PrefOff(kMusicKey)));
    SetLabel(t, "setting/Grid/2/Labels", OnOffText(!PrefOff(kSoundKey)));
    SetLabel(t, "setting/Grid/1/Label", Language::GetLanguage(Language::yinyue));
    SetLabel(t, "setting/Grid/2/Label", Language::GetLanguage(Language::yinxiao));
    SetLabel(t, "setting/titleLabel", Language::GetLanguage(Language::youxishezhi));
    SetLabel(t, "setting/Grid/3/Label", Language::GetLanguageName());
}

// Restarts the fade at once but changes the text 0.1 later, so the new tip is written while the
// fade is under way. The delayed action keeps its own copy of the index and a reference wrapper
// for the label object, since the player may page on or close the panel in between. Its range
// check also covers an empty tip list.
void GameSetUI::showTipInfo() {
    eng::GameObject* info = uifind::Child(transform.get(), "top/tip/info");
    if (!info || !host) return;
    if (auto* tw = info->GetComponent<eng::ui::TweenAlpha>()) {
        tw->ResetToBeginning();
        tw->PlayForward();
    }
    eng::Ref<eng::GameObject> ref(info);
    const int index = tipindex;
    host->BehaviourInvoke(eng::Action([ref, index] {
                              auto* l = ref.get() ? ref->GetComponent<eng::ui::UILabel>() : nullptr;
                              if (!l || index < 0 || index >= static_cast<int>(Language::tipinfos.size()))
                                  return;
                              l->SetText(Language::GetLanguage(Language::tipinfos[index]));
                          }),
                          0.1f);
}

void GameSetUI::NextTip(eng::GameObject*) {
    const int tips = static_cast<int>(Language::tipinfos.size());
    // Wraps at the end: with 5 tips, index 4 is followed by 0.
    tipindex = tipindex + 1 >= tips ? 0 : tipindex + 1;
    showTipInfo();
}

void GameSetUI::PrevTip(eng::GameObject*) {
    const int tips = static_cast<int>(Language::tipinfos.size());
    // Wraps at the start: with 5 tips, index 0 goes to 4. An empty list gives -1, which the range
    // check in showTipInfo rejects.
    tipindex = tipindex - 1 < 0 ? tips - 1 : tipindex - 1;
    showTipInfo();
}

void GameSetUI::musicSet(eng::GameObject*) {
    bool on;
    // A tap inverts the stored state. A player who never touched the switch has no stored value,
    // which counts as on, so the first tap turns the music off.
    if (eng::PlayerPrefs::GetString(kMusicKey, "") == "0") {
        eng::PlayerPrefs::SetString(kMusicKey, "1");
        AudioTools::SetMusic(true);
        on = true;
    } else {
        AudioTools::SetMusic(false);
        eng::PlayerPrefs::SetString(kMusicKey, "0");
        on = false;
    }
    eng::PlayerPrefs::Save();
    SetLabel(transform.get(), "setting/Grid/1/Labels", OnOffText(on));
}

void GameSetUI::soundSet(eng::GameObject*) {
    // This is the state after the tap, not before it: a stored "0" makes it true, and the same
    // value then drives the preference, the audio and the label.
    bool on = eng::PlayerPrefs::GetString(kSoundKey, "") == "0";
    eng::PlayerPrefs::SetString(kSoundKey, on ? "1" : "0");
    eng::PlayerPrefs::Save();
    AudioTools::SetSound(on);
    SetLabel(transform.get(), "setting/Grid/2/Labels", OnOffText(on));
}

void GameSetUI::LanguageSet(eng::GameObject*) {}

void GameSetUI::Close(eng::GameObject*) {
    CloseUI();
}

void GameSetUI::EmailOpen(eng::GameObject*) {
    EmailUI::Instance().Open();
}

void GameSetUI::Duihuan(eng::GameObject*) {
    PanelManager::Instance().CreatePanel(EUILogicType::DuihuanUI);
}

void GameSetUI::OpenAbout(eng::GameObject*) {
    AboutUI::Instance().Open();
}

void GameSetUI::OpenLegalTerms(eng::GameObject*) {
    // The preference wins; the environment variable is read when the preference is missing or
    // empty.
    std::string url = eng::PlayerPrefs::GetString(kLegalTermsKey, "");
    if (url.empty()) {
        const char* env = std::getenv(kLegalTermsEnv);
        if (env) url = env;
    }
    // Only web pages: the setting must not open local files or other handlers.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        eng::Log::Warning("GameSetUI: no legal-terms address is configured");
        return;
    }
    eng::Application::OpenURL(url);
}

void GameSetUI::Exit(eng::GameObject*) {
    // The same control has two meanings: on the login screen it quits the application, elsewhere
    // it closes the panel and then announces the end of the run.
    if (LoginUI::Instance().host) {
        eng::Application::Quit(0);
        return;
    }
    CloseUI();
    EventManager::Instance().TriggerEvent(screenevents::kEndRun);
}

void GameSetUI::SaveAndExit(eng::GameObject*) {
    // The pause event goes out before the effect and the timer, so its listeners are told while
    // the battle panel is still open.
    EventManager::Instance().TriggerEvent(screenevents::kPauseRun);
    ChangeDayEffectUI::Instance().Open(1.0f);
    TimerManager::Instance().Schedule(0.4f, TimerTickCallback::Bind(this, &GameSetUI::OnSaveExitTimer), true);
}

void GameSetUI::OnSaveExitTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &GameSetUI::OnSaveExitTimer));
    // The panels of the run are closed before the login screen opens in their place.
    CloseUI();
    PanelManager::Instance().ClosePanel(EUILogicType::CardInfoUI);
    PanelManager::Instance().ClosePanel(EUILogicType::BattleUI);
    LoginUI::Instance().Open();
}

void GameSetUI::BackMain(eng::GameObject*) {
    // Saves before the wait, so progress up to the tap does not depend on the timer firing.
    // OnBackMainTimer saves once more after the panels have changed, which takes in anything
    // altered meanwhile.
    GameData::Instance().Save();
    ChangeDayEffectUI::Instance().Open(0.9f);
    TimerManager::Instance().Schedule(0.3f, TimerTickCallback::Bind(this, &GameSetUI::OnBackMainTimer), true);
}

void GameSetUI::OnBackMainTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &GameSetUI::OnBackMainTimer));
    PanelManager::Instance().ClosePanel(EUILogicType::MainUI);
    PanelManager::Instance().ClosePanel(EUILogicType::BattleUI);
    CloseUI();
    LoginUI::Instance().Open();
    GameData::Instance().Save();
}
