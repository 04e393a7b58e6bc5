// The other channels' account and exit glue against the scripted stand-ins of
// their SDKs: what each login, sign-in or exit answer leads to.
#include "publishing/core/channel_glue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/application.h"
#include "platform/channel_accounts.h"
#include "publishing/core/huawei_game_sdk.h"
#include "publishing/core/mi_sdk_android.h"
#include "tests/publishing/channel_env.h"

using namespace chantest;
using platform::SdkScript;

namespace {

// Each row queues one answer code, starts a login or an exit, and follows the answer through the
// frames: nothing logged inside the call, the log line after one frame, the quit state after
// three. Codes -18004 and -12 must both lead to the same cancel line and a quit, while -102 lands
// in the general failure line with its code printed.
TEST(XiaomiAccount, LoginAndExitAnswers) {
    struct Case {
        const char* what;
        bool exit;  // the exit dialog, else the login
        const char* code;
        const char* log;
        bool quits;
    };
    const std::vector<Case> cases = {
        {"signed in", false, "0", "[Pub_Mi] login success, uid: 10086", false},
        {"network down", false, "-18008", "[Pub_Mi] device network status is abnormal", false},
        {"already logging in", false, "-18006", "[Pub_Mi] login operation in progress", false},
        {"cancelled", false, "-18004", "[Pub_Mi] cancel login", true},
        {"cancelled (short code)", false, "-12", "[Pub_Mi] cancel login", true},
        {"other failure", false, "-102", "[Pub_Mi] login failed: code=-102", false},
        {"exit confirmed", true, "10001", "[Pub_Mi] exit game", true},
        {"exit refused", true, "10002", "[Pub_Mi] cannot exit game", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Harness h(Bare());
        auto& mi = xiaomi::SDKAndroid::Instance();
        mi.Init();
        // Both objects are handed to the SDK in the calls below, so the test stops here if Init
        // failed to bind them, before a row is judged on a login that could not start.
        ASSERT_TRUE(mi.activity.IsObject());
        ASSERT_TRUE(mi.sdk.IsObject());
        if (c.exit) {
            SdkScript::Push("mi.exit", {c.code});
            mi.OnAppExit(std::make_shared<xiaomi::SDKAndroid::PubMiExitCallback>());
        } else {
            SdkScript::Push("mi.login", {c.code});
            mi.OnStartLogin(std::make_shared<xiaomi::SDKAndroid::PubMiLoginCallback>());
        }
        // The answer must not run inside the call: the count is still 0 here and becomes exactly 1
        // after one frame. An answer delivered twice would give 2 and fail as well.
        EXPECT_EQ(CountLines(h, c.log), 0) << "answered inside the call";
        h.Frames(1);
        EXPECT_EQ(CountLines(h, c.log), 1);
        // The quit is checked after further frames because the glue may post it to a later frame
        // than the one that logs the answer. Rows that must not quit get the same time to go
        // wrong.
        h.Frames(2);
        EXPECT_EQ(h.quitting(), c.quits);
        // The session text must stay out of the log whatever the answer was, including the
        // successful login that carries an account.
        EXPECT_EQ(CountLines(h, platform::ChannelAccounts::kMiSession), 0);
    }
}

TEST(XiaomiAccount, StartBindsTheActivityAndThePlatformObject) {
    eng::Harness h(Bare());
    auto& mi = xiaomi::SDKAndroid::Instance();
    mi.Init();
    EXPECT_EQ(mi.activity.AsObject()->className(), eng::java::kActivityClass);
    EXPECT_EQ(mi.sdk.AsObject()->className(), xiaomi::SDKAndroid::kPlatformClass);
    EXPECT_TRUE(h.LogContains("activity : android.app.Activity"));
    EXPECT_TRUE(h.LogContains("sdkClass : com.xiaomi.gamecenter.sdk.MiCommplatform"));
    EXPECT_TRUE(h.LogContains("sdk : com.xiaomi.gamecenter.sdk.MiCommplatform"));
    mi.OnUserAgreed();
    // The list is compared whole, so Init itself must leave no call under "mi."; the agreement is
    // the one entry.
    EXPECT_EQ(SdkScript::Calls("mi."), (std::vector<std::string>{"mi.agreed"}));
    // A proxy without a handler ignores the SDK's answer.
    auto bare = std::make_shared<xiaomi::SDKAndroid::SDKLoginCallback>(nullptr);
    // -18004 is the cancel code that ends the game when a handler is set, as in the table of the
    // test above. With a null handler the call must still return without a Java error, and the
    // frames below must bring no quit.
    EXPECT_FALSE(
        CallFromJava(bare->Java(), "finishLoginProcess", int32_t{-18004}, eng::java::Value()).IsError());
    // A null account object parses to an empty optional, so callers have to test the result before
    // they read from it.
    EXPECT_FALSE(xiaomi::MiAccountInfo::parse(eng::java::Value()).has_value());
    h.Frames(3);
    EXPECT_FALSE(h.quitting());
}

// Each row scripts the service's answers, starts the SDK once and lets the callbacks drive the
// rest: init, float window, login, player query. The call list shows the path taken, and the three
// flags and the open id show the state it ended in.
TEST(HuaweiAccount, SignInChain) {
    using Sdk = huawei::HuaweiGameSDK;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::string>>> script;
        std::vector<std::string> calls;  // the service's calls, in order (a prefix of them)
        bool hasInit, hasLogin, hasPlayer;
        const char* log;
        bool quits = false;
    };
    const std::vector<std::string> kFirstLogin = {"hw.init", "hw.float.show", "hw.login"};
    // Returns a new list each time, the calls up to the first login followed by the given ones, so
    // the rows never change the shared start.
    auto then = [&](std::vector<std::string> more) {
        auto all = kFirstLogin;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Worked through for "the player query fails once": the first hw.player takes the scripted
    // "fail", which starts the SDK again and logs in again. The second hw.player finds the player,
    // and that causes the third hw.init, with no login after it. So hasPlayer is true while
    // hasLogin is false, cleared by that last start.
    const std::vector<Case> cases = {
        // The player found starts the SDK again (which clears the login flag);
        // that start does not log in again.
        {"every step answers",
         {},
         then({"hw.player", "hw.init", "hw.float.show"}),
         true,
         false,
         true,
         "[Pub-Huawei] call GetGamePlayerCallback onSuccess, openId=hw-open-1"},
        {"the player query fails once",
         {{"hw.player", {"fail"}}},
         then({"hw.player", "hw.init", "hw.float.show", "hw.login", "hw.player", "hw.init", "hw.float.show"}),
         true,
         false,
         true,
         "[Pub-Huawei] call GetGamePlayerCallback onFailure, code = 7218, message=no player"},
        {"no player object at first",
         {{"hw.player", {"null"}}},
         then({"hw.player", "hw.init", "hw.float.show", "hw.login", "hw.player", "hw.init", "hw.float.show"}),
         true,
         false,
         true,
         "[Pub-Huawei] call GetGamePlayerCallback onSuccess"},
        {"the start fails",
         {{"hw.init", {"fail"}}},
         {"hw.init"},
         false,
         false,
         false,
         "[Pub-Huawei] init failed, code:7001 message:init failed"},
        {"no account",
         {{"hw.login", {"null"}}},
         kFirstLogin,
         true,
         false,
         false,
         "[Pub-Huawei] AccountCallback authAccount == null"},
        {"sign-in result succeeds",
         {{"hw.login", {"signin-ok"}}},
         then({"hw.init", "hw.float.show", "hw.login", "hw.player"}),
         true,
         false,
         true,
         "[Pub-Huawei] handleSignInResult: Sign in success."},
        {"sign-in result fails",
         {{"hw.login", {"signin-fail"}}},
         kFirstLogin,
         true,
         false,
         false,
         "[Pub-Huawei] handleSignInResult: Sign in failed: 2012"},
        {"empty sign-in result",
         {{"hw.login", {"signin-empty"}}},
         kFirstLogin,
         true,
         false,
         false,
         "[Pub-Huawei] handleSignInResult SignIn result is empty"},
        {"unreadable sign-in result",
         {{"hw.login", {"signin-bad"}}},
         kFirstLogin,
         true,
         false,
         false,
         "[Pub-Huawei] handleSignInResult: Failed to convert json from signInResult."},
        {"another request code",
         {{"hw.login", {"other-request"}}},
         kFirstLogin,
         true,
         false,
         false,
         "[Pub-Huawei] AccountCallback unknown requestCode in onActivityResult"},
        {"no intent",
         {{"hw.login", {"no-intent"}}},
         kFirstLogin,
         true,
         false,
         false,
         "[Pub-Huawei] AccountCallback intent == null"},
        {"anti-addiction exit",
         {{"hw.init", {"exit"}}},
         {"hw.init"},
         false,
         false,
         false,
         "[Pub-Huawei] AntiAddictionCallback onExit",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Instance() hands out one shared object, yet "the start fails" follows rows that found a
        // player and still expects false flags and an empty open id. State must therefore not
        // carry over from one row's engine to the next.
        eng::Harness h(Bare());
        // All answers go in before Init, since Init sets off the whole chain and later steps take
        // their replies without the test stepping in.
        for (const auto& [key, answers] : c.script) SdkScript::Push(key, answers);
        auto& sdk = Sdk::Instance();
        sdk.Init(std::make_shared<Sdk::AntiAddictionCallback>(), std::make_shared<Sdk::InitCallback>());
        // Enough frames for the longest chain, three starts with two logins, to come to rest
        // before the flags are read.
        h.Frames(30);
        auto calls = SdkScript::Calls("hw.");
        // This must be an ASSERT: the next line builds a range of c.calls.size() entries, which
        // would run past the end of a shorter list.
        ASSERT_GE(calls.size(), c.calls.size());
        // Only the first calls are compared. In "sign-in result succeeds" the list ends at the
        // second round's hw.player, and whatever follows it is left unchecked.
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + c.calls.size()), c.calls);
        EXPECT_EQ(sdk.GetHasInit(), c.hasInit);
        EXPECT_EQ(sdk.GetHasLogin(), c.hasLogin);
        EXPECT_EQ(sdk.GetHasPlayer(), c.hasPlayer);
        EXPECT_EQ(sdk.GetOpenId(), c.hasPlayer ? platform::ChannelAccounts::kHwOpenId : "");
        // At least one rather than exactly one, because a chain can pass the same step twice. With
        // "no player object at first" both the null answer and the later real player count as
        // onSuccess.
        EXPECT_GE(CountLines(h, c.log), 1);
        EXPECT_EQ(h.quitting(), c.quits);
        // Neither token may appear in the log in any row, whether the sign-in worked, failed or
        // could not be read.
        for (const char* secret :
             {platform::ChannelAccounts::kHwAccessToken, platform::ChannelAccounts::kHwIdToken})
            EXPECT_EQ(CountLines(h, secret), 0) << secret;
    }
}

TEST(HuaweiAccount, FloatWindowUpdateCheckAndRoleReport) {
    using Sdk = huawei::HuaweiGameSDK;
    eng::Harness h(Bare());
    auto& sdk = Sdk::Instance();
    // No Init has run here. The show is turned away and leaves no call, while the hide still
    // reaches the service, so the call list below holds the hide alone.
    sdk.ShowFloatWindowNewWay();
    sdk.HideFloatWindowNewWay();
    EXPECT_TRUE(h.LogContains("[Pub_huawei] Please init first"));
    EXPECT_EQ(SdkScript::Calls("hw."), (std::vector<std::string>{"hw.float.hide"}));

    // An update (status 7) opens the dialog with the info; others only log.
    SdkScript::Push("hw.update", {"7", "3", "market-error", "no-intent"});
    // The four checks take the four queued answers in order, each with its own callback object.
    // The dialog count of 1 below therefore also proves that status 3, the market error and the
    // missing intent open none.
    for (int i = 0; i < 4; ++i) sdk.CheckUpdate(std::make_shared<Sdk::CheckUpdateCallback>());
    h.Frames(1);
    EXPECT_EQ(SdkScript::Count("hw.updateDialog version=2.0 mustBtnOne=false"), 1);
    EXPECT_TRUE(h.LogContains("[Pub-Huawei] CheckUpdateCallback OnUpdateInfo status: 3"));
    EXPECT_TRUE(h.LogContains("[Pub-Huawei] CheckUpdateCallback onMarketStoreError"));

    // The role goes with the held open id; empty server texts are left out.
    sdk.SetOpenId("open-9");
    SdkScript::Push("hw.role", {"ok", "fail"});
    sdk.SavePlayerInfo("", "", "hero", "r1", std::make_shared<Sdk::SavePlayerRoleCallback>());
    auto listener = std::make_shared<huawei::listener::SavePlayerRoleListener>();
    std::vector<std::string> heard;
    // The handler keeps a reference to heard, so heard has to live until the frame below has
    // delivered the answer.
    listener->OnFailure.Add(
        [&](int32_t code, std::string msg) { heard.push_back(std::to_string(code) + msg); });
    // This second call takes the queued "fail". The listener passes code and message on to its
    // OnFailure event, and the handler joins 7006 and "role refused" into the single text checked
    // at the end.
    sdk.SavePlayerInfo("s1", "east", "hero", "r1", listener);
    h.Frames(1);
    EXPECT_EQ(SdkScript::Calls("hw.role"),
              (std::vector<std::string>{
                  "hw.role RoleId=r1 RoleName=hero OpenId=open-9",
                  "hw.role ServerId=s1 ServerName=east RoleId=r1 RoleName=hero OpenId=open-9"}));
    EXPECT_TRUE(h.LogContains("[Pub-Huawei] SavePlayerInfo succee."));
    EXPECT_EQ(heard, (std::vector<std::string>{"7006role refused"}));
}

TEST(OtherChannels, AccountAndExitCallbacks) {
    // Declared outside the loop so that it covers every row. Its two texts are the lines of the
    // "Honor start failed" and "Honor anti-addiction exit" rows, and a change to those must be
    // made here too.
    ExpectLog announced({"Initialization failed: Code 7, Message: no network", "HonorSDKAACallback onExit"});
    struct Case {
        const char* what;
        std::function<std::shared_ptr<JavaListenerProxy>()> make;
        const char* method;
        eng::java::Args args;
        const char* log;
        bool quits;
    };
    const std::vector<Case> cases = {
        {"OPPO exit",
         [] { return std::make_shared<OPPOSDKExitCallback>(std::make_shared<PubOppoExitCallback>()); },
         "exitGame",
         {},
         "[Pub] invoke exitGame",
         true},
        {"OPPO exit without a handler",
         [] { return std::make_shared<OPPOSDKExitCallback>(nullptr); },
         "exitGame",
         {},
         "",
         false},
        {"OPPO call succeeded",
         [] { return std::make_shared<OPPOSDKAPICallback>(std::make_shared<PubOppoAPICallback>()); },
         "onSuccess",
         {"done"},
         "[Pub] invoke onSuccess done",
         false},
        {"OPPO call failed",
         [] { return std::make_shared<OPPOSDKAPICallback>(std::make_shared<PubOppoAPICallback>()); },
         "onFailure",
         {"refused", int32_t{1004}},
         "[Pub] invoke onFailure refused 1004",
         false},
        {"QQ login",
         [] { return std::make_shared<qq::LoginCallback>(); },
         "onLoginSuccess",
         {"r"},
         "[Pub QQ] onLoginSuccess",
         false},
        {"QQ limit",
         [] { return std::make_shared<qq::LoginCallback>(); },
         "onAntiAddictionLoginLimit",
         {"r"},
         "[Pub QQ] onAntiAddictionLoginLimit",
         false},
        {"QQ closed",
         [] { return std::make_shared<qq::LoginCallback>(); },
         "onLoginUiClose",
         {"r"},
         "[Pub QQ] onLoginUiClose",
         false},
        {"Honor start",
         [] { return std::make_shared<honor::HonorSDKCallback>(); },
         "onSuccess",
         {"ok-7"},
         "Initialization successful: ok-7",
         false},
        {"Honor start failed",
         [] { return std::make_shared<honor::HonorSDKCallback>(); },
         "onFailure",
         {int32_t{7}, "no network"},
         "Initialization failed: Code 7, Message: no network",
         false},
        {"Honor anti-addiction exit",
         [] { return std::make_shared<honor::HonorSDKAACallback>(); },
         "onExit",
         {},
         "HonorSDKAACallback onExit",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Harness h(Bare());
        auto proxy = c.make();
        eng::java::Value answer;
        // The arguments are a list built at run time, hence CallArgs. The lambda writes answer by
        // reference and it is read straight afterwards, so the Java thread's call has to be over
        // when this returns.
        eng::java::RunOnJavaThread(
            [&] { answer = eng::java::Value(proxy->Java()).CallArgs(c.method, c.args); });
        EXPECT_FALSE(answer.IsError()) << answer.ErrorMessage();
        // An empty text is contained in every line, so counting it would count the whole log. The
        // row without a handler is judged by its missing quit instead.
        if (*c.log) {
            EXPECT_EQ(CountLines(h, c.log), 1);
        }
        // The log line is already there before a frame has run, but the quit must not be: the
        // callbacks arrive on a Java thread and leave the quit to the frames that follow.
        EXPECT_FALSE(h.quitting());
        h.Frames(2);
        EXPECT_EQ(h.quitting(), c.quits);
        // Only OPPO's exit says so when its quit runs.
        EXPECT_EQ(h.LogContains("This is executed from the main thread"), c.quits && c.what[0] == 'O');
    }
}

TEST(OtherChannels, OppoLeisureAndTheLocalJson) {
    eng::Harness h(Bare());
    OppoSDKInstance::Instance().JumpLeisureSubject();
    EXPECT_EQ(SdkScript::Calls("oppo."), (std::vector<std::string>{"oppo.leisure"}));
    // A missing file gives an empty string and a log line rather than an error, so callers see the
    // same result as for a file without text.
    EXPECT_EQ(JsonLocal::Instance().ReadJson(), "");
    EXPECT_TRUE(h.LogContains("[JsonLocal] json does not exist!"));
}

}  // namespace
