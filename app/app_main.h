#pragma once
// The application object on the surviving root of the first scene, the
// game's own per-frame step, and the one-shot start-up component.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "core/singleton.h"
#include "engine/log.h"
#include "engine/object.h"

class Timer;

class AppMain : public eng::Component {
    QORV_COMPONENT(AppMain)
  public:
    static inline AppMain* sInstance = nullptr;
    static AppMain* Singleton() { return sInstance; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

    // Fits the 750 x 1334 design to the screen's aspect and applies it.
    void setDesignContentScale(float scale);
    // Loads a level in the background and waits while the load runs.
    static eng::Routine LoadLevelAsynchroniusly(std::string level);
    void LoadLevelAsync(const std::string& name) { StartCoroutine(LoadLevelAsynchroniusly(name)); }
    void Invoketmp(std::function<void()> action, float seconds);
    void HandleLog(const eng::LogEntry&) {}

    int32_t width = 0;
    int32_t height = 0;
    int32_t scaleWidth = 0;
    int32_t scaleHeight = 0;

  private:
    static eng::Routine Invoke_Impl(std::function<void()> action, float seconds);
    int logToken_ = 0;
    int levelToken_ = 0;
};

// Computes the design resolution for a screen (steps 2 to 6 of the fit).
struct DesignResolution {
    int32_t width;
    int32_t height;
};
DesignResolution ComputeDesignResolution(int32_t screenWidth, int32_t screenHeight, float scale);

class MainGame : public Singleton<MainGame> {
  public:
    using CallbackApplicationQuit = std::function<void()>;

    void OnStart(eng::GameObject* root, AppMain* script);
    void Update();
    void OnPause(bool paused);
    void OnQuit() {
        if (CallbackOnQuit) CallbackOnQuit();
    }
    void OnExitCallBack(bool flag);

    virtual void ExceptionProcessor(const std::exception& e) { Report("[Application Update] ", e); }
    virtual void LateExceptionProcessor(const std::exception& e) { Report("[Application LateUpdate] ", e); }
    virtual void FixedExceptionProcessor(const std::exception& e) { Report("[Application FixedUpdate] ", e); }
    virtual void GUIExceptionProcessor(const std::exception& e) { Report("[Application OnGUI] ", e); }

    CallbackApplicationQuit CallbackOnQuit;
    eng::Ref<eng::GameObject> MainObject;
    eng::Ref<AppMain> MainScript;

  private:
    static void Report(const char* prefix, const std::exception& e);
};

class GameStartLogic : public eng::Component {
    QORV_COMPONENT(GameStartLogic)
  public:
    void Start() override;
    void LoginUICreateBack();

  private:
    void OnTick(Timer*);
};

class DoNotDestory : public eng::Component {
    QORV_COMPONENT(DoNotDestory)
  public:
    void Start() override { eng::GameObject::DontDestroyOnLoad(gameObject()); }
};

struct SvnVersion {
    static constexpr int32_t SvnVersionID = 18132;
};
