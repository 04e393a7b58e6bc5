// The script driver and the executable's entry: commands, timing of input,
// exit codes and messages that name the line.
#include "engine/runtime/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/event_log.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/runtime/driver.h"
#include "engine/runtime/harness.h"
#include "engine/runtime/options.h"
#include "engine/runtime/runtime.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/engine/fake_ui.h"
#include "tests/support/expect_log.h"

using namespace eng;

namespace {

// Counts frames in which the back key went down.
class BackWatcher : public Component {
    QORV_COMPONENT(BackWatcher)
  public:
    BackWatcher() = default;
    BackWatcher(const BackWatcher&) = default;
    std::vector<int64_t> downFrames;
    void Update() override {
        if (Input::GetKeyDown(KeyCode::Escape)) downFrames.push_back(Time::frameCount());
    }
};

// The rectangles are x, y, width and height. Cover spans y 350 to 650 over a width of 1080, so it
// takes the hit at the middle of Covered (200, 450) but leaves Button (y 100 to 200), Input (800
// to 880) and Target (1500 to 1600) free. The points and error messages expected below depend on
// these numbers.
void BuildScene() {
    auto* ui = GameObject::Create("UI");
    auto* button = GameObject::Create("Button", ui);
    auto* w = fake::AddWidget(button, {100, 100, 200, 100});
    w->hasLabel = true;
    w->label = "开始游戏";
    auto* covered = GameObject::Create("Covered", ui);
    fake::AddWidget(covered, {100, 400, 200, 100});
    auto* cover = GameObject::Create("Cover", ui);
    fake::AddWidget(cover, {0, 350, 1080, 300}, 5);
    auto* input = GameObject::Create("Input", ui);
    fake::AddWidget(input, {100, 800, 400, 80})->acceptsText = true;
    auto* target = GameObject::Create("Target", ui);
    fake::AddWidget(target, {500, 1500, 100, 100});
    auto* hidden = GameObject::Create("Hidden", ui);
    fake::AddWidget(hidden, {0, 0, 50, 50});
    hidden->SetActive(false);
    GameObject::Create("Plain", ui);
    ui->AddComponent<BackWatcher>();
}

class Script : public ::testing::Test {
  protected:
    void SetUp() override {
        HarnessOptions o;
        o.installPlatform = false;
        // Run again by each Restart, which gives a fresh scene after a script has ended the run.
        o.start = BuildScene;
        h = std::make_unique<Harness>(o);
        fake::Install();
    }
    void TearDown() override {
        // The harness goes first, so that the scene's widgets are torn down while the fake toolkit
        // is still installed.
        h.reset();
        fake::Uninstall();
    }
    std::unique_ptr<Harness> h;
};

}  // namespace

TEST_F(Script, TapPressesAtFrameStartAndReleasesOneFrameLater) {
    h->Frames(1);
    // With n for this value: the press comes at the start of the first frame, while the clock
    // shows n, and that frame makes it n+1; the release comes at n+1 and its frame makes it n+2;
    // the extra frame ends at n+3.
    int64_t before = Time::frameCount();
    std::string msg;
    ASSERT_EQ(h->RunScript("tap UI/Button\n", &msg), 0) << msg;
    auto& ev = fake::Events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].phase, PointerPhase::Press);
    EXPECT_EQ(ev[1].phase, PointerPhase::Release);
    EXPECT_EQ(ev[0].target, "UI/Button");
    EXPECT_EQ(ev[1].target, "UI/Button");
    EXPECT_EQ(ev[0].point, (Vector2{200, 150})) << "the centre of the widget";
    // Delivered before the frame's passes: the clock still shows the previous frame.
    EXPECT_EQ(ev[0].frame, before);
    EXPECT_EQ(ev[1].frame, before + 1);
    EXPECT_EQ(Time::frameCount(), before + 3) << "one more frame runs after the release";
}

TEST_F(Script, InputCommandsAndChecksThatPass) {
    std::string dump = h->Path("mid.json");
    std::string text =
        "# a comment, then a blank line\n"
        "\n"
        "wait 0.5\n"
        "frames 2\n"
        "type UI/Input 你好 世界\n"
        "expect UI/Button 开始游戏\n"
        "expect-active UI/Button\n"
        "expect-gone UI/Hidden\n"
        "expect-gone UI/Nothing\n"
        "hold UI/Button 1\n"
        "drag UI/Button UI/Target\n"
        "key back\n"
        "dump " +
        dump +
        "\n"
        "quit\n"
        "frames 1000\n";
    // At 30 frames a second, 0.5 s is 15 frames. The type, expect and dump lines take no frame of
    // their own, and the "frames 1000" after quit must not run, or the count below would be far
    // above 61.
    int64_t start = Time::frameCount();
    std::string msg;
    ASSERT_EQ(h->RunScript(text, &msg), 0) << msg;
    EXPECT_TRUE(h->quitting()) << "quit ends the run";
    // wait 0.5 (15) + frames 2 + hold 1 s (30 + the release) + drag (press, 8 moves,
    // release) + key (down, up) + the frame of the quit = 61
    EXPECT_EQ(Time::frameCount() - start, 61);
    EXPECT_EQ(h->Find("UI/Input")->GetComponent<fake::FakeWidget>()->typed, "你好 世界");

    std::vector<PointerPhase> phases;
    for (auto& e : fake::Events()) phases.push_back(e.phase);
    std::vector<PointerPhase> want = {PointerPhase::Press, PointerPhase::Release, PointerPhase::Press};
    want.insert(want.end(), 8, PointerPhase::Move);
    want.push_back(PointerPhase::Release);
    EXPECT_EQ(phases, want);
    EXPECT_EQ(fake::Events()[1].frame - fake::Events()[0].frame, 30) << "held for 1 s";
    EXPECT_EQ(fake::Events().back().target, "UI/Target") << "the drag ends over its target";

    auto* watcher = h->Find("UI")->GetComponent<BackWatcher>();
    EXPECT_EQ(watcher->downFrames.size(), 1u);
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j[0]["name"], "UI");
    EXPECT_EQ(j[0]["children"][0]["label"]["text"], "开始游戏");
}

TEST_F(Script, LinesThatCannotRunOrExpectationsThatFailStopTheRun) {
    // Code 2 is for a line that cannot run, whether its syntax is wrong or its object is missing,
    // inactive, covered or without what the command needs; code 3 is for an expectation that does
    // not hold. A missing object therefore gives 2 for tap but 3 for expect. Lines count from 1,
    // comments included.
    struct Case {
        std::string script;
        int code;
        int line;
        // A part of the message, not all of it. The byte order mark case starts its part at the
        // colon and ends it with the quoted line, so that a mark left in either place would fail
        // it.
        std::string why;
    } cases[] = {
        {"frames 2\nwiat 3\n", 2, 2, "unknown command \"wiat\""},
        {"tap\n", 2, 1, "missing argument (tap PATH)"},
        {"wait -1\n", 2, 1, "SECONDS must be a number"},
        {"wait soon\n", 2, 1, "SECONDS must be a number"},
        {"frames 1.5\n", 2, 1, "N must be a whole number"},
        {"hold UI/Button\n", 2, 1, "missing argument"},
        {"key home\n", 2, 1, "unknown key \"home\""},
        {"quit now\n", 2, 1, "too many arguments"},
        {"dump\n", 2, 1, "missing argument (dump FILE)"},
        {"# fine\nframes 1\ntap UI/Nothing\n", 2, 3, "no object at UI/Nothing"},
        {"tap UI/Hidden\n", 2, 1, "UI/Hidden is not active"},
        {"press UI/Covered\n", 2, 1, "not hittable (covered by UI/Cover)"},
        {"tap UI/Plain\n", 2, 1, "UI/Plain has no widget"},
        {"drag UI/Button UI/Nothing\n", 2, 1, "no object at UI/Nothing"},
        {"type UI/Button hello\n", 2, 1, "UI/Button has no text input"},
        {"screenshot shot.png\n", 2, 1, "no render backend"},
        {"expect UI/Button 开始\n", 3, 1, "expected \"开始\", the label reads \"开始游戏\""},
        {"expect UI/Nothing x\n", 3, 1, "found no object"},
        {"expect UI/Plain x\n", 3, 1, "UI/Plain has no label"},
        {"expect-active UI/Hidden\n", 3, 1, "it is inactive"},
        {"expect-gone UI/Button\n", 3, 1, "it is active"},
        {"expect UI/Button 开始游戏   \n", 3, 1, "expected \"开始游戏   \", the label reads \"开始游戏\""},
        {"wait 1e9\n", 2, 1, "SECONDS must be a number from 0 to 86400"},
        {"wait 1e300\n", 2, 1, "SECONDS must be a number from 0 to 86400"},
        {"hold UI/Button 86401\n", 2, 1, "SECONDS must be a number from 0 to 86400"},
        {"frames 10000001\n", 2, 1, "N must be a whole number from 0 to 10000000"},
        {"\xEF\xBB\xBFwiat 1\n", 2, 1, ": unknown command \"wiat\": wiat 1"},
        {"screenshot no/such/dir/shot.png\n", 2, 1, "no render backend"},
    };
    ExpectLog stopped("script:");
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string msg;
        EXPECT_EQ(h->RunScript(c.script, &msg), c.code);
        EXPECT_NE(msg.find("script:" + std::to_string(c.line) + ": "), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.why), std::string::npos) << msg;
        EXPECT_TRUE(Log::Contains(LogLevel::Error, msg));
        // A failed script leaves the application quitting, so the next case needs a new run, with
        // the fake toolkit installed after it as in SetUp.
        h->Restart();
        fake::Install();
    }
}

TEST_F(Script, LongWaitsAreCountedNotExpanded) {
    struct Case {
        std::string line;
        int64_t frames;
    } cases[] = {
        {"frames 10000000", 10000000},
        {"wait 86400", 86400 * 30},
        {"hold UI/Button 86400", 86400 * 30 + 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string err;
        auto s = ScriptRunner::FromText(c.line + "\n", "script", &err);
        ASSERT_TRUE(s) << err;
        // Called by hand, once, so that the line is turned into steps without running its frames.
        // A hold may queue a second step, the release that follows its wait.
        s->OnFrameStart(h->app());
        EXPECT_LE(s->queuedSteps(), 2u) << "one step a wait, whatever its length";
        EXPECT_FALSE(s->finished());
    }
    // 1e300 seconds at 30 frames each is far beyond the largest int64_t, about 9.2e18, and a plain
    // cast of such a double is undefined in C++.
    EXPECT_EQ(FramesFor(1e300), FramesFor(std::numeric_limits<double>::infinity()));
    EXPECT_GT(FramesFor(1e300), int64_t{1} << 60) << "saturates instead of wrapping to a negative count";

    // A stop asked for mid-wait ends the run within a frame.
    std::string err;
    h->app().SetScript(ScriptRunner::FromText("frames 10000000\n", "script", &err));
    int64_t before = h->app().framesRun(), asked = 0;
    // The function is asked once a frame: it gives false at 1, 2 and 3 and true at 4. A stop asked
    // for this way is no failure, hence the code 0.
    EXPECT_EQ(h->app().Run([&] { return ++asked > 3; }), 0);
    EXPECT_EQ(h->app().framesRun() - before, 4) << "three frames, then the one in which the stop was seen";
}

TEST_F(Script, TextKeepsItsBlanksAndAByteOrderMarkIsSkipped) {
    std::string msg;
    // In a C++ string, \xBF takes in every hex digit after it, so "type" may follow it directly,
    // but not a word that begins with a to f, such as "expect".
    EXPECT_EQ(h->RunScript(
                  "\xEF\xBB\xBFtype UI/Input  两个空格在前, 三个在后   \nexpect UI/Button 开始游戏\n", &msg),
              0)
        << msg;
    // The first blank after the path ends the path and the second belongs to the text, so two
    // blanks in the script give one here. The three at the end are all kept.
    EXPECT_EQ(h->Find("UI/Input")->GetComponent<fake::FakeWidget>()->typed, " 两个空格在前, 三个在后   ");
}

TEST_F(Script, RuntimeFailureStopsAfterTheLinesBeforeIt) {
    ExpectLog stopped("script:3: UI/Hidden is not active");
    std::string msg;
    // All four lines are well formed, and the tap's object is looked at only when its turn comes.
    // By then "a" has been typed and the three frames have run; the last line must not be reached.
    EXPECT_EQ(h->RunScript("type UI/Input a\nframes 3\ntap UI/Hidden\ntype UI/Input b\n", &msg), 2);
    EXPECT_EQ(h->Find("UI/Input")->GetComponent<fake::FakeWidget>()->typed, "a");
    EXPECT_TRUE(h->quitting());
}

namespace {
// Runs the executable's entry in-process with these arguments.
int RunQorv(std::vector<std::string> args) {
    // Takes the place of the program name in argv[0]. It goes in before the pointers are taken, as
    // they point into the strings of args, and a later change to the vector could leave them
    // dangling.
    args.insert(args.begin(), "qorv");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int code = RunMain(static_cast<int>(argv.size()), argv.data());
    ResetEngineState();
    // The entry installs the real toolkit and backend; other tests here run without them.
    GetUiHooks() = UiHooks{};
    Resources::SetLayoutLoader(nullptr);
    SetRenderBackendFactory(nullptr);
    return code;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp fills in the six X's in place, so it needs a writable string; its result points
        // into t and is copied into path before t goes.
        std::string t = (std::filesystem::temp_directory_path() / "qorv-run-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& f) const { return (path / f).string(); }
};

// A file that cannot be opened gives an empty text and no error here, so it shows up only in the
// caller's search or parse.
std::string Slurp(const std::string& f) {
    std::ifstream in(f);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}
}  // namespace

TEST(Executable, HeadlessRunWritesTheTreeAndTheEventLog) {
    TempDir d;
    // The start function is kept globally, so a test that sets one clears it again after its runs,
    // or later runs would call it too.
    SetGameStart([] {
        auto* root = GameObject::Create("AppMain");
        GameObject::Create("Child", root)->SetActive(false);
        Log::Warning("a warning the player would notice");
    });
    int code = RunQorv({"--headless", "--frames", "60", "--data-dir", d / "data", "--dump-scene",
                        d / "out.json", "--event-log", d / "events.jsonl", "--log-file", d / "log.txt"});
    SetGameStart(nullptr);
    EXPECT_EQ(code, 0);
    auto tree = nlohmann::json::parse(Slurp(d / "out.json"));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0]["name"], "AppMain");
    EXPECT_EQ(tree[0]["children"][0]["activeInHierarchy"], false);
    std::istringstream events(Slurp(d / "events.jsonl"));
    // The whole line is compared, so the order of the keys and the form 0.0 are part of the
    // format. The frame is 0 because the warning comes from the start function.
    bool found = false;
    for (std::string line; std::getline(events, line);)
        if (line ==
            "{\"frame\":0,\"time\":0.0,\"kind\":\"warning\",\"message\":\"a warning the player would "
            "notice\"}")
            found = true;
    EXPECT_TRUE(found) << Slurp(d / "events.jsonl");
    EXPECT_NE(Slurp(d / "log.txt").find("a warning the player would notice"), std::string::npos);
}

TEST(Executable, LogThatCannotBeWrittenEndsTheRunWithOne) {
    TempDir d;
    SetGameStart([] { Log::Warning("a line for the log and the event log"); });
    for (const char* option : {"--log-file", "--event-log"}) {
        SCOPED_TRACE(option);
        // /dev/full opens like a normal file but fails writes with a full-disk error, so the run
        // can notice only when it writes or flushes. The start function's warning gives both logs
        // something to write.
        EXPECT_EQ(RunQorv({"--headless", "--frames", "3", "--data-dir", d / "data", option, "/dev/full"}), 1);
    }
    SetGameStart(nullptr);
}

TEST(Executable, DisplayWithNoServerRunsHeadlessSayingSo) {
    TempDir d;
    std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", ":65000", 1);  // a display number nobody serves
    // Without --headless the entry tries for a window and has to find out by itself that it cannot
    // have one; falling back still ends with 0.
    int code = RunQorv(
        {"--frames", "2", "--fixed-dt", "0.02", "--data-dir", d / "data", "--log-file", d / "log.txt"});
    if (driver.empty())
        ::unsetenv("SDL_VIDEODRIVER");
    else
        ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    if (display.empty())
        ::unsetenv("DISPLAY");
    else
        ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(code, 0);
    std::string log = Slurp(d / "log.txt");
    EXPECT_NE(log.find("no display server answers at DISPLAY=:65000"), std::string::npos) << log;
    EXPECT_NE(log.find("no window can be opened: running headless"), std::string::npos) << log;
}

TEST(Executable, ExitCodesOfOptionsAndScripts) {
    TempDir d;
    std::ofstream(d / "bad.txt") << "frames 2\n\nwiat 3\n";
    std::ofstream(d / "fail.txt") << "frames 2\nexpect-active Nothing\n";
    std::ofstream(d / "ok.txt") << "frames 2\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string logged;
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"--bogus"}, 2, ""},
        {{"--frames"}, 2, ""},
        {{"--frames", "-3"}, 2, ""},
        {{"--screen", "1080by2400"}, 2, ""},
        {{"--fixed-dt", "0"}, 2, ""},
        {{"--headless", "--data-dir", d / "data", "--script", d / "bad.txt"},
         2,
         "bad.txt:3: unknown command"},
        {{"--headless", "--data-dir", d / "data", "--script", d / "fail.txt"},
         3,
         "fail.txt:2: expected Nothing active"},
        {{"--headless", "--data-dir", d / "data", "--script", d / "ok.txt"}, 0, ""},
        {{"--headless", "--data-dir", d / "data", "--script", d / "missing.txt"},
         2,
         "cannot read the script"},
        {{"--headless", "--frames", "1", "--data-dir", d / "data", "--dump-scene",
          d / "no/such/dir/out.json"},
         1,
         "scene dump could not be written"},
        {{"--headless", "--frames", "1", "--data-dir", d / "data", "--screenshot",
          d / "no/such/dir/shot.png"},
         1,
         "no/such/dir/shot.png could not be written: the folder"},
        {{"--headless", "--frames", "1", "--data-dir", d / "plain/data"},
         1,
         "the data folder " + d / "plain/data"},
    };
    // A folder cannot be made below a plain file, so the last case fails whatever rights the user
    // has.
    std::ofstream(d / "plain") << "a file where the data folder's parent should be";
    ExpectLog stopped("bad.txt:3: unknown command"), failed("fail.txt:2: expected Nothing active"),
        missing("cannot read the script"), noDump("scene dump could not be written"),
        noShot("no/such/dir/shot.png"), noData("the data folder ");
    for (auto& c : cases) {
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        Log::SetStderr(false);
        std::string logFile = d / "run.log";
        // Otherwise a message from the case before could satisfy the search below.
        std::filesystem::remove(logFile);
        auto args = c.args;
        // Code 2 has two sources: bad options, which have no logged text here, and bad scripts,
        // which do. The bad options must be passed on unchanged: with "--log-file" added after a
        // bare "--frames", the value would no longer be missing at the end.
        bool parsesFine = c.code != 2 || !c.logged.empty();
        bool ownLog = std::find(args.begin(), args.end(), "--log-file") != args.end();
        if (parsesFine && c.args[0] != "--help" && !ownLog) {
            args.push_back("--log-file");
            args.push_back(logFile);
        }
        EXPECT_EQ(RunQorv(args), c.code);
        if (!c.logged.empty()) {
            EXPECT_NE(Slurp(logFile).find(c.logged), std::string::npos) << Slurp(logFile);
        }
    }
}

TEST(Options, ParsesEveryEngineOption) {
    // Covers both forms, "--frames=300" and a name with its value in the next argument; the "-1"
    // after --seed must be taken as a value although it begins with a dash.
    const char* argv[] = {"qorv",  "--headless",  "--frames=300", "--fixed-dt",   "0.02",   "--seed",
                          "-1",    "--screen",    "720x1280",     "--data-dir",   "/tmp/x", "--log-file",
                          "l.txt", "--event-log", "e.jsonl",      "--dump-scene", "d.json", "--screenshot",
                          "s.png", "--script",    "p.txt"};
    RuntimeOptions o;
    ASSERT_EQ(ParseOptions(static_cast<int>(std::size(argv)), argv, o), "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 300);
    EXPECT_DOUBLE_EQ(o.fixedDt, 0.02);
    EXPECT_TRUE(o.seedSet);
    EXPECT_EQ(o.seed, 0xFFFFFFFFu) << "a negative seed keeps its low 32 bits";
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.eventLog, "e.jsonl");
    EXPECT_EQ(o.dumpScene, "d.json");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.script, "p.txt");
}
