/*
 * Runs the title screen: it wires the buttons, shows gold and the current hero, offers an
 * unfinished run and opens the other screens. BindPanel starts the coroutine Bind, which wires the
 * clicks before it waits for the snapshot check, so the buttons do not depend on the answer. A
 * click on a grid entry stores its index in pendingEntry_, and a timer opens the chosen screen
 * once the cover is up. Accepting the unfinished run leads through ResumeAnswer and ResumeRun to
 * OnResumeTimer, which swaps this screen for the battle.
 */
#include "meta/login_ui.h"

#include <string>

#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/game_event_mgr.h"
#include "core/global_variable.h"
#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/ui/label.h"
#include "engine/ui/tween.h"
#include "meta/cheng_jiu_ui.h"
#include "meta/game_set_ui.h"
#include "meta/herokz_ui.h"
#include "meta/meta_screens.h"
#include "meta/stage_ui.h"
#include "meta/tujian_ui.h"
#include "meta/wa_kuang_ui.h"
#include "save/atomic_file.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/label_widgets.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {
using Click = UIHostBase::VoidDelegate;
constexpr const char* kTitleMusic = "kz_loginbg_soundpkg";
}  // namespace

void LoginUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::LoginUI);
}

void LoginUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    Bind();
}

// A coroutine, so BindPanel gets control back at the first real wait and the panel can close
// before the rest runs. Nothing taken from the panel before the co_await may be used after it
// without a new look.
eng::Task<void> LoginUI::Bind() {
    UIHostBase* h = host.get();
    eng::Transform* t = transform.get();
    PanelManager::Instance().ClosePanel(EUILogicType::LoadingUI);
    h->AddClick(uifind::Child(t, "TR/setting"), Click::Bind(this, &LoginUI::OpenSetting));
    uifind::SetActive(uifind::Child(t, "mask"), true);

    goldLabelCount = uifind::Get<UILabelCount>(t, "TL/jb/Label");
    if (goldLabelCount) goldLabelCount->SetLabel(GameData::Instance().GetGold(), true);
    GameEventMgr::Instance().RegisterEvent(BattleConfig::GoldChange_event,
                                           HandlerEvent::Bind(this, &LoginUI::UpdateMoney));
    for (int i = 0; i <= 3; ++i)
        h->AddClick(uifind::Child(t, "Grid/" + std::to_string(i)), Click::Bind(this, &LoginUI::ItemClick));
    UpdateHeroModel();

    auto& data = GameData::Instance();
    auto& snapshot = BattleSaveData::Instance();
    if (snapshot.ResumeOffered()) {
        // Bounded: a silent or failing cloud is "no snapshot", and the rest of
        // the binding runs whatever the answer.
        bool have = co_await snapshot.SnapshotExists();
        // LoadLocal is a trial read, made only when a file lies at SavePath. A snapshot that
        // exists without a local file skips the trial and is offered untested; ResumeRun handles
        // it if its load fails.
        if (have && !data.isSaveBattleManual && save::FileExists(snapshot.SavePath()) &&
            snapshot.LoadLocal() != SnapshotLoad::Loaded) {
            // Only a snapshot that reads is offered.
            snapshot.DropUnreadable();
            PopWordUI::Instance().Pop(Language::GetLanguage(Language::guanqiaduqushibai));
            have = false;
        }
        // The flag is cleared in memory only; this path does not call Save.
        if (!have || data.isSaveBattleManual) {
            data.bHaveBattleSave = false;
        } else {
            MessageBoxUI::Instance().OpenMassageConfim("有未完成关卡，是否继续!",
                                                       [this](bool yes) { ResumeAnswer(yes); });
        }
    }
    // The panel may have closed while the check was out.
    if (!host) co_return;
    // Fetched again because the pointer taken before the wait may belong to a panel that has since
    // gone.
    t = transform.get();
    if (auto* v = uifind::Get<eng::ui::UILabel>(t, "v")) v->SetText("v:" + eng::Application::version());
    host->AddClick(uifind::Child(t, "TL/jb/add"), Click::Bind(this, &LoginUI::AddMoney));
    AudioTools::PlayMusic(kTitleMusic, 0.4f, true);
    uifind::SetActive(uifind::Child(t, "tap"), false);
}

void LoginUI::ResumeAnswer(bool yes) {
    metascreens::ResumeAnswer(yes, [this] { ResumeRun(); });
}

// Runs after metascreens::ResumeAnswer has set the resume flag, covered the screen and stopped the
// music. A failed load therefore has to take back the flag and restart the music, or the next
// battle screen would still try to resume.
eng::Task<void> LoginUI::ResumeRun() {
    SnapshotLoad result = co_await BattleSaveData::Instance().Load();
    if (result != SnapshotLoad::Loaded) {
        // Nothing to resume after all: the title screen comes back as it was,
        // and the snapshot and its flag go for good.
        metascreens::SetLoadSavedRun(false);
        BattleSaveData::Instance().DropUnreadable();
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::guanqiaduqushibai));
        // The load may end after the title screen has closed; its music must not start over
        // another screen.
        if (host) AudioTools::PlayMusic(kTitleMusic, 0.4f, true);
        co_return;
    }
    // The half second keeps the swap of screens behind the cover, which ResumeAnswer opened for
    // 1.5 seconds.
    TimerManager::Instance().Schedule(0.5f, TimerTickCallback::Bind(this, &LoginUI::OnResumeTimer), true);
}

void LoginUI::OnResumeTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &LoginUI::OnResumeTimer));
    AudioTools::StopMusic();
    CloseUI();
    // No banner, because this is a resumed run and not a fresh one.
    metascreens::OpenBattleScreen(false);
}

// The object's name is the menu index: "Grid/2" is named "2", so it yields 2 and opens TujianUI. A
// name that does not start with a number makes std::stoi throw, and the click is dropped before
// any effect or sound.
void LoginUI::ItemClick(eng::GameObject* go) {
    if (!go) return;
    int index = -1;
    try {
        index = std::stoi(go->name());
    } catch (...) {
        return;
    }
    ChangeDayEffectUI::Instance().Open(1.0f);
    AudioTools::PlaySound("ui_dianji_soundpkg", 1.0f, false);
    // A second click before the timer fires overwrites the index, so the last entry clicked is the
    // one that opens.
    pendingEntry_ = index;
    TimerManager::Instance().Schedule(0.4f, TimerTickCallback::Bind(this, &LoginUI::OnEntryTimer), true);
}

void LoginUI::OnEntryTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &LoginUI::OnEntryTimer));
    switch (pendingEntry_) {
        case 0:
            HerokzUI::Instance().Open();
            break;
        case 1:
            StageUI::Instance().Open();
            break;
        case 2:
            TujianUI::Instance().Open();
            break;
        case 3:
            ChengJiuUI::Instance().Open();
            break;
        default:
            break;
    }
}

void LoginUI::AddMoney(eng::GameObject*) {
    WaKuangUI::Instance().Open();
}

void LoginUI::UpdateMoney(const std::any&) {
    if (!host) return;
    if (goldLabelCount) goldLabelCount->SetLabel(GameData::Instance().GetGold(), false);
}

// Leaves the picture alone when the panel is closed or the current hero has no config row.
void LoginUI::UpdateHeroModel() {
    if (!host) return;
    auto hero = DataManager::Instance().GetHeroData(GameData::Instance().CurrentHeroID);
    if (!hero) return;
    host->SetUITexture(uifind::Child(transform.get(), "Grid/0/Texture"), hero->Model());
}

void LoginUI::OpenSetting(eng::GameObject*) {
    GameSetUI::Instance().Open(false);
}

// Fades "info" from 0 to 1 to show it, or from 1 to 0 to hide it. The tween is reset after its
// ends are set so that it plays from the new start value.
void LoginUI::SetMenu(bool show) {
    auto* info = uifind::Child(transform.get(), "info");
    if (!info) return;
    if (auto* tw = info->GetComponent<eng::ui::TweenAlpha>()) {
        tw->from = show ? 0.0f : 1.0f;
        tw->to = show ? 1.0f : 0.0f;
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}
