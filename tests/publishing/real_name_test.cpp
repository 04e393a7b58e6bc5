// The real-name form: hidden at start and reporting success on every
// activation; behind its confirm button (reached here without an
// activation) the identity and playable checks with their tips.
#include <gtest/gtest.h>

#include "platform/cloud_services.h"
#include "platform/platform_config.h"
#include "publishing/core/anti_addiction_script.h"
#include "publishing/core/cloud_save_script.h"
#include "tests/publishing/pub_env.h"

using namespace pubtest;

namespace {

// Looks for a one-time user property with this value in the tracker journal, whichever tracker
// wrote it. contains is asked first so that a missing key is never read.
bool SawUserSetOnce(const std::string& key, const nlohmann::json& value) {
    for (auto& e : platform::TrackerJournal::Entries())
        if (e["op"] == "userSetOnce" && e["props"].contains(key) && e["props"][key] == value) return true;
    return false;
}

// Sets all four answers in one update, so a case cannot inherit a setting from the one before it.
void SetRealName(const std::string& verify, int verifyCode, const std::string& playable, int playableCode) {
    platform::PlatformConfig::Update([&](platform::PlatformConfig& c) {
        c.realName.verify = verify;
        c.realName.verifyCode = verifyCode;
        c.realName.playable = playable;
        c.realName.playableCode = playableCode;
    });
}

// Activation and start are separate steps. Activating the form reports success at once, before a
// frame has run; the form's start, in the frames after, hides it. A second activation therefore
// reports success again.
TEST(RealName, TheFormHidesAtStartAndEveryActivationReportsSuccess) {
    ExpectLog traces = ExpectLog::GameTraces();
    eng::Harness h(GameWith(""));
    ASSERT_TRUE(ReachTitle(h));
    ASSERT_NE(h.Find("AntiAddiction"), nullptr);
    EXPECT_TRUE(h.IsGone("AntiAddiction"));
    EXPECT_FALSE(Journal("SHOW_ANTI_ADDICTION").empty());

    // The prepared form sits under an inactive holder and has not been activated yet, so the first
    // activation is the one made below.
    auto* form = AntiAddictionScript::PrepareForTests();
    int successes = 0;
    form->AddOnVerifySuccess([&](bool ok) { successes += ok ? 1 : 0; });
    auto* holder = h.Find("AntiAddictionTest");
    holder->SetActive(true);
    EXPECT_EQ(successes, 1);
    h.Frames(2);
    EXPECT_FALSE(form->gameObject()->activeSelf()) << "its start hides it";
    form->gameObject()->SetActive(true);
    EXPECT_EQ(successes, 2);
}

// One click on the confirm button. The two codes go with the answer "error" of the check they
// belong to and are 0 otherwise.
struct VerifyCase {
    const char* name;
    std::string verify;
    int verifyCode;
    std::string playable;
    int playableCode;
    std::string idNumber;
    std::string tip;  // the tip line at the end
    bool success;
    bool relogin;  // the account login was renewed
};

// The identity check comes first and the playable check second. successes is counted over the
// whole table, so the one succeeding row has to be the last: every row before it expects 0.
TEST(RealName, ConfirmShowsTheTipOfEachAnswerAndSucceedsOnlyForAPlayablePlayer) {
    ExpectLog traces = ExpectLog::GameTraces(), failed({"[Pub_Anti] Real name verification failed code:",
                                                        "[Pub_Anti] Real name has Exception: "});
    const std::string id18 = "110101200801011234";
    // In the "17 characters" row the identity is accepted, but age and gender cannot be read from
    // so short a number. That ends in the logged exception, with an empty tip and a new login. The
    // "playable" row expects "stale" because success leaves the tip line as it was.
    const std::vector<VerifyCase> cases = {
        {"refused", "refuse", 0, "yes", 0, id18, "验证失败，请检查身份信息", false, false},
        {"30105", "error", 30105, "yes", 0, id18, "真实姓名不能为空", false, false},
        {"30106", "error", 30106, "yes", 0, id18, "无效的身份证号码", false, false},
        {"50101", "error", 50101, "yes", 0, id18, "未找到Id Domain", false, false},
        {"50103", "error", 50103, "yes", 0, id18, "未找到User", false, false},
        {"160101", "error", 160101, "yes", 0, id18, "鉴权失败: 鉴权信息不能为空", false, false},
        {"160103", "error", 160103, "yes", 0, id18, "鉴权失败: IdDomainID不能为空", false, false},
        {"160104", "error", 160104, "yes", 0, id18, "鉴权失败: UserID不能为空", false, false},
        {"99999", "error", 99999, "yes", 0, id18, "验证失败，请检查身份信息", false, false},
        {"not playable", "accept", 0, "no", 0, id18, "未成年玩家请在规定时间范围内进行游戏", false, false},
        {"playable check refused", "accept", 0, "error", 70101, id18, "验证失败，请检查身份信息", false,
         false},
        {"17 characters", "accept", 0, "yes", 0, "11010120080101123", "", false, true},
        {"playable", "accept", 0, "yes", 0, id18, "stale", true, false},
    };
    eng::Harness h(GameWith(""));
    ASSERT_TRUE(ReachTitle(h));
    auto* form = AntiAddictionScript::PrepareForTests();
    int successes = 0;
    form->AddOnVerifySuccess([&](bool ok) { successes += ok ? 1 : 0; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetRealName(c.verify, c.verifyCode, c.playable, c.playableCode);
        form->NameInputField->SetText("张三");
        form->IdInputField->SetText(c.idNumber);
        // Set after the two fields, because editing a field empties the tip.
        form->TipsText->text = "stale";
        // The start has logged in already, so a renewed login shows as a rise over this count.
        const int logins = platform::AccountService::LoginCount();
        form->TaskOnClick();
        // Long enough for both checks to answer and for the button's cool-down to end; otherwise
        // the click of the next row would only be logged.
        h.Seconds(1.2);
        EXPECT_EQ(form->TipsText->text, c.tip);
        EXPECT_EQ(successes, c.success ? 1 : 0);
        EXPECT_EQ(platform::AccountService::LoginCount() > logins, c.relogin);
        EXPECT_TRUE(CloudSaveScript::Instance().IsInitialized());
    }
    EXPECT_FALSE(form->gameObject()->activeSelf());
    EXPECT_FALSE(Journal("COMPLETE_ANTI_ADDICTION").empty());
    // From 110101200801011234: born in 2008 with the clock in 2026 gives 18, and the 17th digit,
    // 3, is odd, which gives Male.
    EXPECT_TRUE(SawUserSetOnce("Age", 18));
    EXPECT_TRUE(SawUserSetOnce("Gender", "Male"));
    // Neither the name nor the number reaches the log.
    for (const auto& line : h.LogLines()) {
        EXPECT_EQ(line.find("张三"), std::string::npos) << line;
        EXPECT_EQ(line.find(id18), std::string::npos) << line;
    }
}

TEST(RealName, AClickWithinTheCoolDownOnlyLogs) {
    eng::Harness h(GameWith(R"({"realName": {"verify": "refuse"}})"));
    ASSERT_TRUE(ReachTitle(h));
    auto* form = AntiAddictionScript::PrepareForTests();
    form->NameInputField->SetText("张三");
    form->IdInputField->SetText("110101200801011234");
    form->TaskOnClick();
    h.Seconds(0.5);
    // Half a second after the first click, so still in the cool-down: the "Ready" line is written
    // a second time, but no check follows.
    form->TaskOnClick();
    h.Seconds(0.6);
    auto count = [&](const std::string& text) {
        int n = 0;
        for (const auto& l : h.LogLines()) n += l.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("[Pub_Anti] Ready to verify real name"), 2);
    EXPECT_EQ(count("[Pub_Anti] Failed to verify id card"), 1);
    // 1.1 s after the first click the cool-down is over, and the next click is checked again.
    EXPECT_FALSE(form->isButtonCoolDown);
    form->TaskOnClick();
    h.Seconds(0.5);
    EXPECT_EQ(count("[Pub_Anti] Failed to verify id card"), 2);
    // Editing a field empties the tip.
    EXPECT_FALSE(form->TipsText->text.empty());
    form->NameInputField->SetText("x");
    EXPECT_TRUE(form->TipsText->text.empty());
}

TEST(RealName, ThePlayableCheckAloneAnswersByItsErrorCodes) {
    ExpectLog failed("[Pub_Anti] CheckPlayable ErrCode:");
    // answer is what HasVerify returns, which is not the same as being playable: "no" answers true
    // and leaves the player not playable. Of the codes here, 70101 alone answers false. 180003 and
    // 5 both answer true, but 180003 also sets the network error flag.
    struct Case {
        std::string playable;
        int code;
        bool answer, playableAfter, networkError;
    } cases[] = {
        {"yes", 0, true, true, false},         {"no", 0, true, false, false},
        {"error", 70101, false, false, false}, {"error", 180003, true, false, true},
        {"error", 5, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playable + " " + std::to_string(c.code));
        // The playable state is static, so each case boots the game anew. The first case leaves it
        // true, and the check below expects false again after the next boot.
        eng::Harness h(GameWith(""));
        ASSERT_TRUE(ReachTitle(h));
        EXPECT_FALSE(AntiAddictionScript::GetPlayable());
        SetRealName("accept", 0, c.playable, c.code);
        auto task = AntiAddictionScript::HasVerify();
        ASSERT_TRUE(h.RunUntil([&] { return task.IsCompleted(); }, 60));
        EXPECT_EQ(task.Result(), c.answer);
        EXPECT_EQ(AntiAddictionScript::GetPlayable(), c.playableAfter);
        EXPECT_EQ(AntiAddictionScript::isNetworkError, c.networkError);
    }
}

TEST(RealName, AgeAndGenderComeFromTheIdentityNumber) {
    eng::Harness h;  // the fixed clock: 2026
    using X = AntiAddictionScript::IdCardInfoExtractor;
    // The age is the difference of the years, whatever the birthday: 1 January and 31 December
    // 2008 both give 2026 - 2008 = 18. The gender comes from the 17th digit, odd for Male and even
    // for Female: 0 in the third row, 8 in the fourth. An X as the last character is accepted.
    struct Case {
        std::string number;
        int age;
        std::string gender;
    } cases[] = {
        {"110101200801011234", 18, "Male"},
        {"110101200812311214", 18, "Male"},
        {"11010120080101120X", 18, "Female"},
        {"110101199001011282", 36, "Female"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(X::GetAgeAndGenderFromIdCard(c.number), std::make_pair(c.age, c.gender));
    }
    // Any length other than 18 is refused as an argument; these have 0, 17 and 19 characters.
    for (const std::string bad : {"", "11010120080101123", "1101012008010112345"})
        EXPECT_THROW(X::GetAgeAndGenderFromIdCard(bad), std::invalid_argument) << bad;
    // Here the length is right, but a letter stands where a digit is needed: in the birth year of
    // the first and in the 17th place of the second. That is a different exception type.
    for (const std::string bad : {"11010120A801011234", "1101012008010112X4"})
        EXPECT_THROW(X::GetAgeAndGenderFromIdCard(bad), AntiAddictionScript::IdNumberFormatError) << bad;
}

}  // namespace
