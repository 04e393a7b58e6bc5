// The built game's exit codes for scripts and options that cannot do what
// they ask, each with the message that says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What one run of the game left behind. The code stays -1 when the process could not be started, a
// value no real exit gives.
struct Outcome {
    int code = -1;
    std::string output;
};

// The game in `dir`, without a display, its output (both streams) kept.
Outcome RunGame(const fs::path& dir, std::vector<std::string> args) {
    std::vector<std::string> env;
    // The child gets the parent's environment without the display variables, so the no-display
    // cases behave alike on a desktop and on a build machine. rfind with position 0 tests for a
    // prefix.
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            v.rfind("SDL_VIDEODRIVER=", 0) == 0)
            continue;
        env.push_back(v);
    }
    // Added after the filter has dropped an inherited value, so the variable occurs once.
    env.push_back("SDL_VIDEODRIVER=dummy");
    args.insert(args.begin(), QORV_GAME_BINARY);
    args.insert(args.end(),
                {"--data-dir", (dir / "data").string(), "--platform-dir", (dir / "platform").string()});
    // These arrays point into the strings of args and env, so neither vector may change from here
    // until the spawn. Both end with the null pointer that posix_spawn requires.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = (dir / "output.txt").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The actions run in the order they are added: stdout must already be the file when stderr is
    // duplicated from it, or stderr would go to the test's own output.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // An empty stdin keeps the child from waiting on the terminal.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    Outcome o;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn returns an error number instead of setting errno, and there is no child to wait
    // for in that case.
    if (spawned != 0) return o;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal is reported as shells do it: signal 11 gives 139, which cannot be mistaken
    // for the codes 0, 1 and 2 expected below.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(out);
    o.output.assign(std::istreambuf_iterator<char>(in), {});
    return o;
}

// Counts lines, not occurrences, by matching the text without a space after the colon. A log that
// does not exist counts as 0.
int Count(const fs::path& eventLog, const std::string& kind) {
    std::ifstream in(eventLog);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find("\"kind\":\"" + kind + "\"") != std::string::npos;
    return n;
}

const std::string kUI = "UIRoot_uipkg/Camera/UIParent/";

TEST(GameExitCodes, ScriptsAndOptionsEndAsTheySay) {
    // A run under way when the script hands over to the scripted player.
    const std::string midRun = "wait-until " + kUI + "LoginUI 60\n" + "wait 1\n" + "tap " + kUI +
                               "LoginUI/Grid/1\n" + "wait-until " + kUI + "StageUI 30\n" + "wait 1\n" +
                               "tap " + kUI + "StageUI/info/scview/Grid/1\n" + "wait-until " + kUI +
                               "BattleUI 60\n" + "wait 2\n" + "autoplay-run\n" + "quit\n";
    // Writes to /dev/full fail with a no-space error, so in that case the run itself is played,
    // with one start and one end, and the exit code is still 1.
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "SCRIPT" stands for the case's script file
        std::string script;
        int code;
        std::string says;
        int runs;  // run-start events, -1 unchecked
    } cases[] = {
        {"a folder as the script", {"--headless", "--script", "."}, "", 2, "is a folder", -1},
        {"the run's state to a full disk",
         {"--headless", "--autoplay", "--dump-run", "/dev/full"},
         "",
         1,
         "/dev/full",
         1},
        {"a stage that does not exist",
         {"--headless", "--autoplay", "--start-stage", "9999"},
         "",
         2,
         "--start-stage 9999 is not a stage",
         0},
        {"a locked stage",
         {"--headless", "--autoplay", "--start-stage", "2"},
         "",
         2,
         "--start-stage 2 is locked",
         0},
        {"no display and nothing that ends the run",
         {"--headless"},
         "",
         2,
         "no display: running headless; give --frames, --script or --autoplay-runs, or set DISPLAY",
         -1},
        {"no display, a window asked for", {}, "", 2, "no display: running headless", -1},
        {"the scripted player during a run", {"--headless", "--script", "SCRIPT"}, midRun, 0, "", 1},
    };
    const fs::path root = fs::temp_directory_path() / ("qorv-exit-codes-" + std::to_string(::getpid()));
    int index = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a numbered folder of its own, so no saves or logs carry over from one to
        // the next.
        const fs::path dir = root / std::to_string(index++);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<std::string> args = c.args;
        // The placeholder becomes the real path here because the folder is not known when the
        // table is built; the script is written at the same moment.
        for (auto& a : args)
            if (a == "SCRIPT") {
                a = (dir / "script.txt").string();
                std::ofstream(a) << c.script;
            }
        args.insert(args.end(), {"--event-log", (dir / "events.jsonl").string()});
        const Outcome o = RunGame(dir, args);
        // Prints at most the last 3000 characters: output of 5000 is cut at 2000, shorter output
        // is shown whole.
        EXPECT_EQ(o.code, c.code) << o.output.substr(o.output.size() > 3000 ? o.output.size() - 3000 : 0);
        EXPECT_NE(o.output.find(c.says), std::string::npos) << "says: " << c.says;
        if (c.runs >= 0) {
            EXPECT_EQ(Count(dir / "events.jsonl", "run-start"), c.runs);
            // The same number as for the starts, so a run that began must also have ended.
            EXPECT_EQ(Count(dir / "events.jsonl", "run-end"), c.runs);
        }
    }
    fs::remove_all(root);
}

}  // namespace
