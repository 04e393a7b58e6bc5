// The data folder as the built game holds it: one copy at a time, and a save
// that does not reach the disk is said once and makes the end a failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/game_boot.h"
#include "engine/runtime/harness.h"
#include "save/atomic_file.h"
#include "save/game_data.h"
#include "save/save_failures.h"
#include "tests/support/child_process.h"
#include "tests/support/expect_log.h"
#include "tests/support/screen_text.h"
#include "ui/language.h"

namespace fs = std::filesystem;

namespace {

const std::string kLogin = "UIRoot_uipkg/Camera/UIParent/LoginUI";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string WorkDir(const std::string& tag) {
    const fs::path dir =
        fs::temp_directory_path() / ("qorv-folder-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// Every entry under the folders: its content (folders: empty) and its time
// of last change.
using Listing = std::map<std::string, std::pair<std::string, fs::file_time_type>>;
Listing Files(std::initializer_list<std::string> dirs) {
    Listing out;
    for (const auto& dir : dirs) {
        out[dir] = {"", fs::last_write_time(dir)};
        for (const auto& e : fs::recursive_directory_iterator(dir))
            out[e.path().string()] = {e.is_regular_file() ? ReadText(e.path().string()) : "",
                                      e.last_write_time()};
    }
    return out;
}

}  // namespace

TEST(DataFolder, ASecondCopyIsRefusedAndWritesNothing) {
    const std::string work = WorkDir("two");
    const std::string data = work + "/data", platform = work + "/data.platform", ready = work + "/ready.json";
    std::ofstream(work + "/play.txt") << "autoplay-turns 2\ndump " << ready << "\nwait 86400\n";
    ChildProcess first({QORV_GAME_EXE, "--headless", "--seed", "7", "--data-dir", data, "--platform-dir",
                        platform, "--script", work + "/play.txt"},
                       work + "/first.log");
    ASSERT_TRUE(WaitForFile(ready, 240)) << ReadText(work + "/first.log");
    // Held still, so that whatever changes in its folders is the second copy's doing.
    first.Signal(SIGSTOP);
    const Listing before = Files({data, platform});
    ASSERT_TRUE(before.count(data + "/prefs.json")) << "the first copy has written its folder";
    const struct {
        const char* name;
        std::string platformDir;
    } cases[] = {{"the same platform folder", platform},
                 {"a platform folder of its own", work + "/other.platform"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess second({QORV_GAME_EXE, "--headless", "--frames", "30", "--data-dir", data,
                             "--platform-dir", c.platformDir},
                            work + "/second.log");
        EXPECT_EQ(second.Wait(), 1);
        const std::string said = ReadText(work + "/second.log");
        EXPECT_NE(said.find("the data folder " + data + " is in use by another copy of the game"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Files({data, platform}), before);
    }
    EXPECT_FALSE(fs::exists(work + "/other.platform"));
    first.Signal(SIGCONT);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << ReadText(work + "/first.log");
    // Once the first copy has ended, the folder is free again.
    ChildProcess third(
        {QORV_GAME_EXE, "--headless", "--frames", "30", "--data-dir", data, "--platform-dir", platform},
        work + "/third.log");
    EXPECT_EQ(third.Wait(), 0) << ReadText(work + "/third.log");
    fs::remove_all(work);
}

// A folder where a save's temporary file goes: the save cannot be written
// (for any user), as on a full disk.
TEST(DataFolder, ASaveThatFailsMakesTheEndAFailureNamingTheFile) {
    const struct {
        const char* name;
        const char* blocked;  // the save file whose writes fail, "" for none
        int code;
    } cases[] = {
        {"every save goes through", "", 0},
        {"the player's save fails", "gamedata21_", 1},
        {"the run's snapshot fails", "battledata_", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work = WorkDir("fails");
        const std::string data = work + "/data", file = data + "/android/" + c.blocked;
        if (*c.blocked) {
            fs::create_directories(save::TmpPathOf(file));
            std::ofstream(save::TmpPathOf(file) + "/keep") << "x";
        }
        // The run's end pauses it, which saves the snapshot and the player's file.
        std::ofstream(work + "/play.txt") << "autoplay-turns 3\n";
        ChildProcess game({QORV_GAME_EXE, "--headless", "--seed", "7", "--data-dir", data, "--platform-dir",
                           work + "/data.platform", "--script", work + "/play.txt"},
                          work + "/game.log");
        EXPECT_EQ(game.Wait(), c.code);
        const std::string said = ReadText(work + "/game.log");
        const bool named = said.find("the save file " + file + " could not be written") != std::string::npos;
        EXPECT_EQ(named, c.code != 0) << said;
        fs::remove_all(work);
    }
}

// In the running game: the first failed save is a toast; the ones after it
// are not said again.
TEST(DataFolder, AFailedSaveIsSaidOnce) {
    ExpectLog traces = ExpectLog::GameTraces(), failures("save failed");
    eng::HarnessOptions o;
    o.start = [] { GameBoot(); };
    eng::Harness h(o);
    ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kLogin); }, 30 * 15));
    h.Seconds(5);
    const std::string text = Language::GetLanguage(Language::cundangwufaxieru);
    ASSERT_FALSE(ScreenShows(h, text));
    save::SetSaveFault([](save::SaveStep, const std::string&) { return ENOSPC; });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(GameData::Instance().Save());
        h.Frames(2);
        EXPECT_EQ(ScreenShows(h, text), i == 0);
        h.Seconds(5);  // the toast is gone
    }
    EXPECT_EQ(save::FailedSaves().size(), 1u);
}
