// A run ended in the middle, in every orderly way the desktop has (a signal
// to the built game, the window's close, the exit dialog): the next start
// offers it, and it comes back as it stood at its last turn.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/autoplay/autoplay.h"
#include "app/game_boot.h"
#include "battle/run/battlelogic.h"
#include "battle/run/card_base.h"
#include "battle/run/run_events.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/harness.h"
#include "platform/channel_sdk.h"
#include "tests/app/autoplay_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/expect_log.h"
#include "tests/support/screen_text.h"

namespace fs = std::filesystem;

namespace {

const std::string kUI = "UIRoot_uipkg/Camera/UIParent/";
const std::string kConfirm = kUI + "MessageBoxUI/ButtonConfim/Button";
constexpr uint32_t kSeed = 7;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A work folder of the test's own: the data folder "data" and its platform
// folder beside it, as the harness places them.
std::string WorkDir(const std::string& tag) {
    const fs::path dir = fs::temp_directory_path() / ("qorv-end-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    return dir.string();
}

eng::HarnessOptions On(const std::string& dataDir, bool window = false) {
    eng::HarnessOptions o;
    o.seed = kSeed;
    o.start = [] { GameBoot(); };
    o.dataDir = dataDir;
    o.keepDataDir = true;
    o.window = window;
    return o;
}

bool Still() {
    auto& b = Battlelogic::Instance();
    if (b.battleState != EBattleState_Normal) return false;
    for (const auto& c : b.CardList)
        if (!c || c->BDie()) return false;
    return true;
}

// The next start on the data folder: the title screen offers the run, yes
// opens it, and its state once the row is still.
nlohmann::json Resumed(const std::string& dataDir) {
    eng::Harness h(On(dataDir));
    if (!h.RunUntil([&] { return h.IsActive(kConfirm); }, 30 * 30)) {
        ADD_FAILURE() << "the next start offers no run";
        return nullptr;
    }
    EXPECT_TRUE(ScreenShows(h, "有未完成关卡，是否继续!"));
    EXPECT_TRUE(h.Tap(kConfirm)) << h.LastError();
    EXPECT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "BattleUI") && Still(); }, 30 * 30));
    h.Frames(10);
    return runevents::RunState();
}

// What a resume must give back: the hero's HP and MP, gold, score, floor and
// the row's cards (a card's own HP starts afresh).
void ExpectSameRun(const nlohmann::json& at, const nlohmann::json& back) {
    ASSERT_TRUE(at.is_object() && back.is_object()) << at << back;
    for (const char* f : {"stage", "floor", "gold", "score"}) EXPECT_EQ(at[f], back[f]) << f;
    for (const char* f : {"id", "hp", "mp"}) EXPECT_EQ(at["hero"][f], back["hero"][f]) << "hero " << f;
    ASSERT_EQ(at["row"].size(), 3u);
    ASSERT_EQ(back["row"].size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        for (const char* f : {"kind", "id"})
            EXPECT_EQ(at["row"][i][f], back["row"][i][f]) << "card " << i << f;
}

enum class End { Sigterm, SigtermAgainAndAgain, Sigint, Sighup, WindowClose, ExitDialog };

struct EndCase {
    const char* name;
    End end;
    int turns;
};

class OrderlyEnd : public AutoplayFixture<::testing::TestWithParam<EndCase>> {
  protected:
    void TearDown() override {
        AutoplayFixture::TearDown();
        platform::ChannelSdk::Reset();
    }

    // Plays to the turn in the built game, which waits there for the signal;
    // the run's state as the game wrote it at its end.
    // With `again`, the signal comes again every few milliseconds until the
    // game has ended: the saves of its end are not cut short.
    static nlohmann::json PlayAndSignal(const std::string& work, int turns, int sig, bool again = false) {
        const std::string ready = work + "/ready.json", state = work + "/state.json";
        std::ofstream(work + "/play.txt")
            << "autoplay-turns " << turns << "\ndump " << ready << "\nwait 86400\n";
        ChildProcess game(
            {QORV_GAME_EXE, "--headless", "--seed", std::to_string(kSeed), "--data-dir", work + "/data",
             "--platform-dir", work + "/data.platform", "--script", work + "/play.txt", "--dump-run", state},
            work + "/first.log");
        EXPECT_TRUE(game.running());
        if (!WaitForFile(ready, 240)) {
            ADD_FAILURE() << "the game never reached the turn:\n" << ReadText(work + "/first.log");
            return nullptr;
        }
        game.Signal(sig);
        int code = -1000;
        if (again) {
            while (!game.Ended(code)) {
                game.Signal(sig);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } else {
            code = game.Wait();
        }
        EXPECT_EQ(code, 0) << ReadText(work + "/first.log");
        return nlohmann::json::parse(ReadText(state), nullptr, false);
    }

    // Plays to the turn in this process and ends it there.
    static nlohmann::json PlayAndEnd(const std::string& work, int turns, End end) {
        eng::Harness h(On(work + "/data", end == End::WindowClose));
        std::string why;
        EXPECT_EQ(h.RunScript("autoplay-turns " + std::to_string(turns) + "\n", &why, 100000), 0) << why;
        const auto at = runevents::RunState();
        if (end == End::WindowClose) {
            EXPECT_FALSE(h.app().headless()) << "the dummy video driver opens a window";
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            EXPECT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
        } else {
            platform::ChannelSdk::SetExitAnswer(true);
            h.Back();
            EXPECT_TRUE(h.RunUntil([&] { return h.quitting(); }, 30)) << "the exit dialog ends the game";
        }
        // The engine's own loop, to its end.
        EXPECT_EQ(h.app().Run(), 0);
        return at;
    }
};

TEST_P(OrderlyEnd, TheNextStartResumesAtTheLastTurn) {
    ExpectLog traces = ExpectLog::GameTraces();
    const EndCase& c = GetParam();
    const std::string work = WorkDir(c.name);
    nlohmann::json at;
    switch (c.end) {
        case End::Sigterm:
            at = PlayAndSignal(work, c.turns, SIGTERM);
            break;
        case End::SigtermAgainAndAgain:
            at = PlayAndSignal(work, c.turns, SIGTERM, true);
            break;
        case End::Sigint:
            at = PlayAndSignal(work, c.turns, SIGINT);
            break;
        case End::Sighup:
            at = PlayAndSignal(work, c.turns, SIGHUP);
            break;
        case End::WindowClose:
        case End::ExitDialog:
            at = PlayAndEnd(work, c.turns, c.end);
            break;
    }
    ASSERT_TRUE(at.is_object());
    EXPECT_EQ(at["turns"], c.turns);
    ExpectSameRun(at, Resumed(work + "/data"));
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderlyEnd,
    ::testing::Values(EndCase{"Sigterm1", End::Sigterm, 1}, EndCase{"Sigterm4", End::Sigterm, 4},
                      EndCase{"Sigterm10", End::Sigterm, 10}, EndCase{"Sigterm17", End::Sigterm, 17},
                      EndCase{"Sigterm26", End::Sigterm, 26}, EndCase{"WindowClose1", End::WindowClose, 1},
                      EndCase{"WindowClose4", End::WindowClose, 4},
                      EndCase{"WindowClose10", End::WindowClose, 10},
                      EndCase{"WindowClose17", End::WindowClose, 17},
                      EndCase{"WindowClose26", End::WindowClose, 26}, EndCase{"Sigint7", End::Sigint, 7},
                      EndCase{"SigtermAgainAndAgain12", End::SigtermAgainAndAgain, 12},
                      EndCase{"Sighup7", End::Sighup, 7}, EndCase{"ExitDialog7", End::ExitDialog, 7}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
