/*
 * Moves the game between its logic steps by deactivating the scene of the old step and activating
 * that of the new one. A change goes from GameManager to the scene's Active, which passes an
 * engine scene name to SceneManager, and the load callbacks reach the logic scene before that call
 * returns. OnInit runs apart from them, when OnLevelLoadEnd is called, and sets isInit, which lets
 * the per-frame updates through. For the main scene, OnInit also loads the design tables and then
 * runs the start-up routine.
 */
#include "app/game_manager.h"

#include "app/app_main.h"
#include "app/startup.h"
#include "core/audio_tools.h"
#include "core/timer_manager.h"
#include "engine/log.h"
#include "ui/panel_manager.h"

const char* LogicStepName(eLogicStep step) {
    switch (step) {
        case Logic_Null:
            return "Logic_Null";
        case Logic_Login:
            return "Logic_Login";
        case Logic_Main:
            return "Logic_Main";
        case Logic_Battle:
            return "Logic_Battle";
        case Logic_Max:
            return "Logic_Max";
    }
    return "";
}

// --- logic scenes -------------------------------------------------------------

void LogicSceneBase::OnDestroy() {
    SceneManager::Instance().ReleaseScene(m_nSceneId);
    isInit = false;
}

void LogicSceneBase::Deactive() {
    OnDestroy();
    isInit = false;
}

// CreateScene runs both callbacks before it returns, so LoadSceneProgress and LoadSceneFinish
// still see the old m_nSceneId. The lambdas hold a bare this, which works because GameManager
// keeps the scene objects across step changes.
void LogicSceneBase::LoadScene(const std::string& sceneName) {
    SceneInfo info;
    info.name = sceneName;
    info.callback = [this] { LoadSceneFinish(); };
    info.progresscallback = [this](float f) { LoadSceneProgress(f); };
    m_nSceneId = SceneManager::Instance().CreateScene(info);
}

LogicMainScene* LogicMainScene::MainScene() {
    return static_cast<LogicMainScene*>(GameManager::Instance().GetLogicScene(Logic_Main));
}

void LogicMainScene::Active() {
    LoadScene("MainScene");
    bShowMain = false;
}

void LogicMainScene::OnInit() {
    isInit = true;
    bshowLoading = true;
    maxLoading = 0.6f;
    // StartTableLoad returns without calling back when a table file is missing, so in that case
    // the start-up routine does not run.
    StartTableLoad([this] { DataLoadBack(0); });
}

void LogicMainScene::OnDestroy() {
    LogicSceneBase::OnDestroy();
}

void LogicMainScene::Deactive() {
    LogicSceneBase::OnDestroy();
    isInit = false;
    AudioTools::StopMusic();
}

void LogicMainScene::DataLoadBack(int32_t) {
    // Runs on: the routine keeps itself alive until it ends.
    RunStartupRoutine();
}

void LogicMainScene::OnDesignTimer() {
    // Bind makes a new callback here, so it must name the same object and method as
    // ScheduleDesignResolution for the two to match. Disposing of it on the first tick makes the
    // delay a one-off.
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &LogicMainScene::OnDesignTimerTick));
    bshowLoading = false;
    if (AppMain::sInstance) AppMain::sInstance->setDesignContentScale(1.0f);
}

void LogicMainScene::OnDesignTimerTick(Timer*) {
    OnDesignTimer();
}

void LogicMainScene::ScheduleDesignResolution() {
    TimerManager::Instance().Schedule(0.5f, TimerTickCallback::Bind(this, &LogicMainScene::OnDesignTimerTick),
                                      true);
}

void LoginSceneLogic::OnInit() {
    isInit = true;
    TimerManager::Instance().Schedule(0.5f, TimerTickCallback::Bind(this, &LoginSceneLogic::OnTimer), true);
}

void LoginSceneLogic::OnTimer(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &LoginSceneLogic::OnTimer));
}

void LoginSceneLogic::Deactive() {
    OnDestroy();
    isInit = false;
}

void LogicBattleScene::OnInit() {
    count = 0;
    fprogress = 0;
    isInit = true;
    isLoading = true;
    MaxCount = 40;
}

void LogicBattleScene::LoadSceneFinish() {
    isLoading = true;
    count = 0;
}

void LogicBattleScene::Deactive() {
    OnDestroy();
    isInit = false;
    count = 0;
}

void LogicBattleScene::UpdateLoadProgress() {
    if (!isLoading) return;
    count = std::min(count + 1, MaxCount);
    // With both limits at 40, the tenth update gives 10 / 40 = 0.25 and the fortieth gives 1.0,
    // which ends the loading. A MaxCount below AllCount would stop the fraction short of 1.0 and
    // leave isLoading true.
    fprogress = static_cast<float>(count) / static_cast<float>(AllCount);
    if (fprogress >= 1.0f) isLoading = false;
}

// --- game manager ----------------------------------------------------------------

GameManager::GameManager() {
    m_LogicScene[Logic_Login] = std::make_unique<LoginSceneLogic>();
    m_LogicScene[Logic_Main] = std::make_unique<LogicMainScene>();
    m_LogicScene[Logic_Battle] = std::make_unique<LogicBattleScene>();
}

void GameManager::RequestChangeLogic(eLogicStep next, bool loading) {
    m_NextStep = next;
    // The loading panel is requested before the step changes, because the new scene starts its
    // load inside ChangeLogicStep.
    if (loading) PanelManager::Instance().CreatePanel(EUILogicType::LoadingUI);
    ChangeLogicStep(m_NextStep);
}

LogicSceneBase* GameManager::GetLogicScene(eLogicStep step) const {
    auto it = m_LogicScene.find(step);
    return it == m_LogicScene.end() ? nullptr : it->second.get();
}

void GameManager::ChangeLogicStep(eLogicStep step) {
    if (step == Logic_Null) return;
    eng::Log::Info(std::string("ChangeLogicStep in ") + LogicStepName(step));
    // Asking for the current step restarts its scene and leaves m_eLastStep as it was.
    if (step == m_CurStep) {
        if (auto* s = CurScene()) {
            s->Deactive();
            s->Active();
        }
        return;
    }
    if (m_CurStep != Logic_Null) {
        if (auto* cur = CurScene()) cur->Deactive();
        if (m_CurStep != m_eLastStep) m_eLastStep = m_CurStep;
    }
    // The step is switched before Active runs, since the load callbacks fire inside it and
    // CurScene must already give the new scene. Going from Logic_Login to Logic_Main deactivates
    // the login scene, stores Logic_Login as the last step, then activates the main scene.
    m_CurStep = step;
    if (auto* s = CurScene()) s->Active();
}

void GameManager::Update() {
    if (m_CurStep == Logic_Null) return;
    auto* s = CurScene();
    if (s && s->isInit) s->Update();
}

// --- scene manager -------------------------------------------------------------------

int32_t SceneManager::CreateScene(const SceneInfo& info) {
    // Scenes are built in (the build's resource-path mode): start the level
    // load, report it finished at once.
    if (AppMain::sInstance) AppMain::sInstance->StartCoroutine(AppMain::LoadLevelAsynchroniusly(info.name));
    if (info.progresscallback) info.progresscallback(1.0f);
    if (info.callback) info.callback();
    return -1;
}

void SceneManager::LoadSceneCallBack(int32_t loadId, const std::string&) {
    auto it = m_SceneInfo.find(loadId);
    if (it == m_SceneInfo.end()) return;
    // Scene bundles do not exist in this build: there is never a bundle.
    eng::Log::Error(it->second.name + ": Load scene resource failed!");
}

void SceneManager::LoadSceneProgressCallBack(int32_t loadId, const std::string&, float fraction) {
    auto it = m_SceneInfo.find(loadId);
    if (it != m_SceneInfo.end() && it->second.progresscallback) it->second.progresscallback(fraction);
}

void SceneManager::ReleaseScene(int32_t loadId) {
    m_SceneInfo.erase(loadId);
}

const SceneInfo* SceneManager::GetSceneInfo(int32_t loadId) const {
    auto it = m_SceneInfo.find(loadId);
    // The pointer leads into the map and holds until ReleaseScene erases that id.
    return it == m_SceneInfo.end() ? nullptr : &it->second;
}
