#pragma once
// The script driver as a C++ API for tests: the application, headless, in a
// sandboxed data folder, stepped frame by frame on the fixed clock.
//
//   eng::Harness h;                       // engine reset, sandbox, game start
//   h.Frames(10);
//   ASSERT_TRUE(h.Tap("UIRoot_uipkg/Camera/UIParent/LoginUI/Grid/0")) << h.LastError();
//   EXPECT_EQ(h.Label("UIRoot_uipkg/.../GoldLabel"), "1,234");
//   EXPECT_TRUE(h.LogContains("ChangeLogicStep in "));
//   h.Restart();                          // a new process on the same data folder
//
// Every engine service is reset when a harness is made, restarted and
// destroyed (see ResetEngineState; managers of the game register their own
// reset with AddEngineResetHook, scene_dump.h). The sandbox is removed on destruction
// unless `keepDataDir` is set. Input goes through the same hit test as a
// pointer, at frame starts, exactly as the script's commands do: Tap presses
// at the next frame start and releases one frame later, then lets one more
// frame run.
//
// The game's own start-up is not installed in test executables: a test of
// the game sets `start` (e.g. to GameBoot) or calls SetGameStart first.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/runtime/app.h"

namespace eng {

class GameObject;

struct HarnessOptions {
    int screenWidth = 1080;
    int screenHeight = 2400;
    double fixedDt = 1.0 / 30.0;
    uint32_t seed = 1;
    // Builds the first scene. Empty: the game's start (SetGameStart) when
    // `useGameStart`, else an empty scene.
    std::function<void()> start;
    bool useGameStart = true;
    // Install the UI toolkit and render backend (InstallPlatformLayers).
    bool installPlatform = true;
    // A real window of the screen's size instead of headless (needs a
    // display; frames are then drawn and paced).
    bool window = false;
    // A data folder to use instead of a fresh sandbox (kept afterwards).
    std::string dataDir;
    bool keepDataDir = false;
};

class Harness {
  public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    App& app() { return *app_; }

    // --- time ---
    void Frames(int n = 1);
    // Whole fixed frames covering `seconds` of unscaled time.
    void Seconds(double seconds);
    // Steps until `done` holds (checked before each frame); false when it
    // still does not after `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600);
    // A quit was asked for (Application::Quit, the script).
    bool quitting() const;

    // --- input, by object path (false with LastError when the path is
    // missing, inactive or not hittable) ---
    bool Tap(const std::string& path);
    bool Press(const std::string& path);
    bool Release(const std::string& path);
    bool Hold(const std::string& path, double seconds);
    bool Drag(const std::string& fromPath, const std::string& toPath);
    bool Type(const std::string& path, const std::string& text);
    // --- input, by screen point (pixels, origin top left) ---
    void TapAt(Vector2 screen);
    void PressAt(Vector2 screen);
    void ReleaseAt(Vector2 screen);
    void DragAt(Vector2 from, Vector2 to, int steps = 8);
    // The back key, down for one frame.
    void Back();
    const std::string& LastError() const { return error_; }

    // --- reading ---
    GameObject* Find(const std::string& path) const;                  // includes inactive objects
    bool IsActive(const std::string& path) const;                     // present and active in hierarchy
    bool IsGone(const std::string& path) const;                       // absent or not active in hierarchy
    std::optional<std::string> Label(const std::string& path) const;  // tags stripped
    nlohmann::ordered_json Tree() const;
    std::vector<std::string> LogLines() const;  // every entry's message since start
    bool LogContains(const std::string& text) const;
    std::vector<nlohmann::json> Events(const std::string& kind) const;

    // --- files, relative to the data folder ---
    const std::string& DataDir() const { return dataDir_; }
    // The platform folder (--platform-dir) beside the sandbox, so that a
    // test's stand-ins never touch the user's.
    std::string PlatformDir() const { return dataDir_ + ".platform"; }
    std::string Path(const std::string& relative) const;
    bool FileExists(const std::string& relative) const;
    std::string ReadFile(const std::string& relative) const;
    void WriteFile(const std::string& relative, const std::string& content) const;

    // --- the script driver ---
    // Runs a script (the commands of script.h) to its end; returns the exit
    // code it leaves (0, 2 or 3) and, in `message`, the failure text.
    int RunScript(const std::string& text, std::string* message = nullptr, int maxFrames = 100000);

    // A new process on the same data folder: the app finishes (quit notices,
    // preferences saved), every engine service is reset and the app starts
    // again with the same options.
    void Restart();

  private:
    void Boot();
    void Shutdown();
    bool Fail(std::string why);

    HarnessOptions options_;
    std::string dataDir_;
    bool ownsDir_ = false;
    std::unique_ptr<App> app_;
    std::string error_;
};

}  // namespace eng
