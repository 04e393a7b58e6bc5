// qorv-uiview run as people run it: a layout it cannot show ends the run with 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

TEST(UiViewTool, LayoutThatCannotBeShownExitsWithOneNamingIt) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("qorv_uiview_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Cut off after the key, so the file exists but does not parse. The missing.layout.json used
    // below is never written, which keeps "unreadable" and "absent" as separate cases.
    std::ofstream(dir / "broken.layout.json") << "{\"name\": ";
    struct Case {
        std::string layout;
        int code;
        // Text that stderr must contain; empty for the layout that loads, where only the exit code
        // counts.
        std::string named;
    } cases[] = {
        {"NoSuch_uipkg", 1, "NoSuch_uipkg"},
        {(dir / "broken.layout.json").string(), 1, "broken.layout.json"},
        {(dir / "missing.layout.json").string(), 1, "missing.layout.json"},
        {"UISample_uipkg", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const fs::path err = dir / "stderr";
        // With no window and a limit of two frames, the successful case ends by itself. The data
        // folder lies inside the test's own directory and goes away with it.
        std::string cmd = std::string("'") + QORV_UIVIEW_TOOL + "' '" + c.layout +
                          "' --headless --frames 2 --data-dir '" + (dir / "data").string() +
                          "' >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        // WEXITSTATUS means nothing unless the process exited normally.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        std::stringstream text;
        text << std::ifstream(err).rdbuf();
        if (!c.named.empty()) {
            EXPECT_NE(text.str().find(c.named), std::string::npos) << text.str();
        }
    }
    fs::remove_all(dir);
}
