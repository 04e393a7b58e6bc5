#pragma once
// The running application: sets up the engine's services from the options,
// builds the first scene and runs frames. Used by the executable (RunMain)
// and by the test harness.
//
// One frame, in this order:
//   1. Input::BeginFrame; the window's events (not headless);
//   2. the script's commands due at this frame start;
//   3. queued input (script, tests), in the order it was queued;
//   4. the main-thread dispatch queue is drained;
//   5. World::Frame: the clock advances, a pending level load is applied,
//      delayed destroys, then Start, Update, routines, LateUpdate;
//   6. the UI toolkit's frame step (tweens, layout);
//   7. drawing (window only; headless draws only for screenshots).
// The run ends after the frame in which a quit was asked for (Application::Quit,
// --frames, the script, the window's close).
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/runtime/options.h"

namespace eng {

class ScriptRunner;

// What a run without a display says when nothing would end it.
inline constexpr const char* kNoDisplayMessage =
    "no display: running headless; give --frames, --script or --autoplay-runs, or set DISPLAY";
// Whether something ends the run by itself: --frames, a script, or a
// default script (the scripted player's).
bool RunHasAnEnd(const RuntimeOptions& options);

class App {
  public:
    explicit App(RuntimeOptions options, std::function<void()> gameStart = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Sets up services and builds the first scene. False when the run cannot
    // start; exitCode() says why (the error is logged and printed).
    bool Start();
    // One frame.
    void Step();
    // Start (when not yet), frames until quit (or until `stopRequested` says
    // so: a quit with 0), the pause notice (unless a fatal error ended the
    // run), Finish. Returns the exit code.
    int Run(const std::function<bool()>& stopRequested = {});
    // The work at exit: quit notices, preferences, scene dump, screenshot.
    // Returns the exit code. Runs once.
    int Finish();

    bool quitting() const;
    int exitCode() const;
    int64_t framesRun() const { return framesRun_; }
    const RuntimeOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }

    // Input delivered at the next frame start.
    void QueuePointer(const PointerEvent& e);
    void QueueKey(KeyCode key, bool down);

    // Draws the current state and writes a PNG. False with `error` set when
    // there is no render backend or the file cannot be written.
    bool Screenshot(const std::string& path, std::string* error = nullptr);

    void SetScript(std::unique_ptr<ScriptRunner> script);
    ScriptRunner* script() const { return script_.get(); }
    RenderBackend* backend() const { return backend_.get(); }

  private:
    void Pace();
    void ReleaseFolder();

    RuntimeOptions options_;
    std::function<void()> gameStart_;
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<ScriptRunner> script_;
    std::vector<std::variant<PointerEvent, std::pair<KeyCode, bool>>> queued_;
    bool started_ = false;
    bool finished_ = false;
    int startFailure_ = 0;
    int64_t framesRun_ = 0;
    double lastFrameWall_ = -1;
    int folderLock_ = -1;  // the data folder's lock, held from Start to Finish
};

// The game's start-up: builds its first scene (registers scenes, makes the
// first objects). Installed by the game before RunMain; until then the engine
// starts on an empty first scene.
void SetGameStart(std::function<void()> start);
const std::function<void()>& GetGameStart();

}  // namespace eng
