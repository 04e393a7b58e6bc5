/*
 * Drives one App for tests: boots it on a data folder, steps it a frame at a time and feeds it
 * input. Boot and Shutdown bracket the life of an app, and Restart runs one after the other on the
 * same folder. The pointer calls that take an object path first turn it into a screen point, then
 * queue events at that point and step frames so that they take effect. A path that cannot be used
 * leaves its reason in error_ and the call returns false.
 */
#include "engine/runtime/harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/application.h"
#include "engine/event_log.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime/driver.h"
#include "engine/runtime/install.h"
#include "engine/runtime/script.h"
#include "engine/scene_dump.h"
#include "engine/world.h"

namespace fs = std::filesystem;

namespace eng {

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) {
        // mkdtemp writes the unique name over the six X's in place, so it needs a writable string
        // of our own.
        std::string tmpl = (fs::temp_directory_path() / "qorv-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a sandbox folder");
        dataDir_ = tmpl;
        // Only a sandbox made here may be deleted later; a folder the caller names leaves ownsDir_
        // false and outlives the harness.
        ownsDir_ = !options_.keepDataDir;
    } else {
        dataDir_ = options_.dataDir;
        fs::create_directories(dataDir_);
    }
    if (options_.installPlatform) InstallPlatformLayers();
    Boot();
}

// The app finishes while its data folder still exists, because preferences are saved then; the
// folders go last. The error_code overloads keep a failed removal from throwing out of the
// destructor.
Harness::~Harness() {
    Shutdown();
    ResetEngineState();
    if (ownsDir_) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
        fs::remove_all(PlatformDir(), ec);
    }
}

void Harness::Boot() {
    ResetEngineState();
    RuntimeOptions o;
    o.headless = !options_.window;
    o.screenSet = true;
    o.fixedDt = options_.fixedDt;
    o.seed = options_.seed;
    o.seedSet = true;
    o.screenWidth = options_.screenWidth;
    o.screenHeight = options_.screenHeight;
    o.dataDir = dataDir_;
    o.platformDir = PlatformDir();
    std::function<void()> start = options_.start;
    // A start given in the options wins. With none and useGameStart set, the empty function goes
    // to App as it is.
    if (!start && !options_.useGameStart)
        start = [] {
            World::Get().RegisterScene("Empty", [] {});
            World::Get().LoadLevel("Empty");
        };
    app_ = std::make_unique<App>(o, start);
    if (!app_->Start())
        throw std::runtime_error("the application did not start (exit code " +
                                 std::to_string(app_->exitCode()) + ")");
}

// The null check makes a second call harmless. app_ stays null until the next Boot, so no frame
// may be stepped in between.
void Harness::Shutdown() {
    if (app_) app_->Finish();
    app_.reset();
}

void Harness::Restart() {
    Shutdown();
    Boot();
}

void Harness::Frames(int n) {
    for (int i = 0; i < n; ++i) app_->Step();
}

void Harness::Seconds(double seconds) {
    // A negative count is what ScriptRunner takes to mean the real clock; here it steps no frame.
    int64_t n = FramesFor(seconds);
    Frames(static_cast<int>(n < 0 ? 0 : n));
}

// Checks once more after the last step: with maxFrames 2 there are up to three checks and two
// frames. With 0 it checks once and steps nothing.
bool Harness::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        app_->Step();
    }
    return done();
}

bool Harness::quitting() const {
    return app_->quitting();
}

// Returns false so that a caller can record the reason and return in one statement. A later
// success does not clear error_, so read LastError only after a call that returned false.
bool Harness::Fail(std::string why) {
    error_ = std::move(why);
    return false;
}

bool Harness::Tap(const std::string& path) {
    auto t = ResolvePointerTarget(path, true);
    if (!t) return Fail(t.error);
    TapAt(t.point);
    return true;
}

bool Harness::Press(const std::string& path) {
    auto t = ResolvePointerTarget(path, true);
    if (!t) return Fail(t.error);
    PressAt(t.point);
    return true;
}

bool Harness::Release(const std::string& path) {
    auto t = ResolvePointerTarget(path, false);
    if (!t) return Fail(t.error);
    ReleaseAt(t.point);
    return true;
}

bool Harness::Hold(const std::string& path, double seconds) {
    auto t = ResolvePointerTarget(path, true);
    if (!t) return Fail(t.error);
    app_->QueuePointer({PointerPhase::Press, t.point, 0});
    int64_t n = FramesFor(seconds);
    // At least one frame lies between press and release, so a hold of 0 seconds acts like a tap.
    Frames(static_cast<int>(std::max<int64_t>(n, 1)));
    ReleaseAt(t.point);
    return true;
}

bool Harness::Drag(const std::string& fromPath, const std::string& toPath) {
    auto from = ResolvePointerTarget(fromPath, true);
    if (!from) return Fail(from.error);
    // Both ends are resolved before anything is queued, so a bad end path leaves no press behind.
    auto to = ResolvePointerTarget(toPath, false);
    if (!to) return Fail(to.error);
    DragAt(from.point, to.point);
    return true;
}

// Goes straight to the toolkit's hook: no pointer event is queued and no frame is stepped.
bool Harness::Type(const std::string& path, const std::string& text) {
    GameObject* go = GameObject::FindPath(path, true);
    if (!go) return Fail("no object at " + path);
    if (!go->activeInHierarchy()) return Fail(path + " is not active");
    auto& hook = GetUiHooks().typeText;
    if (!hook) return Fail("no UI toolkit is installed to type with");
    if (!hook(go, text)) return Fail(path + " has no text input");
    return true;
}

void Harness::TapAt(Vector2 p) {
    app_->QueuePointer({PointerPhase::Press, p, 0});
    Frames(1);
    ReleaseAt(p);
}

void Harness::PressAt(Vector2 p) {
    app_->QueuePointer({PointerPhase::Press, p, 0});
    Frames(1);
}

void Harness::ReleaseAt(Vector2 p) {
    app_->QueuePointer({PointerPhase::Release, p, 0});
    Frames(1);
}

void Harness::DragAt(Vector2 from, Vector2 to, int steps) {
    // The division below needs at least one step. With 8 steps the moves lie an eighth of the way
    // apart and the last is at `to`, so the drag takes 1 + 8 + 1 = 10 frames.
    steps = std::max(1, steps);
    app_->QueuePointer({PointerPhase::Press, from, 0});
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
        app_->QueuePointer({PointerPhase::Move, from + (to - from) * (static_cast<float>(i) / steps), 0});
        Frames(1);
    }
    ReleaseAt(to);
}

void Harness::Back() {
    app_->QueueKey(KeyCode::Escape, true);
    Frames(1);
    app_->QueueKey(KeyCode::Escape, false);
    Frames(1);
}

GameObject* Harness::Find(const std::string& path) const {
    return GameObject::FindPath(path, true);
}

bool Harness::IsActive(const std::string& path) const {
    auto* go = Find(path);
    return go && go->activeInHierarchy();
}

bool Harness::IsGone(const std::string& path) const {
    return !IsActive(path);
}

std::optional<std::string> Harness::Label(const std::string& path) const {
    auto* go = Find(path);
    auto& hook = GetUiHooks().labelText;
    if (!go || !hook) return std::nullopt;
    return hook(go);
}

nlohmann::ordered_json Harness::Tree() const {
    return DumpScene();
}

std::vector<std::string> Harness::LogLines() const {
    std::vector<std::string> out;
    for (auto& e : Log::Captured()) out.push_back(e.message);
    return out;
}

bool Harness::LogContains(const std::string& text) const {
    return Log::Contains(text);
}

std::vector<nlohmann::json> Harness::Events(const std::string& kind) const {
    return EventLog::Entries(kind);
}

std::string Harness::Path(const std::string& relative) const {
    return (fs::path(dataDir_) / relative).string();
}

bool Harness::FileExists(const std::string& relative) const {
    std::error_code ec;
    return fs::is_regular_file(Path(relative), ec);
}

// A file that cannot be opened reads as an empty string; FileExists tells it from an empty file.
std::string Harness::ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

void Harness::WriteFile(const std::string& relative, const std::string& content) const {
    fs::path p = Path(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

int Harness::RunScript(const std::string& text, std::string* message, int maxFrames) {
    std::string err;
    auto script = ScriptRunner::FromText(text, "script", &err);
    if (!script) {
        if (message) *message = err;
        Log::Error(err);
        return 2;
    }
    // The app takes the script over below, so this pointer is for use only until
    // SetScript(nullptr); the code and the message are read before that.
    ScriptRunner* s = script.get();
    // Otherwise a headless app would be asked to quit when the commands run out, while the harness
    // still wants to step it.
    s->SetQuitAtEnd(false);
    app_->SetScript(std::move(script));
    for (int i = 0; i < maxFrames && !s->finished(); ++i) app_->Step();
    int code = s->failureCode();
    if (message) *message = s->failure();
    app_->SetScript(nullptr);
    return code;
}

}  // namespace eng
