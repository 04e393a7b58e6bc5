// The channel start, login and exit dialog against the union SDK's stand-in.
#include <gtest/gtest.h>

#include "engine/java_bridge.h"
#include "engine/log.h"
#include "engine/runtime/app.h"
#include "engine/scene_dump.h"
#include "platform/channel_accounts.h"
#include "platform/channel_sdk.h"
#include "platform/platform_config.h"
#include "tests/publishing/pub_env.h"

using namespace pubtest;

namespace {

class Channel : public ::testing::Test {
  protected:
    // Set up before the test body builds its Harness, and released with the fixture after that
    // Harness is gone, so the game's expected traces are covered from start to shutdown.
    void SetUp() override { traces_ = std::make_unique<ExpectLog>(ExpectLog::GameTraces()); }
    std::unique_ptr<ExpectLog> traces_;
};

TEST_F(Channel, StartsInOrderAndTheTrackersFollowTheAdvertisingId) {
    eng::Harness h(GameWith(""));
    h.Frames(3);
    const std::vector<std::string> order = {
        "[Pub] invoke OnCheckUpdate",  "[Pub] start UMGameAgent, channel: vivo", "[Pub] start init ads",
        "[Pub_Vivo] ads init success", "[Pub] invoke onPrivacyAgreed",           "[Pub] invoke OnStartLogin",
        "[Pub_Volc] Ready Init Volc"};
    // LogIndex is negative for a text that was not logged. Starting from -1 makes the first line
    // fail when it is missing, just as a later line fails when it is missing or comes too early.
    int last = -1;
    for (const auto& line : order) {
        SCOPED_TRACE(line);
        int at = LogIndex(h, line);
        EXPECT_GT(at, last);
        last = at;
    }
    // The advertising id's user properties leave before the user-acquisition
    // tracker starts; the app-log tracker starts after the login request.
    auto j = Journal();
    // Entries are compared whole, so the blank at the end of each text counts. An entry that is
    // not there gets j.size(), which makes a missing userSetOnce fail its comparison below.
    auto pos = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
    EXPECT_EQ(pos("UMGameAgent init "), 0);
    EXPECT_LT(pos("GravitySDK userSetOnce "), pos("GravitySDK start "));
    EXPECT_LT(pos("VolcSDK userSetOnce "), pos("VolcSDK init "));
    EXPECT_EQ(PropsOf("GravitySDK", "").value("channel", ""), "vivo");
    EXPECT_TRUE(platform::ChannelSdk::PrivacyAgreed());
}

TEST_F(Channel, LoginLogsTheAccountButNeverTheToken) {
    eng::Harness h(GameWith(R"({"channel": {"login": "logout-later", "loginDelay": 1.5}})"));
    h.Frames(2);
    // Two frames are far shorter than the login delay of 1.5 seconds, so no login may show yet.
    // The 1.6 seconds that follow carry the clock just past it.
    EXPECT_LT(LogIndex(h, "onVivoAccountLogin, openid: "), 0);
    h.Seconds(1.6);
    EXPECT_GE(LogIndex(h, "[Pub] invoke onVivoAccountLogin, openid: vivo-"), 0);
    EXPECT_GE(LogIndex(h, " username: vivo-player"), 0);
    const std::string token = platform::ChannelSdk::LastAuthToken();
    // Guards the next check: searching the log for an empty token would prove nothing about the
    // real one.
    ASSERT_FALSE(token.empty());
    EXPECT_LT(LogIndex(h, token), 0);
    // With "logout-later" the account signs out by itself some seconds after the login. Unlike a
    // cancelled login, this must leave the game running.
    h.Seconds(5.1);
    EXPECT_GE(LogIndex(h, "[Pub] invoke onVivoAccountLogout"), 0);
    EXPECT_FALSE(h.quitting());
}

TEST_F(Channel, ACancelledLoginQuitsOnceTheQueueIsDrained) {
    // Refusing the privacy terms has to end in the same cancel callback as cancelling the login,
    // so both settings share one set of checks.
    for (const char* settings :
         {R"({"channel": {"login": "cancel"}})", R"({"channel": {"privacy": "refuse"}})"}) {
        SCOPED_TRACE(settings);
        eng::Harness h(GameWith(settings));
        h.Frames(1);  // the manager starts running: the login is asked for and cancelled
        EXPECT_GE(LogIndex(h, "[Pub] invoke onVivoAccountLoginCancel"), 0);
        // The callback only queues the quit. It is still unset in the frame that logged the cancel
        // and set after the next one.
        EXPECT_FALSE(h.quitting());
        h.Frames(1);
        EXPECT_TRUE(h.quitting());
    }
}

TEST_F(Channel, OneBackPressAsksForTheExitDialogTwice) {
    struct Case {
        const char* settings;
        bool quits;
    };
    for (const Case& c : {Case{R"({"channel": {"exitDialog": "cancel"}})", false},
                          Case{R"({"channel": {"exitDialog": "confirm"}})", true}}) {
        SCOPED_TRACE(c.settings);
        eng::Harness h(GameWith(c.settings));
        ASSERT_TRUE(ReachTitle(h));
        h.Back();
        // Both requests are made within the Back call, before another frame runs. The count is 2
        // for the cancelled dialog as well, so the answer to the first does not hold back the
        // second.
        EXPECT_EQ(platform::ChannelSdk::ExitDialogCount(), 2);
        h.Frames(2);
        EXPECT_EQ(h.quitting(), c.quits);
        EXPECT_EQ(LogIndex(h, "This is executed from the main thread") >= 0, c.quits);
    }
}

// Each row writes one faulty platform.json and starts the real App on it. The start must fail with
// exit code 1 and exactly one log line giving file, key and reason.
TEST(PlatformSettings, ABadPlatformFileEndsTheStartNamingFileAndKey) {
    struct Case {
        const char* text;
        const char* why;
    };
    // Positions count from 1: in the row with the bare ok, the second line has two blanks, then
    // "ads": up to column 8, the brace at 10, "init": up to 17, and the o at 19. Keys of 16 and 24
    // bytes are refused although AES has such sizes, since the store takes 32 only.
    const std::vector<Case> cases = {
        {R"({"channel": {"login": "maybe"}})", "channel.login: needs one of ok, cancel, fail, logout-later"},
        {R"({"ads": {"colour": 1}})", "ads.colour: unknown key"},
        {R"({"advert": {}})", "advert: unknown key"},
        {R"({"ads": {"videoSeconds": -1}})", "ads.videoSeconds: needs seconds from 0 to 600"},
        {R"({"deviceId": 7})", "deviceId: needs a text"},
        {R"([1, 2])", "needs a JSON object"},
        {R"({"store": )", "not valid JSON at the end"},
        {"{\n  \"ads\": {\"init\": ok}\n}", "not valid JSON at line 2, column 19"},
        {R"({"cloud": {"delay": 1e999}})", "not valid JSON: a number is too large"},
        {R"({"store": {"key": "0123456789abcdef"}})", "store.key: needs a key of 32 bytes (AES-256), not 16"},
        {R"({"store": {"key": "0123456789abcdef01234567"}})",
         "store.key: needs a key of 32 bytes (AES-256), not 24"},
        {R"({"store": {"key": "0123456789abcdef0123456789abcdef0"}})",
         "store.key: needs a key of 32 bytes (AES-256), not 33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectLog refused({c.why});
        namespace fs = std::filesystem;
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        const fs::path dir = fs::temp_directory_path() / ("qorv-platform-test-" + std::to_string(::getpid()));
        fs::create_directories(dir / "plat");
        // The temporary stream closes at the end of this statement, so the text is fully on disk
        // before the App reads it.
        std::ofstream(dir / "plat" / "platform.json") << c.text;
        eng::RuntimeOptions o;
        o.headless = true;
        o.dataDir = (dir / "data").string();
        o.platformDir = (dir / "plat").string();
        {
            // The inner block ends the App's life before the captured log is examined and the
            // engine state is reset.
            eng::App app(o, GameBoot);
            EXPECT_FALSE(app.Start());
            EXPECT_EQ(app.exitCode(), 1);
            app.Finish();
        }
        EXPECT_TRUE(refused.Seen());
        // One line a person reads: "FILE: KEY: what is wrong", no trace, no
        // words of the JSON library.
        const std::string file = (dir / "plat" / "platform.json").string();
        int lines = 0;
        // The level is checked for every captured entry, so an exception logged anywhere fails the
        // row. The checks on the wording apply only to entries that contain the reason.
        for (const auto& e : eng::Log::Captured()) {
            EXPECT_NE(e.level, eng::LogLevel::Exception) << e.message;
            if (e.message.find(c.why) == std::string::npos) continue;
            ++lines;
            // rfind with position 0 can match only at the very start, so this asks whether the
            // message begins with the file's path.
            EXPECT_EQ(e.message.rfind(file + ": ", 0), 0u) << e.message;
            EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
            EXPECT_EQ(e.message.find("json.exception"), std::string::npos) << e.message;
            EXPECT_TRUE(e.stackTrace.empty());
        }
        EXPECT_EQ(lines, 1);
        // These rows run App directly, without a Harness, so each one has to clear the engine's
        // state itself before the next starts.
        eng::ResetEngineState();
        fs::remove_all(dir);
    }
}

TEST(PlatformSettings, TheDeviceIdIsMadeOnceAndSurvivesAReinstall) {
    std::string first;
    std::string platformDir;
    {
        ExpectLog traces = ExpectLog::GameTraces();
        eng::HarnessOptions o = GameWith("");
        // Keeps the folders when the first Harness ends. The test then deletes only the data
        // folder, so the platform folder alone can carry the id into the second run.
        o.keepDataDir = true;
        eng::Harness h(o);
        first = eng::Application::deviceUniqueIdentifier();
        platformDir = h.PlatformDir();
        std::filesystem::remove_all(h.DataDir());  // a reinstall: the data folder goes
    }
    ASSERT_EQ(first.size(), 32u);
    {
        ExpectLog traces = ExpectLog::GameTraces();
        eng::HarnessOptions o = GameWith("");
        // The platform folder is named after the data folder plus ".platform". Cutting those 9
        // characters turns "x.platform" back into "x", and a Harness on that data folder finds the
        // same platform folder again.
        o.dataDir = platformDir.substr(0, platformDir.size() - std::string(".platform").size());
        eng::Harness h(o);
        EXPECT_EQ(eng::Application::deviceUniqueIdentifier(), first);
        std::filesystem::remove_all(h.DataDir());
    }
    std::filesystem::remove_all(platformDir);
}

}  // namespace

// The store key counts in UTF-8 bytes, not characters.
TEST(PlatformSettings, TheStoreKeyIsTakenOnlyAtThirtyTwoBytes) {
    struct Case {
        std::string key;
        bool ok;
    } cases[] = {
        {std::string(32, 'k'), true},
        {"", false},
        {std::string(31, 'k'), false},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         true},                                                                         // 16 x 2 bytes
        {"\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d", false},  // 11 x 3 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string text = R"({"store": {"key": ")" + c.key + R"("}})";
        if (c.ok) {
            // Reading the size back also shows that the two-byte characters come through the JSON
            // parser unchanged: 16 of them still make 32 bytes.
            EXPECT_EQ(platform::PlatformConfig::Parse(text, "platform.json").storeKey.size(), 32u);
        } else {
            EXPECT_THROW(platform::PlatformConfig::Parse(text, "platform.json"),
                         platform::PlatformConfigError);
        }
    }
}

// The sign-in result's JSON as the account SDK hands it over: a status code
// that is no Java int is the SDK's JSON error, not a library exception or a
// wrapped number.
TEST(ChannelAccounts, ASignInResultWhoseStatusCodeIsNoIntIsAJsonError) {
    platform::ChannelAccounts::Install();
    struct Case {
        const char* json;
        bool ok;
        // Read only in rows that succeed; in the others the 0 is a filler.
        int32_t code;
    } cases[] = {
        {R"({"status": {"statusCode": 2001}})", true, 2001},
        {R"({"status": {}})", true, 0},
        {R"({"status": {"statusCode": "0"}})", false, 0},
        {R"({"status": {"statusCode": 1e20}})", false, 0},
        {R"({"status": {"statusCode": 2147483648}})", false, 0},
        {R"({"status": {"statusCode": -2147483649}})", false, 0},
        {R"({"status": 1})", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        using namespace eng::java;
        // The error may arise at any link, so the later calls have to pass it on for the check at
        // the end to see it. The limits are tight: 2147483648 is one above the largest int and
        // would wrap to -2147483648. A missing statusCode reads as 0, but the text "0" is an
        // error.
        Value code = New("com.huawei.hms.support.account.result.AccountAuthResult")
                         .Call("fromJson", c.json)
                         .Call("getStatus")
                         .Call("getStatusCode");
        // Stops the test on a mismatch, so AsInt is never asked of an error value.
        ASSERT_EQ(!code.IsError(), c.ok);
        if (c.ok) {
            EXPECT_EQ(code.AsInt(), c.code);
        }
    }
}
