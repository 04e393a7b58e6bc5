#include "engine/runtime/app.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/event_log.h"
#include "engine/log.h"
#include "engine/own_files.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/script.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {
namespace {
std::function<void()>& GameStartSlot() {
    static std::function<void()> f;
    return f;
}
// "" when `dir` exists (made now if missing) and takes a new file; else why not.
std::string UsableFolder(const std::string& dir) {
    if (std::string why = files::MakeFolders(dir); !why.empty()) return why;
    std::string probe = dir + "/.qorv-write-check-" + std::to_string(::getpid());
    int fd = files::OpenForWrite(probe, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// Holds an advisory lock on the data folder for the run: two copies on one
// folder would write the same temporary names. -1 with `why` set when
// another copy holds it; -1 with `why` empty when the folder cannot be
// opened at all (the usable-folder check says why).
int LockFolder(const std::string& dir, std::string& why) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno == EWOULDBLOCK) why = "the data folder " + dir + " is in use by another copy of the game";
    ::close(fd);
    return -1;
}

// The log and event log files: a write that failed ends the run.
bool OutputsFailed(bool report) {
    bool failed = false;
    for (auto [what, path] : {std::pair{"the log file ", Log::FileWriteFailure()},
                              std::pair{"the event log ", EventLog::FileWriteFailure()}}) {
        if (path.empty()) continue;
        failed = true;
        if (report) std::cerr << "qorv: " << what << path << " could not be written\n";
    }
    return failed;
}
}  // namespace

bool RunHasAnEnd(const RuntimeOptions& o) {
    return o.frames >= 0 || !o.script.empty() || DefaultScript().has_value();
}

void SetGameStart(std::function<void()> start) {
    GameStartSlot() = std::move(start);
}
const std::function<void()>& GetGameStart() {
    return GameStartSlot();
}

App::App(RuntimeOptions options, std::function<void()> gameStart)
    : options_(std::move(options)), gameStart_(std::move(gameStart)) {
    if (!gameStart_) gameStart_ = GetGameStart();
}

App::~App() {
    if (backend_) backend_->Close();
    ReleaseFolder();
}

void App::ReleaseFolder() {
    if (folderLock_ >= 0) ::close(folderLock_);
    folderLock_ = -1;
}

bool App::Start() {
    if (started_) return startFailure_ == 0;
    started_ = true;
    auto fail = [&](int code, const std::string& why) {
        Log::Error(why);
        startFailure_ = code;
        return false;
    };

    if (!options_.logFile.empty() && !Log::OpenFile(options_.logFile))
        return fail(kExitFatal, "cannot open the log file " + options_.logFile);
    EventLog::ListenToLog();
    if (!options_.eventLog.empty() && !EventLog::OpenFile(options_.eventLog))
        return fail(kExitFatal, "cannot open the event log " + options_.eventLog);

    double dt = options_.fixedDt > 0 ? options_.fixedDt : (options_.headless ? 1.0 / 30.0 : 0.0);
    Time::SetFixedFrameTime(dt);
    Screen::SetScreenSize(options_.screenWidth, options_.screenHeight);
    // Checked before anything is made there: no folder at all, or a path
    // through another user's symlink, is refused.
    if (!options_.dataDir.empty()) Application::SetPersistentDataPath(options_.dataDir);
    if (std::string why = Application::CheckDataFolder(); !why.empty()) return fail(kExitFatal, why);
    // Before anything is written there (the write check included).
    {
        std::string why;
        folderLock_ = LockFolder(Application::persistentDataPath(), why);
        if (!why.empty()) return fail(kExitFatal, why);
    }
    if (!options_.dataDir.empty()) {
        std::string why = UsableFolder(options_.dataDir);
        if (!why.empty())
            return fail(kExitFatal, "the data folder " + options_.dataDir + " cannot be used: " + why);
    }
    if (!options_.platformDir.empty()) Application::SetPlatformDataPath(options_.platformDir);
    if (std::string why = Application::CheckPlatformFolder(); !why.empty()) return fail(kExitFatal, why);
    if (!options_.platformDir.empty()) {
        std::string why = UsableFolder(options_.platformDir);
        if (!why.empty())
            return fail(kExitFatal,
                        "the platform folder " + options_.platformDir + " cannot be used: " + why);
        Application::SetPlatformDataPath(options_.platformDir);
    }
    MainThreadDispatcher::SetMainThread();

    if (!options_.script.empty()) {
        std::string err;
        auto s = ScriptRunner::FromFile(options_.script, &err);
        if (!s) return fail(kExitBadLine, err);
        script_ = std::move(s);
    } else if (!script_) {
        // A script the game plays when none is given (e.g. its autoplay).
        if (auto text = DefaultScript()) {
            std::string err;
            auto s = ScriptRunner::FromText(*text, "(default script)", &err);
            if (!s) return fail(kExitBadLine, err);
            script_ = std::move(s);
        }
    }

    // A window when a display is available, headless otherwise.
    auto goHeadless = [&](const char* why) {
        if (options_.frames < 0 && !script_) {
            // Nothing would ever end the run.
            Log::Warning(why);
            startFailure_ = kExitBadLine;
            std::cerr << "qorv: " << kNoDisplayMessage << "\n";
            return false;
        }
        Log::Warning(why);
        options_.headless = true;
        if (options_.fixedDt <= 0) Time::SetFixedFrameTime(1.0 / 30.0);
        return true;
    };
    if (auto& factory = GetRenderBackendFactory()) {
        backend_ = factory();
        if (backend_ && !options_.headless &&
            !backend_->Open(options_.screenSet ? options_.screenWidth : 0,
                            options_.screenSet ? options_.screenHeight : 0, false, "qorv")) {
            if (!goHeadless("no window can be opened: running headless")) return false;
            backend_ = factory();
        }
        if (backend_ && options_.headless &&
            !backend_->Open(options_.screenWidth, options_.screenHeight, true, "qorv")) {
            backend_.reset();
            Log::Warning("no headless render surface: screenshots are unavailable");
        }
    } else if (!options_.headless) {
        if (!goHeadless("no window backend is installed: running headless")) return false;
    }

    // Fixed runs repeat: without --seed they take seed 1; a window on the
    // real clock takes the clock.
    uint32_t seed = options_.seed;
    if (!options_.seedSet && Time::FixedFrameTime() <= 0)
        seed = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    Random::SetStartSeed(seed);

    try {
        if (gameStart_) {
            gameStart_();
        } else {
            // An empty first scene until the game installs its start-up.
            World::Get().RegisterScene("Empty", [] {});
            World::Get().LoadLevel("Empty");
        }
    } catch (const InputError& e) {
        return fail(kExitFatal, e.what());
    } catch (const std::exception& e) {
        Log::Exception(e);
        return fail(kExitFatal, std::string("the game failed to start: ") + e.what());
    } catch (...) {
        Log::CurrentException();
        return fail(kExitFatal, "the game failed to start");
    }
    return true;
}

void App::QueuePointer(const PointerEvent& e) {
    queued_.emplace_back(e);
}
void App::QueueKey(KeyCode key, bool down) {
    queued_.emplace_back(std::make_pair(key, down));
}

void App::SetScript(std::unique_ptr<ScriptRunner> script) {
    script_ = std::move(script);
}

bool App::quitting() const {
    return startFailure_ != 0 || World::Get().quitRequested() || Application::isQuitting();
}

int App::exitCode() const {
    if (startFailure_) return startFailure_;
    return Application::exitCode();
}

void App::Step() {
    Input::BeginFrame();
    if (backend_ && !options_.headless) backend_->PumpEvents();
    if (script_) script_->OnFrameStart(*this);
    auto queued = std::move(queued_);
    queued_.clear();
    for (auto& q : queued) {
        if (auto* p = std::get_if<PointerEvent>(&q))
            Input::InjectPointer(*p);
        else {
            auto& k = std::get<std::pair<KeyCode, bool>>(q);
            Input::InjectKey(k.first, k.second);
        }
    }
    MainThreadDispatcher::Drain();
    World::Get().Frame();
    if (auto& step = GetUiHooks().frameStep) step();
    if (backend_ && !options_.headless) {
        backend_->Render();
        Pace();
    }
    framesRun_++;
}

void App::Pace() {
    // A window runs at the target frame rate (or the fixed frame time).
    double interval = Time::FixedFrameTime();
    if (interval <= 0) interval = Time::targetFrameRate() > 0 ? 1.0 / Time::targetFrameRate() : 1.0 / 60.0;
    using clock = std::chrono::steady_clock;
    double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
    if (lastFrameWall_ > 0) {
        double wait = lastFrameWall_ + interval - now;
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        lastFrameWall_ = std::max(lastFrameWall_ + interval, now - interval);
    } else {
        lastFrameWall_ = now;
    }
}

int App::Run(const std::function<bool()>& stopRequested) {
    if (!Start()) return Finish();
    try {
        while (!quitting()) {
            if (options_.frames >= 0 && framesRun_ >= options_.frames) break;
            if (stopRequested && stopRequested()) Application::Quit(kExitOk);
            Step();
            if (OutputsFailed(false)) Application::Quit(kExitFatal);
        }
    } catch (const std::exception& e) {
        Log::Exception(e);
        Application::FatalError(std::string("fatal error: ") + e.what());
    } catch (...) {
        Log::CurrentException();
        Application::FatalError("fatal error: an exception that is not a std::exception");
    }
    // Every orderly end (a quit, the window's close, a stop signal, the end
    // of the script or of --frames) is a pause first, as on a phone, where
    // the game saves its run and progress. A fatal error leaves the files as
    // the last good save had them.
    if (started_ && startFailure_ == 0 && exitCode() != kExitFatal) {
        try {
            World::Get().SendPause(true);
        } catch (...) {
            Log::CurrentException();
        }
    }
    return Finish();
}

bool App::Screenshot(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = why;
        return false;
    };
    if (!backend_) return fail("no render backend to take a screenshot with");
    backend_->Render();
    if (!backend_->SavePng(path)) return fail("the screenshot could not be written to " + path);
    return true;
}

int App::Finish() {
    if (finished_) return exitCode();
    finished_ = true;
    bool failedAtExit = false;
    if (startFailure_ == 0 && started_) {
        try {
            World::Get().SendQuit();
        } catch (...) {
            Log::CurrentException();
        }
        PlayerPrefs::Save();
        for (const auto& e : RunExitWork()) {
            Log::Error(e);
            failedAtExit = true;
        }
        if (!options_.dumpScene.empty() && !WriteSceneDump(options_.dumpScene)) failedAtExit = true;
        if (!options_.screenshot.empty()) {
            std::string err;
            if (!Screenshot(options_.screenshot, &err)) {
                Log::Error(err);
                failedAtExit = true;
            }
        }
    }
    // Torn down in the order of ResetEngineState, before any static goes:
    // the scene and the workers, then the work queued for the main thread
    // (dropping it frees waiting coroutines, which may still log).
    StopSceneAndWorkers();
    MainThreadDispatcher::Reset();
    if (backend_) {
        backend_->Close();
        backend_.reset();
    }
    EventLog::CloseFile();
    Log::CloseFile();
    // Nothing of this run writes there any more.
    ReleaseFolder();
    if (OutputsFailed(true)) failedAtExit = true;
    int code = exitCode();
    if (code == 0 && failedAtExit) code = kExitFatal;
    return code;
}

}  // namespace eng
