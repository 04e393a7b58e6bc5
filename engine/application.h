#pragma once
// The application as the game sees it: folders, version, device, quitting,
// links opened in the system's browser, and the host activity.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

// A fault in what the program was given (a settings file, an argument), not
// in the program: the message names the input and says what is wrong, in one
// line, and no stack trace goes with it. The start-up ends with it as is.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsEditor, OSXEditor };

class Application {
  public:
    // The persistent data folder: $XDG_DATA_HOME/qorv (else ~/.local/share/qorv)
    // unless set (--data-dir). Made on first use. Without a home and without
    // a folder set there is none, and asking throws (start-up refuses first).
    static std::string persistentDataPath();
    // The platform's own folder, outside the data folder, where the vendor
    // SDK stand-ins keep their settings and state (deleting the data folder
    // is a reinstall; this one survives it): $XDG_DATA_HOME/qorv-platform
    // (else ~/.local/share/qorv-platform) unless set (--platform-dir). Made
    // on first use, like the data folder, with its rules (no home and none
    // set: asking throws).
    static std::string platformDataPath();
    // Why the data folder cannot be used, or empty: none at all (no home and
    // no --data-dir), its path runs through a symlink another user owns, or
    // it or its save folder belongs to another user or is open to group or
    // others' writes (someone else could plant links there).
    static std::string CheckDataFolder();
    // The same for the platform folder (--platform-dir) and its cloud folder.
    static std::string CheckPlatformFolder();
    // Files shipped read-only with the application: <resource folder>/StreamingAssets.
    static std::string streamingAssetsPath();
    // Scratch space: <persistent data folder>/cache. Made on first use.
    static std::string temporaryCachePath();
    // The application's own data folder (where the built resources sit).
    static std::string dataPath();

    // The application version text (the build's QORV_VERSION).
    static std::string version();
    // A device identifier: a setting, empty unless set.
    static std::string deviceUniqueIdentifier();
    static std::string deviceName();
    // The platform the game believes it runs on; the game is an Android build.
    static RuntimePlatform platform();

    // Ends the application after the current frame with that exit code.
    // A fatal error of the game: logs `message` at error level and quits with 1.
    static void Quit(int exitCode = 0);
    static void FatalError(const std::string& message);
    static bool isQuitting();
    static int exitCode();

    // Opening a web address or a "mailto:" link: recorded (and logged), never
    // handed to a shell.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedUrls();

    // --- settings, for the runtime and tests ---
    static void SetPersistentDataPath(const std::string& dir);
    static void SetPlatformDataPath(const std::string& dir);
    static void SetDeviceUniqueIdentifier(const std::string& id);
    static void SetDeviceName(const std::string& name);
    static void SetPlatform(RuntimePlatform p);
    // The built resource folder (see resources.h).
    static std::string resourcePath();
    static void SetResourcePath(const std::string& dir);
    static void Reset();
};

// Calls the game makes on the host activity (the Android side of the
// application, absent here): each call is recorded with its arguments and
// returns at once.
struct HostCall {
    std::string method;
    nlohmann::json args;  // array
    int64_t frame = 0;
};
class HostActivity {
  public:
    static void Call(const std::string& method, nlohmann::json args = nlohmann::json::array());
    static const std::vector<HostCall>& Calls();
    // The latest call of that method, or null.
    static const HostCall* Last(const std::string& method);
    static void Reset();
};

}  // namespace eng
