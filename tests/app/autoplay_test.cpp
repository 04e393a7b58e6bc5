// The scripted player on the real game, headless: whole runs from the title
// screen through stage select and the battle to the summary and back.
#include "app/autoplay/autoplay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "battle/panels/battle_ui.h"
#include "battle/run/battlelogic.h"
#include "engine/event_log.h"
#include "engine/runtime/extensions.h"
#include "engine/runtime/harness.h"
#include "engine/runtime/options.h"
#include "meta/login_ui.h"
#include "save/battle_save_data.h"
#include "save/game_data.h"
#include "tests/app/autoplay_fixture.h"
#include "tests/support/expect_log.h"
#include "tests/support/picture.h"
#include "tests/support/screen_text.h"

namespace {

const std::string kUI = "UIRoot_uipkg/Camera/UIParent/";

class Autoplay : public AutoplayFixture<> {
  protected:
    // GameBoot runs as the harness's start step, so a test gets the real boot path. The seed is
    // the one setting that differs between callers.
    static eng::HarnessOptions Options(uint32_t seed) {
        eng::HarnessOptions o;
        o.seed = seed;
        o.start = [] { GameBoot(); };
        return o;
    }
    // The run's own entries of the event log, in order.
    static std::vector<nlohmann::json> RunEvents() {
        std::vector<nlohmann::json> out;
        for (const auto& e : eng::EventLog::Entries()) {
            // The default makes an entry without a kind compare as an empty string and drop out,
            // where indexing a const entry would not be allowed to miss.
            const std::string kind = e.value("kind", "");
            if (kind == "run-start" || kind == "turn" || kind == "panel-open" || kind == "panel-close" ||
                kind == "run-end")
                out.push_back(e);
        }
        return out;
    }
    // One autoplayed run of a fresh player; the run's events.
    static std::vector<nlohmann::json> PlayOnce(uint32_t seed) {
        // The harness lives until the return value has been built, so the events are read while
        // its session is still up.
        eng::Harness h(Options(seed));
        std::string why;
        // A non-zero code does not stop the function: the failure is recorded with the script's
        // own reason, and the events so far are still returned for the caller to judge.
        EXPECT_EQ(h.RunScript("autoplay-run\n", &why, 200000), 0) << why;
        EXPECT_TRUE(h.IsActive(kUI + "LoginUI")) << "back on the title screen";
        return RunEvents();
    }
};

TEST_F(Autoplay, OneSeedPlaysTheSameRunTwice) {
    ExpectLog traces = ExpectLog::GameTraces();
    const auto first = PlayOnce(7);
    const auto second = PlayOnce(7);
    ASSERT_FALSE(first.empty());
    // Whole JSON entries are compared, in order, so a field that differs between two runs of one
    // seed, such as a wall-clock time, would fail here.
    EXPECT_EQ(first, second);
    int starts = 0, ends = 0, turns = 0;
    for (const auto& e : first) {
        const std::string kind = e["kind"];
        // Each comparison adds 0 or 1, so one pass over the list fills the three counters.
        starts += kind == "run-start";
        ends += kind == "run-end";
        turns += kind == "turn";
    }
    EXPECT_EQ(starts, 1);
    // Fatal, unlike the check above it, because the run-end entry is looked up and dereferenced
    // further down.
    ASSERT_EQ(ends, 1) << "the run reached its end";
    EXPECT_GT(turns, 5);
    const auto& start =
        *std::find_if(first.begin(), first.end(), [](auto& e) { return e["kind"] == "run-start"; });
    EXPECT_EQ(start["seed"], 7);
    EXPECT_EQ(start["stage"], 1) << "the first open stage";
    const auto& end =
        *std::find_if(first.begin(), first.end(), [](auto& e) { return e["kind"] == "run-end"; });
    for (const char* field : {"stage", "hero", "floors", "kills", "gold", "score", "reason"})
        EXPECT_TRUE(end.contains(field)) << field;
    const std::string reason = end["reason"];
    // The seed does not fix which ending is expected, so each of the three reasons passes.
    EXPECT_TRUE(reason == "death" || reason == "bottom" || reason == "timeout") << reason;
}

TEST_F(Autoplay, OptionsAreTakenAndRefused) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        // Compared for accepted options alone; in the refused rows these numbers are filler.
        int runs, stage, hero;
    } cases[] = {
        {{"--autoplay", "--autoplay-runs", "3", "--start-stage", "2", "--hero", "4"}, true, 3, 2, 4},
        {{"--autoplay", "--dump-run=run.json"}, true, 1, 0, 0},
        {{"--autoplay-runs", "0"}, false, 1, 0, 0},
        {{"--hero", "x"}, false, 1, 0, 0},
        {{"--autoplay=yes"}, false, 1, 0, 0},
        {{"--start-stage"}, false, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Parsing writes into the one global Settings object. Without this reset the 3 runs, stage
        // 2 and hero 4 of the first case would still be there when the second expects 1, 0 and 0.
        autoplay::Current() = autoplay::Settings{};
        // The first element stands for the program name, as in a real argv, so the options under
        // test begin at index 1.
        std::vector<const char*> argv{"qorv"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        eng::RuntimeOptions o;
        const std::string err = eng::ParseOptions(static_cast<int>(argv.size()), argv.data(), o);
        EXPECT_EQ(err.empty(), c.ok) << c.args[0] << ": " << err;
        // What a refused command line leaves in the settings is not checked; the next case resets
        // them anyway.
        if (!c.ok) continue;
        EXPECT_TRUE(autoplay::Current().on);
        EXPECT_EQ(autoplay::Current().runs, c.runs);
        EXPECT_EQ(autoplay::Current().startStage, c.stage);
        EXPECT_EQ(autoplay::Current().hero, c.hero);
    }
    EXPECT_NE(eng::UsageText().find("--autoplay-runs N"), std::string::npos);
}

TEST_F(Autoplay, WaitUntilAndTheRunsStateAtExit) {
    ExpectLog traces = ExpectLog::GameTraces();
    // The messages the failing commands below are expected to log: one for the wait that runs out,
    // the others for missing or malformed arguments.
    ExpectLog refused({"did not become active within", "missing argument (wait-until",
                       "SECONDS must be a number", "N needs a whole number",
                       "missing argument (autoplay-turns"});
    // One harness serves all the cases and the run after them. The first case waits for the title
    // screen, so the later ones start with it already up.
    eng::Harness h(Options(3));
    struct Case {
        const char* script;
        // As the cases show, 0 is success, 3 a wait whose time ran out, and 2 a command with a
        // missing or unusable argument.
        int code;
    } cases[] = {
        {"wait-until UIRoot_uipkg/Camera/UIParent/LoginUI 30\n", 0},
        {"wait-until UIRoot_uipkg/Camera/UIParent/NoSuchPanel 0.5\n", 3},
        {"wait-until UIRoot_uipkg/Camera/UIParent/LoginUI\n", 2},
        {"wait-until UIRoot_uipkg/Camera/UIParent/LoginUI soon\n", 2},
        {"autoplay-turns 0\n", 2},
        {"autoplay-turns many\n", 2},
        {"autoplay-turns\n", 2},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(h.RunScript(c.script, &why), c.code) << c.script << why;
    }
    // The run's state after a run, as --dump-run writes it.
    autoplay::Current().dumpRun = h.Path("run.json");
    // The dump path has to be set before the exit work further down, and it lies in the harness's
    // own folder, so h must outlive the reading of the file.
    std::string why;
    ASSERT_EQ(h.RunScript("autoplay-run\n", &why, 200000), 0) << why;
    // The frame at the run's end shows the title, not a cover of one colour.
    Picture end = Picture::Read(WriteScreenshot(h, "autoplay_end.png"));
    ASSERT_GT(end.width, 0);
    std::set<uint32_t> colours;
    // Four bytes make a pixel, and the i + 3 bound keeps the reads inside the buffer. Red, green
    // and blue are packed into one number, so 0x10, 0x20, 0x30 becomes 0x102030; alpha is left
    // out, so pixels differing in it alone count as one colour.
    for (size_t i = 0; i + 3 < end.rgba.size(); i += 4)
        colours.insert(static_cast<uint32_t>(end.rgba[i]) << 16 |
                       static_cast<uint32_t>(end.rgba[i + 1]) << 8 | end.rgba[i + 2]);
    EXPECT_GT(colours.size(), 50u) << "the title's texts and panels are drawn";
    // The exit work is called by hand here, since the test process does not go through the game's
    // own exit. An empty string means it reported no error, and the file is read after that.
    ASSERT_TRUE(eng::RunExitWork().empty());
    std::ifstream in(h.Path("run.json"));
    // With exceptions turned off, a missing or broken file parses to a discarded value, which the
    // is_object check turns into an ordinary test failure.
    const auto state =
        nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    ASSERT_TRUE(state.is_object());
    for (const char* field : {"floor", "gold", "score", "row", "hero"})
        EXPECT_TRUE(state.contains(field)) << field;
    // The row has three places, and a place may be null when it holds no card, so the loop below
    // checks the fields of the others.
    ASSERT_EQ(state["row"].size(), 3u);
    for (const char* field : {"hp", "max_hp", "mp", "max_mp", "attack", "defence", "slots", "buffs"})
        EXPECT_TRUE(state["hero"].contains(field)) << field;
    for (const auto& card : state["row"])
        if (!card.is_null()) {
            EXPECT_TRUE(card.contains("kind") && card.contains("id") && card.contains("hp")) << card;
        }
}

// A run snapshot with one counter at an end of its 32-bit range, left by an
// earlier session: the title screen offers it and the scripted player plays
// the resumed run to its summary, or it is refused at once with the toast and
// set aside. Either way nothing wraps (the sanitizers watch) and the run ends
// on its own, not by the scripted player's time limit.
TEST_F(Autoplay, SnapshotCountersAtTheEndsOfTheirRangeResumeToTheEndOrAreRefused) {
    namespace fs = std::filesystem;
    ExpectLog traces = ExpectLog::GameTraces(), refused("load error");
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    const std::string kConfirm = kUI + "MessageBoxUI/ButtonConfim/Button";
    struct Case {
        const char* field;
        // A pointer to member lets one loop body write a different counter in each case.
        int32_t BattleSnapshot::*value;
        bool resumes;
    } cases[] = {
        {"BossBarNum", &BattleSnapshot::BossBarNum, true},
        {"BossNum", &BattleSnapshot::BossNum, true},
        {"KillBossNum", &BattleSnapshot::KillBossNum, true},
        {"KillMonsterNum", &BattleSnapshot::KillMonsterNum, true},
        {"score", &BattleSnapshot::score, true},
        {"m_goldNum", &BattleSnapshot::m_goldNum, true},
        {"mapid", &BattleSnapshot::mapid, false},
        {"Level", &BattleSnapshot::Level, false},
    };
    // The process id keeps test processes running side by side apart, while the path stays the
    // same for the two harnesses of a case, which have to share it.
    const std::string dir =
        (fs::temp_directory_path() / ("qorv-resume-edges-" + std::to_string(::getpid()))).string();
    for (const auto& c : cases) {
        // Eight fields with two edges each give sixteen rounds, each with a session that writes
        // the snapshot and one that meets it.
        for (int32_t edge : {kMin, kMax}) {
            SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(edge));
            // The folder outlives its harnesses, so files of the previous round, including a
            // snapshot set aside as bad, must go before this one starts.
            fs::remove_all(dir);
            auto o = Options(5);
            o.dataDir = dir;
            // The second harness reads what the first one saved, so the folder must not vanish
            // with the first.
            o.keepDataDir = true;
            {
                // The inner scope ends this harness before the second one opens the same folder.
                eng::Harness h(o);
                ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "LoginUI"); }, 300));
                auto& s = BattleSaveData::Instance();
                // Starts from defaults and fills in a plausible early run, so that the counter
                // under test is the one unusual value.
                s.Values() = BattleSnapshot{};
                s.mapid = 1;
                s.heroid = 1;
                s.HP = 60;
                s.Level = 1;
                s.score = 20;
                // Comes after the plain values, because three of the cases (score, mapid and
                // Level) replace one of them.
                s.*c.value = edge;
                ASSERT_TRUE(s.Save());
                // The flag belongs to the player's save, not to the snapshot, so both files have
                // to be written for the next session to find the run.
                GameData::Instance().bHaveBattleSave = true;
                ASSERT_TRUE(GameData::Instance().Save());
            }
            eng::Harness h(o);
            ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "LoginUI"); }, 300));
            h.Seconds(0.5);
            // The prompt must show for a snapshot that can be resumed and must be missing for a
            // refused one, so both outcomes are checked here.
            EXPECT_EQ(ScreenShows(h, "有未完成关卡，是否继续!"), c.resumes);
            if (!c.resumes) {
                EXPECT_TRUE(ScreenShows(h, "未完成的关卡读取失败"));
                // A refused snapshot is renamed rather than deleted: the file is found under the
                // .bad name and no longer under its own. There is no run to play after that, hence
                // the continue.
                EXPECT_TRUE(fs::exists(dir + "/android/battledata_.bad"));
                EXPECT_FALSE(fs::exists(dir + "/android/battledata_"));
                continue;
            }
            ASSERT_TRUE(h.Tap(kConfirm)) << h.LastError();
            h.Seconds(1.0);
            ASSERT_TRUE(h.IsActive(kUI + "BattleUI"));
            std::string why;
            // The battle is already open at this point, so the scripted player takes over the
            // resumed run instead of starting from the title.
            ASSERT_EQ(h.RunScript("autoplay-run\n", &why, 200000), 0) << why;
            EXPECT_TRUE(h.IsActive(kUI + "LoginUI"));
            const auto events = RunEvents();
            const auto end =
                std::find_if(events.begin(), events.end(), [](auto& e) { return e["kind"] == "run-end"; });
            // Guards the dereference of the found entry on the next line.
            ASSERT_NE(end, events.end());
            EXPECT_NE((*end)["reason"], "timeout");
            // A count of 1 also depends on the event log holding nothing from earlier rounds.
            EXPECT_EQ(
                std::count_if(events.begin(), events.end(), [](auto& e) { return e["kind"] == "run-start"; }),
                1)
                << "the resumed run, no other";
        }
    }
    fs::remove_all(dir);
}

// A battle opened by hand over the title (as the battle benchmark does) and
// left with its harness: the next harness's scripted player still plays its
// run from the title to the summary.
TEST_F(Autoplay, ABattleOpenedByHandLeavesNothingForTheNextRun) {
    ExpectLog traces = ExpectLog::GameTraces();
    {
        eng::Harness h(Options(11));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "LoginUI"); }, 300));
        // The title is closed and the map chosen before the battle opens, steps that stage select
        // would otherwise lead through.
        LoginUI::Instance().CloseUI();
        Battlelogic::Instance().mapID = 1;
        Battlelogic::Instance().BLoadBattle = false;
        BattleUI::Instance().Open(true);
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "BattleUI"); }, 60));
        // Waits until the battle has reached its normal state, so that the harness ends in the
        // middle of a live battle and not during its opening.
        ASSERT_TRUE(
            h.RunUntil([] { return Battlelogic::Instance().battleState == EBattleState_Normal; }, 150));
        h.Frames(30);
    }
    // The first harness is gone by now; PlayOnce builds its own and also checks that the run ends
    // back on the title screen.
    const auto events = PlayOnce(7);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e["kind"] == "run-end"; }), 1)
        << "the run reached its end";
}

}  // namespace
