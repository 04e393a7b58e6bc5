/*
 * Builds the stage list and turns a tap on an opened row into a battle. itemClick hands the row's
 * id to Tap, which goes to StartFresh, straight to Resume, or through a question whose answer
 * reaches Resume by way of ResumeAnswer. Fresh and resumed starts both end in a timer callback
 * that opens the battle screen and closes this panel and the login panel. The tapTaken_ flag spans
 * that whole path: it is set before Tap runs, and cleared by a new bind, a no, or a failed load.
 */
#include "meta/stage_ui.h"

#include <exception>
#include <string>

#include "config/data_manager.h"
#include "core/audio_tools.h"
#include "core/game_event_mgr.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "meta/login_ui.h"
#include "meta/meta_screens.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "save/map_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/screen_events.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

using eng::GameObject;
using Click = UIHostBase::VoidDelegate;

namespace {
constexpr const char* kClickSound = "ui_dianji_soundpkg";
constexpr const char* kResumeQuestion = "有未完成关卡，是否继续!";
}  // namespace

void StageUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::StageUI);
}

void StageUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    h->AddClick(uifind::Child(transform.get(), "info/back"), Click::Bind(this, &StageUI::Close));
    // A snapshot left for the next start is the title screen's to offer.
    GameData::Instance().bHaveBattleSave = false;
    metascreens::SetLoadSavedRun(false);
    // The singleton outlives its panel, and a successful start leaves this flag true. Without the
    // reset, the rows of the next panel would ignore taps.
    tapTaken_ = false;
    Init();
}

void StageUI::Init() {
    eng::Transform* t = transform.get();
    GameObject* tmpl = uifind::Child(t, "info/item");
    GameObject* grid = uifind::Child(t, "info/scview/Grid");
    // Both nodes are needed, one to copy rows from and one to hold them. If either is missing the
    // panel stays open with an empty list, and its back button, bound earlier, still works.
    if (!tmpl || !grid) {
        eng::Log::Error("StageUI: the bundle has no info/item or info/scview/Grid");
        return;
    }
    auto rows = DataManager::Instance().GetStageData();
    auto& map = MapData::Instance();
    if (rows) {
        for (const auto& stage : *rows) {
            if (!stage) continue;
            GameObject* row = GameObject::Instantiate(*tmpl, grid);
            row->SetActive(true);
            row->transform()->localScale = eng::Vector3(1, 1, 1);
            row->transform()->localPosition = eng::Vector3(0, 0, 0);
            const int32_t id = stage->Id();
            // The object name carries the stage id to itemClick, which parses it back: stage 12
            // becomes a row named "12". Renaming rows breaks the taps.
            row->SetName(std::to_string(id));
            auto* sprite = row->GetComponent<eng::ui::UISprite>();
            auto* desc = uifind::Get<eng::ui::UILabel>(row, "desc");
            // Only opened rows get a click handler, so itemClick does not check the lock again.
            if (map.bStageOpen(id)) {
                host->AddClick(row, Click::Bind(this, &StageUI::itemClick));
                uifind::SetActive(uifind::Child(row, "lock"), false);
                if (desc) desc->SetText("最高得分：" + std::to_string(map.GetStageNum(id)));
                if (sprite) {
                    sprite->SetSpriteName("c28");
                    sprite->color = eng::Color(210 / 255.f, 210 / 255.f, 210 / 255.f, 1);
                }
            } else {
                if (sprite) {
                    sprite->SetSpriteName("c35");
                    sprite->color = eng::Color(145 / 255.f, 145 / 255.f, 145 / 255.f, 1);
                }
                uifind::SetActive(uifind::Child(row, "lock"), true);
                if (desc) desc->SetText(stage->Open_desc());
                if (auto* name = uifind::Get<eng::ui::UILabel>(row, "name"))
                    name->color = eng::Color(200 / 255.f, 200 / 255.f, 200 / 255.f, 1);
            }
            if (auto* name = uifind::Get<eng::ui::UILabel>(row, "name")) name->SetText(stage->Name());
        }
    }
    // The template is hidden after the copying. It is not a stage itself, and the rows were
    // activated one by one above.
    tmpl->SetActive(false);
}

void StageUI::itemClick(GameObject* go) {
    if (!go) return;
    int32_t id = 0;
    try {
        // std::stoi throws when the name does not start with a number or the number does not fit
        // an int. Such a tap is dropped before tapTaken_ is set, so the other rows keep working.
        id = std::stoi(go->name());
    } catch (...) {
        return;
    }
    // The first tap wins until its run starts or its question is answered no:
    // a second tap must not start a run of its own or retarget this one.
    if (tapTaken_) return;
    tapTaken_ = true;
    Tap(id);
}

eng::Task<void> StageUI::Tap(int32_t stageId) {
    AudioTools::PlaySound(kClickSound, 1.0f, false);
    AudioTools::StopMusic();
    auto& data = GameData::Instance();
    // Without this flag there is no run to offer, so the snapshot store is not asked at all.
    if (!data.isSaveBattleManual) {
        StartFresh(stageId);
        co_return;
    }
    // A failing or silent cloud counts as no snapshot.
    const bool have = co_await BattleSaveData::Instance().SnapshotExists();
    // The panel may have been closed while the store was answering. Starting a run then would pull
    // the player out of whatever screen came next.
    if (!host) co_return;
    if (!have) {
        StartFresh(stageId);
        co_return;
    }
    // A tap on the saved stage needs no question. With a snapshot of stage 3, tapping 3 resumes at
    // once, while tapping 5 asks first.
    if (stageId == BattleSaveData::Instance().mapid) {
        metascreens::SetLoadSavedRun(true);
        ChangeDayEffectUI::Instance().Open(kResumeFade);
        AudioTools::StopMusic();
        // Cleared before the load begins, so if the load fails the next tap takes the fresh path
        // and does not look for the snapshot again.
        data.isSaveBattleManual = false;
        Resume(false);
        co_return;
    }
    // The tapped stage is not passed on: a yes resumes the saved stage, and after a no the player
    // has to tap again.
    MessageBoxUI::Instance().OpenMassageConfim(kResumeQuestion,
                                               ActionBoolBack::Bind(this, &StageUI::ResumeAnswer));
    data.isSaveBattleManual = false;
}

void StageUI::StartFresh(int32_t stageId) {
    // Every tap keeps its own stage and timer (a closure is a key of its own).
    TimerManager::Instance().Schedule(kStartDelay, TimerTickCallback([this, stageId](Timer* timer) {
                                          // A closure has no equal that could be built later to
                                          // name it, so it is disposed through the Timer it
                                          // receives. The member handlers below rebuild their
                                          // delegate with Bind instead.
                                          TimerManager::Instance().Dispose(timer);
                                          CloseUI();
                                          LoginUI::Instance().CloseUI();
                                          // The chosen stage is announced before the battle screen
                                          // is opened, so the choice goes out ahead of the screen
                                          // that depends on it.
                                          EventManager::Instance().TriggerEvent<int32_t>(
                                              screenevents::kChooseStage, stageId);
                                          metascreens::OpenBattleScreen(true);
                                      }),
                                      true);
}

void StageUI::ResumeAnswer(bool yes) {
    // A no lets the next stage tap start a run.
    if (!yes) tapTaken_ = false;
    // Resume(true) is handed over as a callback, and tapTaken_ stays set after a yes so that no
    // row can start a second run meanwhile.
    metascreens::ResumeAnswer(yes, [this] { Resume(true); });
}

eng::Task<void> StageUI::Resume(bool asked) {
    // Starting from Missing lets an exception fall into the same branch as a load that reports
    // failure.
    SnapshotLoad result = SnapshotLoad::Missing;
    try {
        result = co_await BattleSaveData::Instance().Load();
    } catch (const std::exception& e) {
        eng::Log::Warning(std::string("StageUI: snapshot load failed: ") + e.what());
    }
    if (result != SnapshotLoad::Loaded) {
        // Nothing to resume after all: the snapshot and its flag go for good,
        // the list stays, and a tap starts afresh.
        metascreens::SetLoadSavedRun(false);
        BattleSaveData::Instance().DropUnreadable();
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::guanqiaduqushibai));
        tapTaken_ = false;
        co_return;
    }
    // The two paths use different member functions because a bound member is also the key by which
    // its timer is disposed. Each handler must rebuild exactly the delegate scheduled here.
    auto cb = asked ? TimerTickCallback::Bind(this, &StageUI::OnResumeAsked)
                    : TimerTickCallback::Bind(this, &StageUI::OnResumeDirect);
    TimerManager::Instance().Schedule(kStartDelay, cb, true);
}

void StageUI::OnResumeDirect(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &StageUI::OnResumeDirect));
    ResumeNow();
}

void StageUI::OnResumeAsked(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &StageUI::OnResumeAsked));
    ResumeNow();
}

void StageUI::ResumeNow() {
    AudioTools::StopMusic();
    LoginUI::Instance().CloseUI();
    // The argument is false for a resumed run and true in StartFresh, which is how the battle
    // screen is told the two apart.
    metascreens::OpenBattleScreen(false);
    CloseUI();
}

void StageUI::Close(GameObject*) {
    ChangeDayEffectUI::Instance().Open(kBackFade);
    // The panel goes 0.4 s into a fade opened for 1.0 s, so the switch happens while the fade is
    // still up.
    TimerManager::Instance().Schedule(kBackDelay, TimerTickCallback::Bind(this, &StageUI::OnBackTimer), true);
}

void StageUI::OnBackTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &StageUI::OnBackTimer));
    CloseUI();
}
