/*
 * Resets the engine around test cases and gives them a temporary data folder. One static Sandbox
 * holds the folder's path: Reset makes the folder when the path is empty and otherwise empties it
 * unless the data is to be kept. The static's destructor removes the folder at a normal process
 * exit.
 */
#include "tests/support/reset.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "engine/application.h"
#include "engine/scene_dump.h"
#include "engine/time.h"

namespace fs = std::filesystem;

namespace {
struct Sandbox {
    std::string dir;
    ~Sandbox() { Remove(); }
    void Remove() {
        if (dir.empty()) return;
        std::error_code ec;
        fs::remove_all(dir, ec);
        dir.clear();
    }
};
Sandbox& Box() {
    static Sandbox s;
    return s;
}

void Reset(bool keepData) {
    eng::ResetEngineState();
    eng::Time::SetFixedFrameTime(1.0 / 30.0);
    auto& box = Box();
    if (box.dir.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "qorv-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so tmpl is the real path afterwards.
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a sandbox data folder");
        box.dir = tmpl;
    } else if (!keepData) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(box.dir, ec)) fs::remove_all(entry.path(), ec);
    }
    eng::Application::SetPersistentDataPath(box.dir);
}
}  // namespace

void ResetProcessState() {
    Reset(false);
}
void RestartProcessState() {
    Reset(true);
}
const std::string& SandboxDataDir() {
    return Box().dir;
}
void RemoveSandbox() {
    Box().Remove();
}
