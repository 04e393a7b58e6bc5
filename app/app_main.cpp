/*
 * Forwards the engine's callbacks from an object that outlives scene loads to the MainGame
 * singleton and the timers. AppMain::Start hands that object to MainGame, which adds
 * GameStartLogic to it; that component shows the loading panel, waits for one timer tick, requests
 * the main logic and removes itself. From then on a frame runs the asset manager, the game manager
 * and the timers, in that order. Log and scene handlers are kept as tokens and given back when the
 * object is disabled or destroyed.
 */
#include "app/app_main.h"

#include <cmath>

#include "app/game_manager.h"
#include "battle/run/battlelogic.h"
#include "core/asset_manager.h"
#include "core/time_control.h"
#include "core/timer_manager.h"
#include "engine/application.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/world.h"
#include "publishing/core/sdk_android.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/red_point_ui.h"

// --- AppMain ---------------------------------------------------------------------

void AppMain::Awake() {
    eng::Time::setScreenNeverSleeps(true);
    eng::Time::setTargetFrameRate(25);
    eng::GameObject::DontDestroyOnLoad(gameObject());
    sInstance = this;
    levelToken_ = eng::World::Get().AddSceneLoadedHandler([](const std::string&) {
        // Level loaded: the current logic scene initialises itself.
        if (auto* scene = GameManager::Instance().CurScene()) scene->OnInit();
    });
}

void AppMain::Start() {
    eng::Time::setTargetFrameRate(30);
    MainGame::Instance().OnStart(gameObject(), this);
    TimerManager::Instance().Init();
}

void AppMain::Update() {
    try {
        // MainGame::Update passes its own std::exception to ExceptionProcessor, so a failed asset
        // or game step does not cost the timers their turn. This outer try covers the timers, and
        // Escape is checked after it in either case.
        MainGame::Instance().Update();
        TimerManager::Instance().OnUpdate();
    } catch (const std::exception& e) {
        eng::Log::Exception(e);
    }
    if (eng::Input::GetKeyDown(eng::KeyCode::Escape)) SDKAndroid::Instance().OnAppExit();
}

void AppMain::OnEnable() {
    // The lambda holds this, so the token has to be given back before the object goes.
    logToken_ = eng::Log::AddHandler([this](const eng::LogEntry& e) { HandleLog(e); });
}

void AppMain::OnDisable() {
    eng::Log::RemoveHandler(logToken_);
    logToken_ = 0;
}

void AppMain::OnDestroy() {
    // OnDisable zeroes the token, so a handler it has already removed is not removed again here.
    if (logToken_) eng::Log::RemoveHandler(logToken_);
    logToken_ = 0;
    eng::World::Get().RemoveSceneLoadedHandler(levelToken_);
    // If another AppMain has since put itself here in its Awake, its pointer is left alone.
    if (sInstance == this) sInstance = nullptr;
}

void AppMain::OnApplicationPause(bool paused) {
    MainGame::Instance().OnPause(paused);
}

void AppMain::OnApplicationFocus(bool focused) {
    if (!focused) Battlelogic::Instance().Onpause();
}

void AppMain::OnApplicationQuit() {
    auto& q = MainGame::Instance().CallbackOnQuit;
    if (q) q();
}

DesignResolution ComputeDesignResolution(int32_t width, int32_t height, float scale) {
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float design = 750.0f / 1334.0f;
    int32_t dw = 750, dh = 1334;
    // One side keeps its design size and the other grows. A 1536 x 2048 screen has aspect 0.75,
    // wider than the design, so dw = floor(0.75 * 1334) = 1000; a 1000 x 2000 screen has aspect
    // 0.5, so dh = 750 / 0.5 = 1500.
    if (aspect > design)
        dw = static_cast<int32_t>(std::floor(aspect * 1334.0f));
    else if (aspect < design)
        dh = static_cast<int32_t>(std::floor(750.0f / aspect));
    int32_t sw = static_cast<int32_t>(static_cast<float>(dw) * scale);
    int32_t sh = static_cast<int32_t>(static_cast<float>(dh) * scale);
    if (sw > width) sw = width;
    if (sh > height) sh = height;
    if (sw >= 1 && sh >= 1) sw ^= 1;
    return {sw, sh};
}

void AppMain::setDesignContentScale(float scale) {
    auto res = eng::Screen::currentResolution();
    width = res.width;
    height = res.height;
    auto d = ComputeDesignResolution(width, height, scale);
    scaleWidth = d.width;
    scaleHeight = d.height;
    eng::HostActivity::Call("SetConfiguration", nlohmann::json::array({scaleWidth, scaleHeight}));
    eng::Screen::SetResolution(scaleWidth, scaleHeight, true, 30);
}

// The name is taken by value because the coroutine outlives the call that started it.
eng::Routine AppMain::LoadLevelAsynchroniusly(std::string level) {
    eng::World::Get().LoadLevelAsync(level);
    co_await eng::WhileLoading{};
}

void AppMain::Invoketmp(std::function<void()> action, float seconds) {
    StartCoroutine(Invoke_Impl(std::move(action), seconds));
}

eng::Routine AppMain::Invoke_Impl(std::function<void()> action, float seconds) {
    co_await eng::WaitForSeconds{seconds};
    if (action) action();
}

// --- MainGame ----------------------------------------------------------------------

void MainGame::OnStart(eng::GameObject* root, AppMain* script) {
    MainObject = root;
    MainScript = script;
    TimeControl::Instance().InitializeTimecontrol();
    root->AddComponent<GameStartLogic>();
}

void MainGame::Update() {
    try {
        // If this throws, the game manager's update is skipped for the frame.
        AssetManager::Instance().Update();
        GameManager::Instance().Update();
    } catch (const std::exception& e) {
        ExceptionProcessor(e);
    }
}

void MainGame::OnPause(bool paused) {
    if (!paused) return;
    eng::Log::Error("Pause success");
    Battlelogic::Instance().Onpause();
}

void MainGame::OnExitCallBack(bool flag) {
    if (flag) eng::Application::Quit(0);
}

void MainGame::Report(const char* prefix, const std::exception& e) {
    eng::Log::Error(std::string(prefix) + e.what() + " " + eng::CurrentStackTrace(2));
}

// --- GameStartLogic ------------------------------------------------------------------

void GameStartLogic::Start() {
    PanelManager::Instance().CreatePanel(EUILogicType::LoadingUI);
    int stored = eng::PlayerPrefs::GetInt(Language::LanguageTag, 0);
    Language::Type = 1;
    if (stored == 0) eng::PlayerPrefs::SetInt(Language::LanguageTag, 1);
    TimerManager::Instance().Schedule(0.1f, TimerTickCallback::Bind(this, &GameStartLogic::OnTick), true);
}

void GameStartLogic::OnTick(Timer*) {
    // The callback is bound afresh from the same object and method, which is how the timer is
    // named for removal. This comes before the component destroys itself, so no later tick can
    // reach it.
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &GameStartLogic::OnTick));
    RedPointUI::Instance().Open();
    GameManager::Instance().RequestChangeLogic(Logic_Main, true);
    LoginUICreateBack();
}

void GameStartLogic::LoginUICreateBack() {
    if (auto* go = gameObject()) go->DestroyComponent(this);
}
