// Feedback mail: validation toasts, the mail as composed, success and
// failure paths and the fallback link's escaping through the recording
// client; then the real client against a TLS mail server on 127.0.0.1
// (sent, wrong password, untrusted certificate, wrong host name, server
// down), whose errors never carry the password.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/controls.h"
#include "meta/email_ui.h"
#include "platform/mail_sender.h"
#include "tests/meta/codex_harness.h"
#include "tests/support/expect_log.h"
#include "ui/language.h"

using namespace metatest;

namespace {

const std::string kMail = kUI + "EmailUI";
const std::string kSubject = kMail + "/info/zhuti/Input";
const std::string kBody = kMail + "/info/neirong/Input";
const std::string kSend = kMail + "/info/Sprite1/Button";
// Long and unusual enough that finding it in a log line or an error text can only mean the
// password leaked there.
const char* kPassword = "abcdefghijklmnop";

// Sets up a complete mail account in the process environment for as long as the object lives. The
// destructor removes the variables rather than restoring earlier values, so later tests start
// without an account. The port is left unset, which means the client's default.
struct Env {
    Env() {
        setenv(platform::MailSettings::kAddressEnv, "feedback@example.com", 1);
        setenv(platform::MailSettings::kPasswordEnv, kPassword, 1);
        setenv(platform::MailSettings::kHostEnv, "smtp.example.com", 1);
    }
    ~Env() {
        unsetenv(platform::MailSettings::kAddressEnv);
        unsetenv(platform::MailSettings::kPasswordEnv);
        unsetenv(platform::MailSettings::kHostEnv);
    }
};

// Runs the form in the real game with a sender that records mails instead of sending them. Members
// are built in the order written, so the environment is in place before the game starts and is
// removed only after the harness is gone.
struct MailFixture : ::testing::Test {
    Env env;
    std::shared_ptr<platform::RecordingMailSender> sender = std::make_shared<platform::RecordingMailSender>();
    eng::Harness h{GameOptions()};
    // Installs the recording sender first, then walks from the title through the settings to the
    // mail form, waiting for each screen before the next tap.
    void SetUp() override {
        platform::SetMailSender(sender);
        ASSERT_TRUE(ReachTitle(h));
        ASSERT_TRUE(h.Tap(kLogin + "/TR/setting"));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "GameSetUI"); }, 60));
        ASSERT_TRUE(h.Tap(kUI + "GameSetUI/setting/Grid/5"));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kMail); }, 60));
    }
    void TearDown() override { platform::SetMailSender(nullptr); }
    // An ASSERT that fails here returns from this helper only; the calling test goes on.
    void Fill(const std::string& subject, const std::string& body) {
        ASSERT_TRUE(h.Type(kSubject, subject)) << h.LastError();
        ASSERT_TRUE(h.Type(kBody, body)) << h.LastError();
    }
};

// Blank means empty after trimming, so spaces and line breaks alone are refused too. Each case has
// just one bad field, so the toast shows which check refused it.
TEST_F(MailFixture, EmptyOrBlankFieldsAreRefusedWithARedToast) {
    struct Case {
        std::string subject, body;
        int text;
    } cases[] = {{"", "正文", Language::qingtianxiezhuti},
                 {"   ", "正文", Language::qingtianxiezhuti},
                 {"主题", "", Language::qingtianxieneirong},
                 {"主题", " \n ", Language::qingtianxieneirong}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject + "|" + c.body);
        auto* s = h.Find(kSubject)->GetComponent<eng::ui::UIInput>();
        auto* b = h.Find(kBody)->GetComponent<eng::ui::UIInput>();
        // Sets the values directly instead of typing, which replaces whatever the previous case
        // left in the form.
        s->SetValue(c.subject);
        b->SetValue(c.body);
        h.Seconds(0.4);
        ASSERT_TRUE(h.Tap(kSend));
        h.Frames(2);
        EXPECT_TRUE(ScreenShows(h, Language::GetLanguage(c.text)));
        EXPECT_TRUE(h.IsActive(kMail));
        h.Seconds(3.0);  // let the toast go
    }
    // A refused form must neither reach the sender nor fall back to the mail application.
    EXPECT_TRUE(sender->sent.empty());
    EXPECT_TRUE(eng::Application::openedUrls().empty());
}

TEST_F(MailFixture, ASentMailCarriesTheTagsDeviceAndVersionThenToastsASecondLater) {
    Fill("  商店不刷新 ", "第三层的商店 一直是空的");
    ASSERT_TRUE(h.Tap(kSend));
    ASSERT_EQ(sender->sent.size(), 1u);
    const auto& m = sender->sent[0];
    EXPECT_EQ(m.from, "feedback@example.com");
    EXPECT_EQ(m.to, "feedback@example.com");
    // The blanks around the typed subject are trimmed, then the project tag, platform, device name
    // and version are added. The device name and version stand together without a blank. The blank
    // inside the body is kept.
    EXPECT_EQ(m.subject, "商店不刷新 " + EmailUI::kProjectTag + " 安卓 " + eng::Application::deviceName() +
                             eng::Application::version());
    EXPECT_EQ(m.body, "第三层的商店 一直是空的");
    EXPECT_EQ(sender->settingsUsed[0].host, "smtp.example.com");
    EXPECT_TRUE(h.IsGone(kMail));

    const std::string sent = Language::GetLanguage(Language::fasongchenggong);
    // The two waits bracket the delay of about one second: no toast yet after 0.8 s, but it is
    // there after 1.2 s.
    h.Seconds(0.8);
    EXPECT_FALSE(ScreenShows(h, sent));
    h.Seconds(0.4);
    EXPECT_TRUE(ScreenShows(h, sent));
    for (const auto& line : h.LogLines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

TEST_F(MailFixture, AFailedSendOpensTheMailtoLinkAndTheFormStays) {
    // Declared before the tap, so these log lines are expected by the time the send fails.
    ExpectLog failed({"SendEmailUrl", "mail: Login denied"});
    sender->failWith = "mail: Login denied";
    Fill("A & B?", "1+1 = 2 & more?");
    ASSERT_TRUE(h.Tap(kSend));
    EXPECT_TRUE(h.IsActive(kMail));
    ASSERT_EQ(eng::Application::openedUrls().size(), 1u);
    const std::string url = eng::Application::openedUrls()[0];
    // The tag and the device details are added before escaping, so the only bare "&" in the link
    // is the one that separates subject and body. An unescaped "&" in the typed text would cut the
    // body short.
    EXPECT_EQ(url, "mailto:feedback@example.com?subject=" +
                       EmailUI::MyEscapeURL("A & B? " + EmailUI::kFallbackTag) + "&body=" +
                       EmailUI::MyEscapeURL("1+1 = 2 & more? device=" + eng::Application::deviceName() +
                                            " version=" + eng::Application::version()));
    // The check above uses MyEscapeURL on both sides and would miss a fault in it, so this one
    // spells out the encoded text: "+" is %2B, a blank %20 and "&" %26.
    EXPECT_NE(url.find("body=1%2B1%20%3D%202%20%26%20more%3F%20device%3D"), std::string::npos) << url;
    EXPECT_TRUE(h.LogContains("SendEmailUrl"));
    EXPECT_TRUE(h.LogContains("Login denied"));
}

TEST_F(MailFixture, WithoutAConfiguredAccountTheSendFailsWithARedToast) {
    ExpectLog failed({"SendEmailUrl", "邮件发送失败：未设置反馈邮箱"});
    // The form is already open at this point, so the refusal shows that the settings are read when
    // the mail is sent, not when the screen opens.
    unsetenv(platform::MailSettings::kPasswordEnv);
    Fill("主题", "内容");
    ASSERT_TRUE(h.Tap(kSend));
    h.Frames(2);
    EXPECT_TRUE(sender->sent.empty());
    // The player sees only the short text; the reason, a missing feedback address setting, goes to
    // the log.
    EXPECT_TRUE(ScreenShows(h, "邮件发送失败"));
    EXPECT_TRUE(h.IsActive(kMail));
    EXPECT_EQ(eng::Application::openedUrls().size(), 1u) << "the mail application is still offered";
}

// Letters, digits and "-", "_", ".", "*" pass unchanged, and everything else is written byte by
// byte as % and two hex digits. One Chinese character therefore becomes three groups, its three
// UTF-8 bytes.
TEST(MailEscape, FormEncodingWithBlanksAsPercentTwenty) {
    struct Case {
        std::string in, out;
    } cases[] = {{"a b", "a%20b"},
                 {"1+1", "1%2B1"},
                 {"&?=#/", "%26%3F%3D%23%2F"},
                 {"A-Z_a.z*0", "A-Z_a.z*0"},
                 {"中", "%E4%B8%AD"},
                 {"\n", "%0A"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(EmailUI::MyEscapeURL(c.in), c.out) << c.in;
}

// A raw line break in the subject would begin a header of its own, and a line holding only a dot
// ends the message in SMTP. Neither typed text may therefore appear in the clear; the subject is
// sent as a Base64 encoded word.
TEST(MailClient, ComposedMessageKeepsTypedTextOutOfTheHeaders) {
    platform::MailMessage m{"a@example.com", "a@example.com", "hi\r\nBcc: x@evil.test", "line\r\n.\r\nQUIT"};
    std::string wire = platform::CurlMailSender::Compose(m, 0, "<1@example.com>");
    EXPECT_EQ(wire.find("Bcc:"), std::string::npos);
    EXPECT_EQ(wire.find("QUIT"), std::string::npos);
    EXPECT_NE(wire.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(wire.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
}

// Collects six bits per character and emits a byte whenever at least eight are waiting. For "TWFu"
// the first two values, 19 and 22, make 12 bits: the upper eight are 77, 'M', and four stay for
// the next byte. Input must hold only Base64 characters, since others are not detected; padding
// ends the loop and empty input gives an empty string.
std::string FromBase64(const std::string& in) {
    static const std::string k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        v = v << 6 | static_cast<unsigned>(k.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(v >> bits & 0xFF);
        }
    }
    return out;
}

// Checks that no character is cut at either end: a leading continuation byte or a sequence running
// past the end makes it false. The bytes E4 B8 alone fail, because E4 announces three. Only the
// shape is checked, not whether the code point is valid. An empty string counts as whole.
bool WholeUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Compared from the highest limit down, because a byte of 0xF0 or more also passes the
        // tests for three and two bytes. 0 marks a continuation byte where a character should
        // begin.
        const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(MailClient, DateAndMessageIdHeadersAndSubjectsSplitIntoShortWholeCharacterWords) {
    // 2027-01-01 00:00:00 UTC.
    const std::string wire0 = platform::CurlMailSender::Compose({"a@example.com", "a@example.com", "s", "b"},
                                                                1798761600, "<abc@example.com>");
    // Searching backwards from position 0 can match only at the very start, so the message must
    // begin with exactly these two headers. Passing in the time and ID keeps the result the same
    // on every run.
    EXPECT_EQ(wire0.rfind("Date: Fri, 01 Jan 2027 00:00:00 +0000\r\nMessage-ID: <abc@example.com>\r\n", 0),
              0u)
        << wire0;

    const std::string han = "商店刷新后一直是空的";  // 30 bytes
    // These cover no text, one word, many words of single bytes, and 90 bytes of three-byte
    // characters. The last begins with an "a", which shifts the characters off multiples of three,
    // and adds four-byte ones, so splitting at a fixed byte count would cut a character.
    for (const std::string& subject : {std::string(), std::string("short"), std::string(200, 'x'),
                                       han + han + han, "a" + han + han + "😀😀😀😀😀😀" + han}) {
        SCOPED_TRACE(subject);
        const std::string wire = platform::CurlMailSender::Compose(
            {"a@example.com", "a@example.com", subject, "b"}, 1798362307, "<1@example.com>");
        const size_t at = wire.find("Subject: ");
        ASSERT_NE(at, std::string::npos);
        // The header with its folded lines.
        size_t end = at;
        // A header goes on as long as the line after a break begins with a blank. The search
        // starts two characters further each time to get past the break just found.
        do end = wire.find("\r\n", end + 2);
        while (end != std::string::npos && wire[end + 2] == ' ');
        const std::string header = wire.substr(at, end - at);
        std::string joined;
        // The group captures the Base64 part of one encoded word. It may be empty, so an empty
        // word does not break the match.
        const std::regex word(R"(=\?UTF-8\?B\?([A-Za-z0-9+/=]*)\?=)");
        for (std::sregex_iterator it(header.begin(), header.end(), word), last; it != last; ++it) {
            // 75 characters is the limit for one encoded word in the mail standard, counting its
            // markers. Each word must also decode to whole characters by itself, since a mail
            // reader may decode words one at a time.
            EXPECT_LE(it->length(), 75);
            const std::string bytes = FromBase64((*it)[1]);
            EXPECT_TRUE(WholeUtf8(bytes)) << (*it)[0];
            joined += bytes;
        }
        // The words are joined without the folding between them, as a mail reader does, and must
        // give back the typed subject exactly.
        EXPECT_EQ(joined, subject);
        std::stringstream lines(header);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 79u) << line;  // with its \r
    }
}

// Each case spoils one thing: no password, no host, a host with a path, a port of -1 as
// FromConfiguration gives for a malformed one, and a sender address with a line break that would
// add a command of its own. Send must throw MailError for each, and the text must not hold the
// password.
TEST(MailClient, RealClientRefusesMissingOrUnsafeSettingsWithoutLeakingThePassword) {
    platform::CurlMailSender curl;
    platform::MailMessage m{"a@example.com", "a@example.com", "s", "b"};
    struct Case {
        platform::MailSettings s;
        platform::MailMessage m;
    } cases[] = {
        {{"a@example.com", "", "smtp.example.com"}, m},
        {{"a@example.com", kPassword, ""}, m},
        {{"a@example.com", kPassword, "evil.test/path"}, m},
        {{"a@example.com", kPassword, "smtp.example.com", -1}, m},
        {{"a@example.com", kPassword, "smtp.example.com"},
         {"a@example.com\r\nRCPT TO:<x@y>", "a@example.com", "s", "b"}},
    };
    for (const auto& c : cases) {
        try {
            curl.Send(c.s, c.m);
            // Reached only if Send returned. The failure is recorded and the remaining cases still
            // run.
            ADD_FAILURE() << "sent to " << c.s.host;
        } catch (const platform::MailError& e) {
            EXPECT_EQ(std::string(e.what()).find(kPassword), std::string::npos) << e.what();
        }
    }
}

// The address and host may come from the preferences, but a password planted there is ignored,
// which leaves the settings incomplete. This relies on the variables being unset at the start, as
// Env and the fixtures leave them.
TEST(MailSettings, ThePasswordComesOnlyFromTheEnvironment) {
    eng::PlayerPrefs::UseMemory();
    eng::PlayerPrefs::SetString(platform::MailSettings::kAddressKey, "pref@example.com");
    eng::PlayerPrefs::SetString(platform::MailSettings::kHostKey, "smtp.pref.test");
    eng::PlayerPrefs::SetString("FeedbackMailPassword", "not-read");
    auto s = platform::MailSettings::FromConfiguration();
    EXPECT_EQ(s.address, "pref@example.com");
    EXPECT_EQ(s.host, "smtp.pref.test");
    EXPECT_EQ(s.password, "");
    EXPECT_FALSE(s.complete());
    {
        Env env;
        // The settings are a snapshot, so they must be read again after the environment changes.
        s = platform::MailSettings::FromConfiguration();
        EXPECT_EQ(s.address, "feedback@example.com") << "the environment wins";
        EXPECT_EQ(s.password, kPassword);
        EXPECT_TRUE(s.complete());
    }
    eng::PlayerPrefs::Reset();
}

// An empty value gives 0, the client's default. Anything but a whole number from 1 to 65535 gives
// -1, which the real client refuses, so a typing error does not silently become the default port.
// The environment wins over the preference: "2525" with "587" gives 587.
TEST(MailSettings, PortIsTheClientsDefaultOrAWholePortNumber) {
    eng::PlayerPrefs::UseMemory();
    struct Case {
        const char* pref;
        const char* env;
        int port;
    } cases[] = {{"", nullptr, 0},          {"2525", nullptr, 2525}, {"2525", "587", 587},
                 {"65535", nullptr, 65535}, {"0", nullptr, -1},      {"65536", nullptr, -1},
                 {"25x", nullptr, -1},      {"-25", nullptr, -1},    {"999999", nullptr, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pref) + "|" + (c.env ? c.env : "-"));
        eng::PlayerPrefs::SetString(platform::MailSettings::kPortKey, c.pref);
        if (c.env) setenv(platform::MailSettings::kPortEnv, c.env, 1);
        EXPECT_EQ(platform::MailSettings::FromConfiguration().port, c.port);
        // Cleared after each case, or the 587 of one would override the preferences of the next.
        unsetenv(platform::MailSettings::kPortEnv);
    }
    eng::PlayerPrefs::Reset();
}

// --- the real client against a mail server on 127.0.0.1 ---------------------

namespace fs = std::filesystem;
using Json = nlohmann::json;

// tests/meta/smtp_tls_server.py under Debian's Python (which has aiosmtpd),
// started by this process and ended with it: it stops when its standard
// input closes.
class LoopbackMailServer {
  public:
    // Starts the server with one pipe as its standard input and one as its output, then waits for
    // the line naming its ports. A failure on the way does not throw; it leaves the port list
    // empty, so ready() is false and SetUp reports it.
    LoopbackMailServer(const fs::path& dir, const std::string& login, const std::string& password)
        : dir_(dir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        // The child must not keep this process's ends. If it held the write end of its own input,
        // that input would not close when this process goes away, and the server would not stop.
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const std::string script = QORV_SMTP_SERVER_SCRIPT, d = dir.string();
        // The argument list holds bare pointers, so the strings behind them must stay alive until
        // the spawn call. That is why the script and directory are named locals. The list must end
        // with a null pointer.
        std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                                const_cast<char*>(d.c_str()),          const_cast<char*>(login.c_str()),
                                const_cast<char*>(password.c_str()),   nullptr};
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        // The write end has to be closed here too; otherwise the read below would not see the end
        // of the output if the server died early.
        close(out[1]);
        stdin_ = in[1];
        // The first line holds the ports; a server that never says it is ready fails the suite.
        std::string line;
        // Reads one byte at a time and waits up to 30 seconds for each. A line break, a closed
        // pipe or a timeout ends the loop.
        pollfd p{out[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&p, 1, 30000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        // Parsed with exceptions turned off: an empty or broken line gives a value that is not an
        // object, and no ports are stored.
        const Json ports = Json::parse(line, nullptr, false);
        if (ports.is_object())
            for (auto it = ports.begin(); it != ports.end(); ++it) ports_[it.key()] = it.value().get<int>();
    }
    // Closing the input asks the server to stop, and up to 100 waits of 20 ms give it about two
    // seconds before it is killed. If the loop has already collected the process, the next waitpid
    // returns -1 rather than 0, so no signal goes to a process number that may be in use again.
    ~LoopbackMailServer() {
        if (stdin_ >= 0) close(stdin_);
        if (pid_ <= 0) return;
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    // Three listeners are expected: "trusted", "untrusted" and "wrong_name", the names the test
    // below passes to port().
    bool ready() const { return ports_.size() == 3; }
    // An unknown name throws instead of giving a port of 0.
    int port(const std::string& name) const { return ports_.at(name); }
    std::string caFile() const { return (dir_ / "ca.pem").string(); }
    // Every mail accepted so far, in order.
    std::vector<Json> Mail() const {
        std::vector<Json> out;
        // Mails are numbered files counted from 1, and the first missing number ends the list. The
        // directory is read again on each call, so a new mail shows up without any notice from the
        // server.
        for (int n = 1;; ++n) {
            std::ifstream f(dir_ / "mail" / (std::to_string(n) + ".json"));
            if (!f) return out;
            out.push_back(Json::parse(f));
        }
    }

  private:
    fs::path dir_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    std::map<std::string, int> ports_;
};

// A port on 127.0.0.1 that is bound but never listens: a connection to it is
// refused, and nobody else can take it while the socket is held.
class DeadPort {
  public:
    DeadPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port in the zeroed address is 0, which lets the system choose a free one;
        // getsockname then reads back which it was. If binding fails, port() stays 0.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~DeadPort() { close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

const char* kAddress = "feedback@example.com";

// One server serves the whole suite and its mails pile up, so tests compare counts before and
// after instead of expecting fixed numbers. SetUp leaves the password and port unset, because each
// case chooses its own.
class LoopbackMail : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process number keeps runs at the same time apart. Remains of an earlier run with the
        // same number are removed first, or their numbered mails would be counted as new.
        dir_ = fs::path(::testing::TempDir()) / ("qorv_mail_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        server_ = new LoopbackMailServer(dir_, kAddress, kPassword);
    }
    static void TearDownTestSuite() {
        // The server is stopped before its directory is removed, since it writes there while it
        // runs.
        delete server_;
        server_ = nullptr;
        fs::remove_all(dir_);
    }
    void SetUp() override {
        ASSERT_TRUE(server_->ready()) << "the loopback mail server did not start";
        platform::SetMailSender(std::make_shared<platform::CurlMailSender>(server_->caFile()));
        setenv(platform::MailSettings::kAddressEnv, kAddress, 1);
        setenv(platform::MailSettings::kHostEnv, "127.0.0.1", 1);
        ASSERT_TRUE(ReachTitle(h));
    }
    void TearDown() override {
        // This also runs when an ASSERT in SetUp has failed, so neither the sender nor the
        // variables pass to later tests.
        platform::SetMailSender(nullptr);
        for (const char* e : {platform::MailSettings::kAddressEnv, platform::MailSettings::kPasswordEnv,
                              platform::MailSettings::kHostEnv, platform::MailSettings::kPortEnv})
            unsetenv(e);
    }
    void OpenForm() {
        // A failed send leaves the form open, and then there is nothing to do. Otherwise it goes
        // through the settings, as in MailFixture.
        if (h.IsActive(kMail)) return;
        ASSERT_TRUE(h.Tap(kLogin + "/TR/setting"));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "GameSetUI/setting/Grid/5"); }, 60));
        h.Seconds(0.5);
        ASSERT_TRUE(h.Tap(kUI + "GameSetUI/setting/Grid/5"));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kMail); }, 60));
    }

    static inline fs::path dir_;
    static inline LoopbackMailServer* server_ = nullptr;
    eng::Harness h{GameOptions()};
};

TEST_F(LoopbackMail, SendsOnlyOverAVerifiedConnectionWithTheRightAccount) {
    // Held for the whole test, so its port stays taken and refuses connections until the last case
    // is done.
    DeadPort down;
    struct Case {
        const char* what;
        std::string port;  // a listener of the server, or "down"
        std::string password;
        const char* logged;  // what the error says; empty when the mail goes
    } cases[] = {
        {"wrong password", "trusted", "qrstuvwxyzabcdef", "Login denied"},
        {"untrusted certificate", "untrusted", kPassword, "certificate problem"},
        {"wrong host name", "wrong_name", kPassword, "target host name"},
        {"server down", "down", kPassword, "connect to"},
        {"sent", "trusted", kPassword, ""},
    };
    const std::string subject = "第三层的商店一直是空的，刷新也没有用，重新开始一局还是这样";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int port = c.port == "down" ? down.port() : server_->port(c.port);
        // Changed between cases while the game keeps running, which works because the settings are
        // read at each send.
        setenv(platform::MailSettings::kPortEnv, std::to_string(port).c_str(), 1);
        setenv(platform::MailSettings::kPasswordEnv, c.password.c_str(), 1);
        OpenForm();
        // After a failed case the form still holds the old text, so both fields are emptied before
        // typing.
        for (const std::string& input : {kSubject, kBody})
            h.Find(input)->GetComponent<eng::ui::UIInput>()->SetValue("");
        ASSERT_TRUE(h.Type(kSubject, subject)) << h.LastError();
        ASSERT_TRUE(h.Type(kBody, "商店 & 刷新?")) << h.LastError();
        const size_t links = eng::Application::openedUrls().size();
        const size_t mails = server_->Mail().size();
        h.Seconds(0.5);  // past the button's repeat guard
        // A mail that cannot go is logged, and so is the offer of the mail application.
        std::optional<ExpectLog> failure;
        // Created only for the cases that must fail, so a log line like these in the "sent" case
        // is not expected.
        if (*c.logged) failure.emplace(ExpectLog{"SendEmailUrl", c.logged});
        ASSERT_TRUE(h.Tap(kSend));
        // Both passwords are looked for in every case, the right one and the one used for the
        // wrong login.
        for (const auto& line : h.LogLines()) {
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
            EXPECT_EQ(line.find("qrstuvwxyzabcdef"), std::string::npos) << line;
        }
        if (*c.logged) {
            EXPECT_TRUE(h.IsActive(kMail));
            EXPECT_EQ(eng::Application::openedUrls().size(), links + 1) << "the mail application is offered";
            EXPECT_TRUE(h.LogContains(c.logged));
            // Two lines per failure: one with the reason and one for the link offered instead.
            EXPECT_EQ(failure->Count(), 2);
            EXPECT_EQ(server_->Mail().size(), mails);
            continue;
        }
        EXPECT_TRUE(h.IsGone(kMail));
        EXPECT_EQ(eng::Application::openedUrls().size(), links);
        const auto all = server_->Mail();
        ASSERT_EQ(all.size(), mails + 1);
        const Json& m = all.back();
        // The login, the envelope addresses of the SMTP dialogue and the addresses in the headers
        // are separate values, so each is checked by itself.
        EXPECT_EQ(m["login"], kAddress);
        EXPECT_EQ(m["mail_from"], kAddress);
        EXPECT_EQ(m["rcpt_tos"], Json::array({kAddress}));
        EXPECT_EQ(m["from"], kAddress);
        EXPECT_EQ(m["to"], kAddress);
        // The typed part alone is 29 characters or 87 bytes, too long for one encoded word, so
        // this also shows that the server puts the split subject together again.
        EXPECT_EQ(m["subject"], subject + " " + EmailUI::kProjectTag + " 安卓 " +
                                    eng::Application::deviceName() + eng::Application::version());
        EXPECT_EQ(m["body"], "商店 & 刷新?");
        EXPECT_EQ(m["date_parsed"], true);
        // The ID is 32 hex digits followed by the domain of the sender's address.
        EXPECT_TRUE(
            std::regex_match(m["message_id"].get<std::string>(), std::regex("<[0-9a-f]{32}@example\\.com>")))
            << m["message_id"];
        EXPECT_EQ(m["defects"], Json::array());
        // The success toast comes about a second after the send, so the wait has to be longer than
        // that.
        h.Seconds(1.2);
        EXPECT_TRUE(ScreenShows(h, Language::GetLanguage(Language::fasongchenggong)));
    }
}

}  // namespace
