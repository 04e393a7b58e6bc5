// Feedback mail through the recording client: validation toasts, the mail
// as composed, success and failure paths, the fallback link's escaping, and
// the real client's refusals (which never log the password).
#include <gtest/gtest.h>

#include <cstdlib>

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
const char* kPassword = "abcdefghijklmnop";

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

struct MailFixture : ::testing::Test {
    Env env;
    std::shared_ptr<platform::RecordingMailSender> sender = std::make_shared<platform::RecordingMailSender>();
    eng::Harness h{GameOptions()};
    void SetUp() override {
        platform::SetMailSender(sender);
        ASSERT_TRUE(ReachTitle(h));
        ASSERT_TRUE(h.Tap(kLogin + "/TR/setting"));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kUI + "GameSetUI"); }, 60));
        ASSERT_TRUE(h.Tap(kUI + "GameSetUI/setting/Grid/5"));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsActive(kMail); }, 60));
    }
    void TearDown() override { platform::SetMailSender(nullptr); }
    void Fill(const std::string& subject, const std::string& body) {
        ASSERT_TRUE(h.Type(kSubject, subject)) << h.LastError();
        ASSERT_TRUE(h.Type(kBody, body)) << h.LastError();
    }
};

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
        s->SetValue(c.subject);
        b->SetValue(c.body);
        h.Seconds(0.4);
        ASSERT_TRUE(h.Tap(kSend));
        h.Frames(2);
        EXPECT_TRUE(ScreenShows(h, Language::GetLanguage(c.text)));
        EXPECT_TRUE(h.IsActive(kMail));
        h.Seconds(3.0);  // let the toast go
    }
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
    EXPECT_EQ(m.subject, "商店不刷新 " + EmailUI::kProjectTag + " 安卓 " + eng::Application::deviceName() +
                             eng::Application::version());
    EXPECT_EQ(m.body, "第三层的商店 一直是空的");
    EXPECT_EQ(sender->settingsUsed[0].host, "smtp.example.com");
    EXPECT_TRUE(h.IsGone(kMail));

    const std::string sent = Language::GetLanguage(Language::fasongchenggong);
    h.Seconds(0.8);
    EXPECT_FALSE(ScreenShows(h, sent));
    h.Seconds(0.4);
    EXPECT_TRUE(ScreenShows(h, sent));
    for (const auto& line : h.LogLines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
}

TEST_F(MailFixture, AFailedSendOpensTheMailtoLinkAndTheFormStays) {
    ExpectLog failed({"SendEmailUrl", "mail: Login denied"});
    sender->failWith = "mail: Login denied";
    Fill("A & B?", "1+1 = 2 & more?");
    ASSERT_TRUE(h.Tap(kSend));
    EXPECT_TRUE(h.IsActive(kMail));
    ASSERT_EQ(eng::Application::openedUrls().size(), 1u);
    const std::string url = eng::Application::openedUrls()[0];
    EXPECT_EQ(url, "mailto:feedback@example.com?subject=" +
                       EmailUI::MyEscapeURL("A & B? " + EmailUI::kFallbackTag) + "&body=" +
                       EmailUI::MyEscapeURL("1+1 = 2 & more? device=" + eng::Application::deviceName() +
                                            " version=" + eng::Application::version()));
    EXPECT_NE(url.find("body=1%2B1%20%3D%202%20%26%20more%3F%20device%3D"), std::string::npos) << url;
    EXPECT_TRUE(h.LogContains("SendEmailUrl"));
    EXPECT_TRUE(h.LogContains("Login denied"));
}

TEST_F(MailFixture, WithoutAConfiguredAccountTheSendFailsWithARedToast) {
    ExpectLog failed({"SendEmailUrl", "邮件发送失败：未设置反馈邮箱"});
    unsetenv(platform::MailSettings::kPasswordEnv);
    Fill("主题", "内容");
    ASSERT_TRUE(h.Tap(kSend));
    h.Frames(2);
    EXPECT_TRUE(sender->sent.empty());
    EXPECT_TRUE(ScreenShows(h, "邮件发送失败"));
    EXPECT_TRUE(h.IsActive(kMail));
    EXPECT_EQ(eng::Application::openedUrls().size(), 1u) << "the mail application is still offered";
}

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

TEST(MailClient, ComposedMessageKeepsTypedTextOutOfTheHeaders) {
    platform::MailMessage m{"a@example.com", "a@example.com", "hi\r\nBcc: x@evil.test", "line\r\n.\r\nQUIT"};
    std::string wire = platform::CurlMailSender::Compose(m);
    EXPECT_EQ(wire.find("Bcc:"), std::string::npos);
    EXPECT_EQ(wire.find("QUIT"), std::string::npos);
    EXPECT_NE(wire.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(wire.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
}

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
        {{"a@example.com", kPassword, "smtp.example.com"},
         {"a@example.com\r\nRCPT TO:<x@y>", "a@example.com", "s", "b"}},
        // Nothing listens on the loopback SMTPS port here: the connection fails.
        {{"a@example.com", kPassword, "127.0.0.1"}, m},
    };
    for (const auto& c : cases) {
        try {
            curl.Send(c.s, c.m);
            ADD_FAILURE() << "sent to " << c.s.host;
        } catch (const platform::MailError& e) {
            EXPECT_EQ(std::string(e.what()).find(kPassword), std::string::npos) << e.what();
        }
    }
}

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
        s = platform::MailSettings::FromConfiguration();
        EXPECT_EQ(s.address, "feedback@example.com") << "the environment wins";
        EXPECT_EQ(s.password, kPassword);
        EXPECT_TRUE(s.complete());
    }
    eng::PlayerPrefs::Reset();
}

}  // namespace
