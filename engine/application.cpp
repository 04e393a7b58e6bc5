/*
 * Holds the process-wide facts about the running application: its folders, device identity,
 * platform, exit code, and the URLs and host calls recorded so far. They live in one AppState,
 * which Application and HostActivity share. A folder path is settled when first asked for, from a
 * setter's value or else from the environment, and then kept until a setter or Reset changes it.
 * The two Check functions judge the same choice of folder beforehand and return the reason it is
 * refused, or an empty string.
 */
#include "engine/application.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "engine/event_log.h"
#include "engine/log.h"
#include "engine/own_files.h"
#include "engine/time.h"
#include "engine/world.h"

#ifndef QORV_VERSION
// Fallback for builds that do not define the version themselves.
#define QORV_VERSION "0.0.0"
#endif
#ifndef QORV_RES_DIR
#define QORV_RES_DIR "res"
#endif

namespace eng {
namespace {
struct AppState {
    std::mutex mutex;
    std::string dataDir;
    std::string platformDir;
    std::string resDir;
    std::string deviceId;
    std::string deviceName = "qorv-desktop";
    RuntimePlatform platform = RuntimePlatform::Android;
    bool quitting = false;
    int exitCode = 0;
    std::vector<std::string> urls;
    std::vector<HostCall> hostCalls;
};
constexpr const char* kNoDataFolder =
    "no data folder: neither HOME nor XDG_DATA_HOME is set; give one with --data-dir DIR";
constexpr const char* kNoPlatformFolder =
    "no platform folder: neither HOME nor XDG_DATA_HOME is set; give one with --platform-dir DIR";

// Built on first use, so code running during static initialisation can already call in here.
AppState& S() {
    static AppState s;
    return s;
}

// Empty without a home: a shared scratch folder would be cleared by a reboot
// and open to whatever another user planted there.
std::string DefaultDataDir(const std::string& leaf = "qorv") {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME decides. With the default leaf, /data gives
    // /data/qorv, while a HOME of /home/u gives /home/u/.local/share/qorv.
    if (xdg && *xdg == '/') return std::string(xdg) + "/" + leaf;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/" + leaf;
    return {};
}

// The first symlink on the way to `dir` (or its save folder) that belongs to
// another user, which could send the saves anywhere.
std::string ForeignSymlinkOn(const std::string& dir) {
    namespace fs = std::filesystem;
    // The path is made absolute so that the walk begins at the root and covers each parent folder
    // as well.
    const fs::path full = fs::absolute(fs::path(dir) / "android").lexically_normal();
    fs::path at;
    for (const auto& part : full) {
        at /= part;
        struct stat st {};
        // lstat describes the link itself; stat would follow it and report the target's owner.
        if (::lstat(at.c_str(), &st) != 0) break;  // the rest is ours to make
        // Links owned by root pass like the user's own, since systems commonly link top-level
        // folders.
        if (S_ISLNK(st.st_mode) && st.st_uid != ::geteuid() && st.st_uid != 0)
            return at.string() + " is a symlink owned by user " + std::to_string(st.st_uid);
    }
    return {};
}

std::string Ensure(const std::string& dir) {
    files::MakeFolders(dir);
    return dir;
}

// The folder itself and the named subfolders, where they exist: each must be
// this user's and closed to group and others' writes.
std::string ForeignFolderIn(const std::string& dir, std::initializer_list<const char*> subfolders) {
    // The folder itself is judged before its subfolders, and the first problem found is the one
    // reported.
    if (std::string why = files::ForeignFolderProblem(dir); !why.empty()) return why;
    for (const char* sub : subfolders)
        if (std::string why = files::ForeignFolderProblem(dir + "/" + sub); !why.empty()) return why;
    return {};
}
}  // namespace

std::string Application::persistentDataPath() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Stored on first use, so a later change to the environment does not move the folder in the
    // middle of a run.
    if (s.dataDir.empty()) s.dataDir = DefaultDataDir();
    if (s.dataDir.empty()) throw std::runtime_error(kNoDataFolder);
    // Ensure runs with the mutex held. The mutex is not recursive, so folder creation must not
    // call back into a function here that locks it.
    return Ensure(s.dataDir);
}

std::string Application::platformDataPath() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.platformDir.empty()) s.platformDir = DefaultDataDir("qorv-platform");
    if (s.platformDir.empty()) throw std::runtime_error(kNoPlatformFolder);
    return Ensure(s.platformDir);
}

std::string Application::CheckDataFolder() {
    std::string dir;
    {
        // Works on a copy: the default is not stored, and the lock ends before the file system is
        // examined.
        std::lock_guard lock(S().mutex);
        dir = S().dataDir.empty() ? DefaultDataDir() : S().dataDir;
    }
    if (dir.empty()) return kNoDataFolder;
    if (std::string foreign = ForeignSymlinkOn(dir); !foreign.empty())
        return "the data folder " + dir + " is not used: " + foreign + "; give another with --data-dir DIR";
    if (std::string foreign = ForeignFolderIn(dir, {"android"}); !foreign.empty())
        return "the data folder " + dir + " is not used: " + foreign + "; give another with --data-dir DIR";
    return {};
}

std::string Application::CheckPlatformFolder() {
    std::string dir;
    {
        std::lock_guard lock(S().mutex);
        dir = S().platformDir.empty() ? DefaultDataDir("qorv-platform") : S().platformDir;
    }
    if (dir.empty()) return kNoPlatformFolder;
    if (std::string foreign = ForeignSymlinkOn(dir); !foreign.empty())
        return "the platform folder " + dir + " is not used: " + foreign +
               "; give another with --platform-dir DIR";
    // The same checks as for the data folder, with "cloud" as the subfolder that must belong to
    // this user.
    if (std::string foreign = ForeignFolderIn(dir, {"cloud"}); !foreign.empty())
        return "the platform folder " + dir + " is not used: " + foreign +
               "; give another with --platform-dir DIR";
    return {};
}

std::string Application::resourcePath() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.resDir.empty()) {
        // The quoted name is the environment variable, which the macro does not replace. A
        // non-empty variable wins over the built-in folder, and a path given through
        // SetResourcePath wins over both.
        const char* env = std::getenv("QORV_RES_DIR");
        s.resDir = env && *env ? env : QORV_RES_DIR;
    }
    return s.resDir;
}

std::string Application::streamingAssetsPath() {
    return resourcePath() + "/StreamingAssets";
}
std::string Application::temporaryCachePath() {
    // No lock is taken here because persistentDataPath locks the mutex itself. Its exception for a
    // missing data folder passes through to the caller.
    return Ensure(persistentDataPath() + "/cache");
}
std::string Application::dataPath() {
    // The folder that contains the resources: /opt/game/res gives /opt/game.
    return std::filesystem::path(resourcePath()).lexically_normal().parent_path().string();
}

std::string Application::version() {
    return QORV_VERSION;
}
std::string Application::deviceUniqueIdentifier() {
    std::lock_guard lock(S().mutex);
    return S().deviceId;
}
std::string Application::deviceName() {
    std::lock_guard lock(S().mutex);
    return S().deviceName;
}
RuntimePlatform Application::platform() {
    return S().platform;
}

// Quit(0), Quit(3), Quit(4) ends with exit code 3: the failure replaces the clean quit, and the
// later code is ignored.
void Application::Quit(int code) {
    auto& s = S();
    {
        std::lock_guard lock(s.mutex);
        // The first failure wins: a failed script line is not hidden by the
        // quit that follows it, and a failure replaces an earlier clean quit.
        if (!s.quitting || s.exitCode == 0) s.exitCode = code;
        s.quitting = true;
    }
    // Called after the lock is released, so that code reached from the world can use the locking
    // functions here without deadlock.
    World::Get().RequestQuit();
}

void Application::FatalError(const std::string& message) {
    Log::Error(message);
    Quit(1);
}

bool Application::isQuitting() {
    return S().quitting;
}
int Application::exitCode() {
    return S().exitCode;
}

void Application::OpenURL(const std::string& url) {
    {
        std::lock_guard lock(S().mutex);
        S().urls.push_back(url);
    }
    Log::Info("OpenURL " + url);
    EventLog::Add("url", {{"url", url}});
}
const std::vector<std::string>& Application::openedUrls() {
    // This is the live list: OpenURL extends it and Reset empties it, so copy it to keep a
    // snapshot.
    return S().urls;
}

void Application::SetPersistentDataPath(const std::string& dir) {
    std::lock_guard lock(S().mutex);
    // An empty string makes the next request work out the default folder again.
    S().dataDir = dir;
}
void Application::SetPlatformDataPath(const std::string& dir) {
    std::lock_guard lock(S().mutex);
    S().platformDir = dir;
}
void Application::SetDeviceUniqueIdentifier(const std::string& id) {
    std::lock_guard lock(S().mutex);
    S().deviceId = id;
}
void Application::SetDeviceName(const std::string& name) {
    std::lock_guard lock(S().mutex);
    S().deviceName = name;
}
void Application::SetPlatform(RuntimePlatform p) {
    S().platform = p;
}
void Application::SetResourcePath(const std::string& dir) {
    std::lock_guard lock(S().mutex);
    S().resDir = dir;
}

// Fields are restored one by one because a mutex cannot be assigned. A field added to AppState
// must be reset here too, with the same default as in the struct.
void Application::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.dataDir.clear();
    s.platformDir.clear();
    s.resDir.clear();
    s.deviceId.clear();
    s.deviceName = "qorv-desktop";
    s.platform = RuntimePlatform::Android;
    s.quitting = false;
    s.exitCode = 0;
    s.urls.clear();
    s.hostCalls.clear();
}

void HostActivity::Call(const std::string& method, nlohmann::json args) {
    // Recorded arguments are always an array: a single 5 is stored as [5], and an object becomes
    // an array holding that object.
    if (!args.is_array()) args = nlohmann::json::array({args});
    {
        std::lock_guard lock(S().mutex);
        S().hostCalls.push_back({method, args, Time::frameCount()});
    }
}
const std::vector<HostCall>& HostActivity::Calls() {
    return S().hostCalls;
}
const HostCall* HostActivity::Last(const std::string& method) {
    auto& calls = S().hostCalls;
    // Searched from the newest call backwards. The pointer leads into the live list, so a later
    // Call or Reset can invalidate it.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->method == method) return &*it;
    return nullptr;
}
void HostActivity::Reset() {
    std::lock_guard lock(S().mutex);
    // Clears the calls alone; Application::Reset clears them along with the rest of the state.
    S().hostCalls.clear();
}

}  // namespace eng
