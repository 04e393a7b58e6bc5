/*
 * Gives each playable step one long-lived scene object, which GameManager owns and drives through
 * virtual hooks. A scene goes through Active, then OnInit by way of OnLevelLoadEnd, then Update,
 * and finally Deactive, which clears isInit. SceneManager sits below this and reports a load back
 * through the two functions in SceneInfo.
 */
#pragma once
// Logic steps and scene loading: the game is divided into steps, each with one
// logic scene that loads its engine scene and runs while the step is current.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "engine/math.h"

class Timer;

enum eLogicStep : int32_t {
    Logic_Null = -1,
    Logic_Login = 0,
    Logic_Main = 1,
    Logic_Battle = 2,
    Logic_Max = 3,
};
const char* LogicStepName(eLogicStep step);

class LogicSceneBase {
  public:
    virtual ~LogicSceneBase() = default;

    virtual void OnInit() { isInit = true; }
    virtual void OnDestroy();
    virtual void Active() {}
    virtual void Deactive();
    virtual void Update() {}
    virtual void OnLevelLoadProgress(float fraction) {}
    // By default this passes the fraction on, so a scene can override OnLevelLoadProgress alone
    // and still hear of progress from LoadScene.
    virtual void LoadSceneProgress(float fraction) { OnLevelLoadProgress(fraction); }
    virtual void LoadSceneFinish() {}

    void LoadScene(const std::string& sceneName);
    void OnLevelLoadEnd(const std::string& level) { OnInit(); }

    int32_t m_nSceneId = -1;
    int32_t m_nUIResId = -1;
    // GameManager::Update skips the scene while this is false, so an OnInit override has to set it
    // itself or call the base version.
    bool isInit = false;
};

class LogicMainScene : public LogicSceneBase {
  public:
    void OnInit() override;
    void OnDestroy() override;
    void Active() override;
    void Deactive() override;

    // Called once the 13 tables are in: starts the start-up routine.
    void DataLoadBack(int32_t param);
    void StartGame(int32_t index) {}
    void CleanGame() {}

    static LogicMainScene* MainScene();

    float loadingValue = 0;
    // Starts at 0.1 and is raised to 0.6 by OnInit, just before the table load begins.
    float maxLoading = 0.1f;
    bool bshowLoading = false;
    bool bShowMain = false;

    // Step 8 of start-up: the design resolution 0.5 s after the title screen.
    void ScheduleDesignResolution();

  private:
    void OnDesignTimer();
    void OnDesignTimerTick(Timer*);
};

class LoginSceneLogic : public LogicSceneBase {
  public:
    void OnInit() override;
    void OnDestroy() override { LogicSceneBase::OnDestroy(); }
    void Active() override { LoadScene("LoginScene"); }
    void Deactive() override;
    void Update() override {}

  private:
    void OnTimer(Timer*);
};

class LogicBattleScene : public LogicSceneBase {
  public:
    void OnInit() override;
    void OnDestroy() override { LogicSceneBase::OnDestroy(); }
    void Active() override { LoadScene("BattleScene"); }
    void Deactive() override;
    void Update() override { UpdateLoadProgress(); }
    void LoadSceneFinish() override;
    void UpdateLoadProgress();
    void InitGameBattle() {}

    int32_t count = 0;
    int32_t AllCount = 40;
    float fprogress = 0;
    bool isLoading = true;
    int32_t MaxCount = 40;
};

class GameManager : public Singleton<GameManager> {
  public:
    GameManager();

    void RequestChangeLogic(eLogicStep next, bool loading);
    // RequestChangeLogic has already applied m_NextStep, so calling this straight after it takes
    // the same-step path and restarts the scene.
    void ChangeLogic() { ChangeLogicStep(m_NextStep); }
    void UILoadCallBack() { ChangeLogicStep(m_NextStep); }
    void ChangeLogicStep(eLogicStep step);
    LogicSceneBase* GetLogicScene(eLogicStep step) const;
    LogicSceneBase* CurScene() const { return GetLogicScene(m_CurStep); }
    eLogicStep GetCurrntStep() const { return m_CurStep; }
    eLogicStep GetLastScene() const { return m_eLastStep; }
    void Update();

    eLogicStep m_CurStep = Logic_Null;
    eLogicStep m_NextStep = Logic_Null;
    // The step that was left most recently. It stays Logic_Null through the first step, as there
    // is nothing to leave yet.
    eLogicStep m_eLastStep = Logic_Null;
    // Deleting through the base pointer relies on the virtual destructor of LogicSceneBase.
    // Logic_Null and Logic_Max have no entry, so looking them up gives null.
    std::map<eLogicStep, std::unique_ptr<LogicSceneBase>> m_LogicScene;
    std::string m_Testmapname;
    eng::Vector3 m_pos;
};

struct SceneInfo {
    std::string name;
    std::function<void()> callback;
    std::function<void(float)> progresscallback;
};

class SceneManager : public Singleton<SceneManager> {
  public:
    int32_t CreateScene(const SceneInfo& info);
    void LoadSceneCallBack(int32_t loadId, const std::string& param);
    void LoadSceneProgressCallBack(int32_t loadId, const std::string& param, float fraction);
    void ReleaseScene(int32_t loadId);
    const SceneInfo* GetSceneInfo(int32_t loadId) const;

    std::map<int32_t, SceneInfo> m_SceneInfo;
};
