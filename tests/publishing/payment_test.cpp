// One purchase from order to confirmed trade against the order server on
// 127.0.0.1: the request bodies, the payment apps' answers, the tracking and
// the single outcome of every step that can fail.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "publishing/core/toast_notification.h"
#include "save/game_data.h"
#include "save/save_failures.h"
#include "tests/publishing/pay_env.h"
#include "tests/support/expect_log.h"

namespace paytest {
namespace {

using platform::AlipayScript;
using platform::WechatScript;
using Reply = OrderServer::Reply;

// Adds nothing to PayFixture; it gives the tests their suite name and the setup functions of the
// failure table a type to take. Those functions reach `server_` and `key_` through a Payment
// reference, so the fixture's members have to stay public.
class Payment : public PayFixture {};

// One row of the failure table: `setup` breaks a single step after the common reset, and the
// remaining fields say what must be seen afterwards. The two flags stand for exactly one entry
// when true and none when false.
struct FailCase {
    const char* name;
    bool wechat;
    std::function<void(Payment&)> setup;
    std::string log;                 // the error line that names the step
    std::vector<std::string> paths;  // what the order server was asked, in order
    bool spendingReported = false;   // the payment app had reported it paid
    bool kept = false;               // kept as a paid, unconfirmed order
};

TEST_F(Payment, EveryFailingStepEndsInTheFailureActionOnce) {
    ExpectLog errors({"[Pub_Pay]"});
    const std::vector<std::string> aliOrder = {"/alipayAppPay"};
    const std::vector<std::string> aliAll = {"/alipayAppPay", "/alipayTradeQuery"};
    const std::vector<std::string> wxOrder = {"/wxpayAppPay"};
    const std::vector<std::string> wxAll = {"/wxpayAppPay", "/wxpayTradeQuery"};
    // These three helpers build setup functions. The outer call runs while the table is made, the
    // inner one only when its row is reached, after the reset. Capturing by copy lets the script
    // or reply outlive the helper call; `path` is copied as a pointer, so pass string literals.
    auto reply = [](const char* path, Reply r) { return [=](Payment& t) { t.server_->Script(path, r); }; };
    auto alipay = [](AlipayScript s) { return [=](Payment&) { platform::AlipaySdk::Script(s); }; };
    auto wechat = [](WechatScript s) { return [=](Payment&) { platform::WechatBridge::Script(s); }; };
    AlipayScript cancelled;
    cancelled.resultStatus = "6001";
    cancelled.memo = "用户中途取消";
    // `resultStatus` keeps its default here, so the purchase gets past the check that stops the
    // cancelled row and fails on the trade's own code instead. The two rows therefore expect
    // different log lines.
    AlipayScript declined;
    declined.code = "40004";
    declined.msg = "Business Failed";
    AlipayScript garbled;
    garbled.result = "<html>";
    // The answer names a trade other than the T0001 in progress. It must not count as payment for
    // this order, so its row expects no trade query, no spending report and nothing kept.
    AlipayScript otherTrade;
    otherTrade.outTradeNo = "T-OLD-CHEAP";
    AlipayScript raising;
    raising.raise = true;
    // The two raising WeChat scripts fail on either side of the order request: when init raises,
    // the server has been asked nothing, and when pay raises it has already had `/wxpayAppPay`.
    WechatScript initRaises;
    initRaises.raiseInit = true;
    WechatScript payRaises;
    payRaises.raisePay = true;
    WechatScript refused;
    refused.replies = {R"({"result":-1,"err":"用户取消"})"};

    // The expected paths show how far each purchase got: none when it stops before the order
    // request, one when it stops between order and payment, two when the trade query fails. Only
    // the query rows set the last two flags, because by then the app has reported the payment.
    // Signing needs the order reply, so the key rows still expect `/wxpayAppPay`.
    const std::vector<FailCase> cases = {
        {"alipay: order 201", false, reply("/alipayAppPay", {201, "busy order"}),
         "[Pub_Pay] alipayAppPay return error, msg:busy order", aliOrder},
        {"alipay: order 500", false, reply("/alipayAppPay", {500, "server down"}),
         "[Pub_Pay] CreateAliPayOrder Error:server down", aliOrder},
        {"alipay: order later than 3 s", false, reply("/alipayAppPay", {200, "", true}),
         "[Pub_Pay] CreateAliPayOrder Error:", aliOrder},
        {"alipay: no order server address",
         false,
         [](Payment&) { PublishSettings::Instance().iapStatelessUrl = ""; },
         "[Pub_Pay] CreateAliPayOrder Error:",
         {}},
        {"alipay: cancelled in the app", false, alipay(cancelled),
         "[Pub_Pay] call alipay sdk error:用户中途取消 resultStatus:6001", aliOrder},
        {"alipay: paid, trade declined", false, alipay(declined),
         "[Pub_Pay] alipay trade app pay error :Business Failed", aliOrder},
        {"alipay: result not JSON", false, alipay(garbled),
         "[Pub_Pay] CreateAliPayOrder Error:alipay result is not readable", aliOrder},
        {"alipay: answer for another trade", false, alipay(otherTrade),
         "[Pub_Pay] alipay answered for out_trade_no T-OLD-CHEAP, not the order's T0001", aliOrder},
        {"alipay: pay task raises", false, alipay(raising),
         "[Pub_Pay] CreateAliPayOrder Error:java.lang.IllegalStateException", aliOrder},
        {"alipay: query 201", false, reply("/alipayTradeQuery", {201, "WAIT_BUYER_PAY"}),
         "[Pub_Pay] alipayTradeQuery return error, msg:WAIT_BUYER_PAY", aliAll, true, true},
        {"alipay: query 500", false, reply("/alipayTradeQuery", {500, "oops"}),
         "[Pub_Pay] CheckAliPayTradeStatus Error:oops", aliAll, true, true},
        {"alipay: query later than 30 s", false, reply("/alipayTradeQuery", {200, "", true}),
         "[Pub_Pay] CheckAliPayTradeStatus Error:", aliAll, true, true},
        {"wechat: no app id",
         true,
         [](Payment&) { PublishSettings::Instance().iapWechatAppId = ""; },
         "[Pub_Pay] iapWechatAppId or iapWechatPartnerId is null",
         {}},
        {"wechat: no partner id",
         true,
         [](Payment&) { PublishSettings::Instance().iapWechatPartnerId = ""; },
         "[Pub_Pay] iapWechatAppId or iapWechatPartnerId is null",
         {}},
        {"wechat: bridge init raises",
         true,
         wechat(initRaises),
         "[Pub_Pay] CreateWechatOrder Error:java.lang",
         {}},
        {"wechat: order 201", true, reply("/wxpayAppPay", {201, "no prepay"}),
         "[Pub_Pay] wxpayAppPay return error, msg:no prepay", wxOrder},
        {"wechat: order 500", true, reply("/wxpayAppPay", {500, "down"}),
         "[Pub_Pay] CreateWechatOrder Error:down", wxOrder},
        {"wechat: order later than 3 s", true, reply("/wxpayAppPay", {200, "", true}),
         "[Pub_Pay] CreateWechatOrder Error:", wxOrder},
        {"wechat: no merchant key entry", true,
         [](Payment&) { platform::PlatformConfig::Update([](auto& c) { c.payment.wechatKeyEntry = ""; }); },
         "[Pub_Pay] GenSignString Error:no key entry named", wxOrder},
        {"wechat: key entry not in the store", true,
         [](Payment&) {
             // The name is not empty but has no match in the key store, which must give a
             // different message from the row above, where no entry is named.
             platform::PlatformConfig::Update([](auto& c) { c.payment.wechatKeyEntry = "other"; });
         },
         "[Pub_Pay] GenSignString Error:no key under the entry \"other\"", wxOrder},
        {"wechat: key store readable by others", true,
         [](Payment& t) { WriteKeyStore("wechat-merchant", t.key_.privatePem, 0644); },
         "[Pub_Pay] GenSignString Error:the key store", wxOrder},
        {"wechat: key that is not a key", true,
         [](Payment&) { WriteKeyStore("wechat-merchant", "not a key"); }, "is not an RSA private key",
         wxOrder},
        {"wechat: bridge pay raises", true, wechat(payRaises), "[Pub_Pay] CreateWechatOrder Error:java.lang",
         wxOrder},
        {"wechat: payment failed", true, wechat(refused), "[Pub_Pay] wechat app pay error :用户取消",
         wxOrder},
        {"wechat: query 201", true, reply("/wxpayTradeQuery", {201, "NOTPAY"}),
         "[Pub_Pay] wechatTradeQuery return error, msg:NOTPAY", wxAll, true, true},
        {"wechat: query later than 30 s", true, reply("/wxpayTradeQuery", {200, "", true}),
         "[Pub_Pay] CheckWechatTradeStatus Error:", wxAll, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ok_ = failed_ = 0;
        server_->ResetScripts();
        server_->ClearRequests();
        platform::AlipaySdk::Reset();
        platform::WechatBridge::Reset();
        platform::MinorSpending::Reset();
        platform::TrackerJournal::Reset();
        // The query rows leave a paid order in this file. Left there, it would be counted in the
        // next row's Load, and the next purchase would first ask the server about it, which would
        // upset the expected paths.
        std::filesystem::remove(PendingOrders::Path());
        // Some rows blank these settings, so they are put back each time, before `setup` runs.
        PublishSettings::Instance().iapStatelessUrl = server_->Url();
        PublishSettings::Instance().iapWechatAppId = "wx-app-1";
        PublishSettings::Instance().iapWechatPartnerId = "partner-1";
        SetKey();
        // Must come after every reset and after SetKey, or the fault it plants would be
        // overwritten.
        c.setup(*this);
        // Marks where this row's log begins. Several rows expect the same prefix, such as
        // "CreateAliPayOrder Error:", and without the mark a line from an earlier row would
        // satisfy the check.
        const size_t from = h_->LogLines().size();

        Buy(c.wechat, Order());
        ASSERT_TRUE(RunToEnd());
        h_->Frames(3);  // nothing more arrives

        // Read after the additional frames, so a second call of the failure action would show as
        // 2.
        EXPECT_EQ(failed_, 1);
        EXPECT_EQ(ok_, 0);
        EXPECT_TRUE(LogHas(from, c.log)) << ::testing::PrintToString(LogSince(from));
        EXPECT_FALSE(LogHas(from, "Send out goods invoke"));
        EXPECT_EQ(server_->Paths(), c.paths);
        EXPECT_EQ(Tracked(), std::vector<std::string>{}) << "tracked before the server confirmed";
        EXPECT_EQ(platform::MinorSpending::Reports().size(), c.spendingReported ? 1u : 0u);
        EXPECT_EQ(PendingOrders::Load().size(), c.kept ? 1u : 0u);
    }
}

// Before the cloud save's login has found the player's persona.
class PaymentWithoutLogin : public PayFixture {
  public:
    // The fixture's constructor runs before SetUp, which reads `login_`; setting it in the test
    // body would be too late.
    PaymentWithoutLogin() { login_ = false; }
};

TEST_F(PaymentWithoutLogin, NoPersonaSendsNoOrder) {
    ExpectLog empty("[Pub_Pay] personId is empty");
    // With the merchant key in place, the missing persona is what stops the WeChat purchase.
    SetKey();
    SDKPayment::Instance().CreateAliPayOrder(Order());
    EXPECT_EQ(failed_, 1) << "at once";
    // This second purchase is refused for its own missing persona and not as one already under
    // way, so the first refusal has left the desk free. The counter runs on from 1 to 2.
    SDKPayment::Instance().CreateWechatOrder(Order());
    EXPECT_EQ(failed_, 2);
    h_->Frames(5);
    EXPECT_EQ(ok_, 0);
    EXPECT_EQ(empty.Count(), 2);
    EXPECT_TRUE(server_->Requests().empty());
    // The persona is checked before the WeChat bridge is initialised, not merely before the order
    // is sent.
    EXPECT_TRUE(platform::WechatBridge::InitCalls().empty());
}

TEST_F(Payment, AlipayPurchaseSendsTheOrderAndQueriesAlipaysTradeNumber) {
    SDKPayment::Instance().CreateAliPayOrder(Order());
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(ok_, 1);
    EXPECT_EQ(failed_, 0);
    auto req = server_->Requests();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0].path, "/alipayAppPay");
    // The body is compared as text, so the order of the keys and the absence of spaces count too.
    // `extData` travels in the Alipay order; the WeChat order leaves it out and hands it to the
    // payment app instead.
    EXPECT_EQ(req[0].body,
              R"({"totalAmount":600,"subject":"金币礼包","productSlug":"gold_60","productName":"60金币",)"
              R"("personaId":")" +
                  persona_ + R"(","outTradeNo":"T0001","extData":"ext-1"})");
    EXPECT_EQ(req[1].path, "/alipayTradeQuery");
    EXPECT_EQ(req[1].body, R"({"outTradeNo":"T0001"})");
    // The pay task got the server's reply text whole.
    ASSERT_EQ(platform::AlipaySdk::Orders().size(), 1u);
    // `rfind` with position 0 can only match at the very start, so this is a prefix test: the text
    // begins with the app id and the business content.
    EXPECT_EQ(platform::AlipaySdk::Orders()[0].rfind("app_id=2021000000000000&biz_content=", 0), 0u);
    // The order request may take 3 s and the trade query 30 s. The client records what the game
    // asked for, not the shortened timeout used on held paths.
    const std::vector<std::pair<std::string, double>> asked = {{"/alipayAppPay", 3},
                                                               {"/alipayTradeQuery", 30}};
    EXPECT_EQ(client_->Asked(), asked);
    EXPECT_TRUE(h_->LogContains("[Pub_Pay] CheckAliPayTradeStatus status:TRADE_SUCCESS"));
    EXPECT_TRUE(h_->LogContains("[Pub_Pay] Send out goods invoke"));
    EXPECT_EQ(platform::MinorSpending::Reports(), std::vector<int32_t>{600});
}

TEST_F(Payment, ConfirmedPurchaseIsTrackedOnce) {
    SetKey();
    SDKPayment::Instance().CreateWechatOrder(Order("W0001", 1200));
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(ok_, 1);
    // Leaves time for a repeated event to reach the journal before it is read.
    h_->Frames(2);
    // The ordered type keeps keys as they were inserted, which the text comparisons below rely on:
    // "reason" comes before "method", whereas plain nlohmann::json would sort them.
    nlohmann::ordered_json pay, dryRun, add, recharge;
    int recharges = 0;
    for (auto& e : platform::TrackerJournal::Entries()) {
        if (e["tracker"] != "GravitySDK") continue;
        if (e["op"] == "pay") pay = e;
        if (e["op"] == "dryRun") dryRun = e["props"];
        // `userAdd` may carry other properties as well, so only the entry with `iapRevenue` is
        // taken.
        if (e["op"] == "userAdd" && e["props"].contains("iapRevenue")) add = e["props"];
        if (e["name"] == "recharge_success") {
            recharge = e["props"];
            // The variables above hold just the last match and would hide a duplicate, so the
            // event is counted separately.
            ++recharges;
        }
    }
    EXPECT_EQ(recharges, 1);
    EXPECT_EQ(pay["name"], "W0001");
    EXPECT_EQ(pay["props"].dump(), R"({"amount":1200,"currency":"CNY","reason":"游戏内购","method":"微信"})");
    // The amount is 1200 and the item count 60, so a mix-up of the two would show. The log line
    // checked below splits the slug gold_60 into the type gold and the number 60.
    EXPECT_EQ(
        dryRun.dump(),
        R"({"name":"60金币","id":"gold_60","num":60,"channel":"微信","currency":"¥","traceId":"trace-W0001"})");
    EXPECT_EQ(add.dump(), R"({"iapRevenue":1200,"iapNum":1})");
    EXPECT_EQ(recharge.dump(), R"({"orderId":"W0001","amount":1200,"method":"微信","name":"60金币"})");
    EXPECT_TRUE(h_->LogContains("[Pub_Pay] QueryDryRunCallback onTrackPay"));
    EXPECT_TRUE(h_->LogContains(
        "[Pub_Pay] ReportPayEvent totalAmount:1200 itemType:gold name:60金币 slug:gold_60 itemNum:60 "
        "outTradeNo:W0001 chooseMethod:微信"));
}

TEST_F(Payment, WechatPurchaseIsSignedWithTheStoredKey) {
    SetKey();
    // The start is deliberately 123 ms past a whole second: dividing 1798761600123 by 1000 leaves
    // a remainder, so a timestamp carrying a fraction would be noticed.
    eng::Time::SetWallClockStart(1798761600123);  // 2027-01-01 00:00:00.123 UTC
    SDKPayment::Instance().CreateWechatOrder(Order("W0002", 1));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(ok_, 1);
    auto req = server_->Requests();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0].body,
              R"({"totalAmount":1,"subject":"金币礼包","productSlug":"gold_60","productName":"60金币",)"
              R"("personaId":")" +
                  persona_ + R"(","outTradeNo":"W0002"})");
    EXPECT_EQ(req[1].path, "/wxpayTradeQuery");
    EXPECT_EQ(req[1].body, R"({"outTradeNo":"W0002"})");
    EXPECT_EQ(platform::WechatBridge::InitCalls(), std::vector<std::string>{"wx-app-1"});
    auto pays = platform::WechatBridge::PayCalls();
    ASSERT_EQ(pays.size(), 1u);
    const auto& a = pays[0];
    // The arguments are, in order: partner id, prepay id, nonce, timestamp, signature and the
    // order's extData.
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0], "partner-1");
    EXPECT_EQ(a[1], "wx27W0002");
    EXPECT_EQ(a[2].size(), 32u);
    EXPECT_EQ(a[2].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos);
    // Whole seconds of the clock at signing, no fraction.
    EXPECT_EQ(a[3].find_first_not_of("0123456789"), std::string::npos) << a[3];
    // The clock moves on while the order is fetched, hence a window of ten seconds. A timestamp in
    // milliseconds would have 13 digits and land far above the upper bound.
    EXPECT_GE(std::stoll(a[3]), 1798761600);
    EXPECT_LE(std::stoll(a[3]), 1798761610);
    EXPECT_EQ(a[5], "ext-1");
    // The signed text is app id, timestamp, nonce and prepay id, each closed by a line feed. The
    // timestamp comes before the nonce here, though the pay call passes them the other way round.
    const std::string signText = "wx-app-1\n" + a[3] + "\n" + a[2] + "\nwx27W0002\n";
    EXPECT_TRUE(key_.Verify(signText, a[4]));
    EXPECT_FALSE(key_.Verify(signText.substr(0, signText.size() - 1), a[4]))
        << "the last line feed is signed";
    EXPECT_TRUE(h_->LogContains("[Pub_Pay] call wechat pay prepayId:wx27W0002 nonceStr:" + a[2] +
                                " timestamp:" + a[3] + " signStr:" + a[4]));
    // Signing puts the nonce, timestamp and signature in the log on purpose; the PEM header of the
    // private key must not appear in any line, including those logged before this purchase.
    for (auto& line : h_->LogLines()) EXPECT_EQ(line.find("PRIVATE KEY"), std::string::npos);
}

// Only a readable result of -1 ends a WeChat purchase as failed. For anything else the app's word
// is not final and the order server's answer to the trade query decides, so a garbled reply cannot
// lose a payment.
TEST_F(Payment, WechatRepliesOtherThanFailureGoToTheTradeQuery) {
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        bool unreadable;
    };
    // The string "-1" is not the number -1: it counts as unreadable and goes to the query. In the
    // last row the first reply is acted on, and the late failure finds nothing pending.
    const std::vector<Case> cases = {
        {"result 0", {R"({"result":0,"err":""})"}, false},
        {"another code", {R"({"result":7})"}, false},
        {"no result reads as 0", {R"({"err":"x"})"}, false},
        {"not JSON: asked, not lost", {"<<garbled>>"}, true},
        {"result of the wrong kind", {R"({"result":"-1"})"}, true},
        {"a repeated reply acts once", {R"({"result":0})", R"({"result":-1,"err":"late"})"}, false},
    };
    ExpectLog unreadable("[Pub_Pay] wechat reply is not readable");
    SetKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ok_ = failed_ = 0;
        // The kept orders are not cleared between cases: each confirmed purchase has to take its
        // own entry away.
        server_->ClearRequests();
        const size_t from = h_->LogLines().size();
        WechatScript s;
        s.replies = c.replies;
        platform::WechatBridge::Script(s);
        SDKPayment::Instance().CreateWechatOrder(Order());
        ASSERT_TRUE(RunToEnd());
        h_->Frames(3);
        EXPECT_EQ(ok_, 1);
        EXPECT_EQ(failed_, 0);
        EXPECT_EQ(server_->Paths(), (std::vector<std::string>{"/wxpayAppPay", "/wxpayTradeQuery"}));
        EXPECT_EQ(LogHas(from, "wechat reply is not readable"), c.unreadable);
        // Only the row with two replies may log this; the second reply arrives after the first has
        // ended the wait.
        EXPECT_EQ(LogHas(from, "wechat reply without a pending payment"), c.replies.size() > 1);
        EXPECT_FALSE(WXPay::Pending());
    }
}

TEST_F(Payment, WXPayIsOneObjectAndReadsReplies) {
    WXPay* first = &WXPay::Instance();
    EXPECT_EQ(&WXPay::Instance(), first);
    // Replies from the Java side are addressed by object name, so a lookup of `_OBJ_NAME` must
    // lead to this very object.
    EXPECT_EQ(h_->Find(WXPay::_OBJ_NAME), first->gameObject());
    struct Case {
        const char* text;
        std::optional<WXPay::JsonObject> want;
    };
    // A missing or null field falls back to 0 or empty text, while a value of the wrong kind makes
    // the whole reply unreadable. 2147483648 is one more than a 32-bit signed integer can hold, so
    // it is rejected and not wrapped to a negative result.
    const std::vector<Case> cases = {
        {R"({"result":-1,"err":"签名错误"})", WXPay::JsonObject{-1, "签名错误"}},
        {R"({"err":"x"})", WXPay::JsonObject{0, "x"}},
        {R"({"result":null,"err":null})", WXPay::JsonObject{0, ""}},
        {R"({"result":2147483648})", std::nullopt},
        {R"({"result":1.5})", std::nullopt},
        {R"([1])", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = WXPay::JsonObject::Parse(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->result, c.want->result);
            EXPECT_EQ(got->err, c.want->err);
        }
    }
}

TEST_F(Payment, ASecondPurchaseWhileOneIsUnderWayIsIgnoredAndTheFirstEndsOnItsOwn) {
    SetKey();
    WechatScript silent;
    // With no replies scripted, the bridge takes the pay call and stays silent, which holds the
    // purchase open.
    silent.replies = {};
    platform::WechatBridge::Script(silent);
    SDKPayment::Instance().CreateWechatOrder(Order("W1"));
    h_->Frames(5);
    // The overlap has to happen while the payment app is being waited for; without this check the
    // later purchases might meet an earlier step.
    ASSERT_TRUE(WXPay::Pending());
    SDKPayment::Instance().CreateAliPayOrder(Order("A2"));
    SDKPayment::Instance().CreateWechatOrder(Order("W3"));
    h_->Frames(5);
    EXPECT_EQ(failed_, 0) << "the player is not told a payment failed while one goes on";
    // Neither ignored purchase reached the server: there is one order request, from W1.
    EXPECT_EQ(server_->Paths(), std::vector<std::string>{"/wxpayAppPay"});
    EXPECT_TRUE(h_->LogContains("[Pub_Pay] a purchase is already under way; A2 ignored"));
    // The first purchase still hears its reply.
    eng::java::SendMessage(WXPay::_OBJ_NAME, "PaymentCallback", R"({"result":0})");
    ASSERT_TRUE(h_->RunUntil([&] { return ok_ == 1; }, 60));
    h_->Frames(3);
    EXPECT_EQ(failed_, 0);
    EXPECT_EQ(server_->Paths(), (std::vector<std::string>{"/wxpayAppPay", "/wxpayTradeQuery"}));
}

TEST_F(Payment, AWechatReplyThatNeverComesFreesTheDeskAfterAMinuteAndTheOrderStaysKept) {
    ToastNotification* toast = ToastNotification::MakeDefault();
    SetKey();
    WechatScript silent;
    silent.replies = {};
    platform::WechatBridge::Script(silent);
    std::vector<PendingOrder> delivered;
    SDKPayment::SetDeliveryHook([&](const PendingOrder& o) { delivered.push_back(o); });
    SDKPayment::Instance().CreateWechatOrder(Order("W-SILENT"));
    // 59 s is just inside the one-minute limit, and the further 2 s bring the wait to 61 s, just
    // past it. Together the two checks pin the limit from both sides.
    h_->Seconds(59);
    EXPECT_TRUE(SDKPayment::Instance().Busy());
    EXPECT_EQ(ok_ + failed_ + kept_, 0);
    h_->Seconds(2);
    EXPECT_FALSE(SDKPayment::Instance().Busy());
    // The purchase ends as kept and not as failed, because silence does not prove that the player
    // has not paid.
    EXPECT_EQ(kept_, 1);
    EXPECT_EQ(failed_, 0);
    auto* message = toast->gameObject()->transform()->Find("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Find("Text")->gameObject()->GetComponent<eng::ui::CanvasText>()->text,
              "支付结果确认中，确认后将自动发放");
    ASSERT_EQ(PendingOrders::Load().size(), 1u);
    EXPECT_EQ(PendingOrders::Load()[0].orderNo, "W-SILENT");
    // A reply that comes after is dropped; the order server decides.
    eng::java::SendMessage(WXPay::_OBJ_NAME, "PaymentCallback", R"({"result":0})");
    h_->Frames(3);
    EXPECT_EQ(ok_, 0);
    EXPECT_TRUE(h_->LogContains("[Pub_Pay] wechat reply without a pending payment"));
    // The next purchase asks about it first, and it is delivered once.
    platform::WechatBridge::Reset();
    // Two orders finish here: `ok_` counts A-NEXT through its own callback, while W-SILENT arrives
    // through the delivery hook. Both conditions are awaited, so the test does not depend on which
    // comes first.
    SDKPayment::Instance().CreateAliPayOrder(Order("A-NEXT"));
    ASSERT_TRUE(h_->RunUntil([&] { return ok_ == 1 && !delivered.empty(); }, 300));
    h_->Frames(3);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].orderNo, "W-SILENT");
    EXPECT_TRUE(PendingOrders::Load().empty());
}

// Where the order is at each step of a confirmed purchase: kept from the
// payment app's word on, granted once, gone only after the grant.
TEST_F(Payment, APaidOrderIsKeptFromThePaymentAppsWordUntilItsGrantIsSaved) {
    struct Seen {
        bool kept = false;
        bool marked = false;  // its grant mark is set
        int grants = 0;
    };
    const std::vector<PayStep> steps = {PayStep::Paid, PayStep::Query, PayStep::Granted, PayStep::Removed};
    // Matches `steps` by index. The entry is there from Paid on, is marked and granted by the time
    // Granted is reported, and is gone at Removed with the grant count still 1.
    const std::vector<Seen> want = {{true, false, 0}, {true, false, 0}, {true, true, 1}, {false, false, 1}};
    SetKey();
    for (bool wechat : {false, true}) {
        SCOPED_TRACE(wechat ? "wechat" : "alipay");
        ok_ = failed_ = kept_ = 0;
        std::map<PayStep, Seen> seen;
        // The hook serves as an observer here: it reads the kept orders at the moment each step is
        // reported. A failing ASSERT inside it leaves only the lambda, not the test.
        SDKPayment::SetPayFault([&](PayStep step, const std::string& no) {
            ASSERT_EQ(no, "T-STEPS");
            ASSERT_EQ(seen.count(step), 0u) << PayStepName(step) << " twice";
            Seen& s = seen[step];
            for (const auto& o : PendingOrders::Load()) {
                if (o.orderNo != no) continue;
                s.kept = true;
                s.marked = !o.grant.empty();
            }
            s.grants = ok_;
        });
        // The callback set below replaces the fixture's own, so it has to raise `ok_` itself.
        PayOrder order = Order("T-STEPS");
        // The grant saves the player's data, as the game's would.
        order.callback = [this] {
            ++ok_;
            GameData::Instance().AddGold(60);
            ASSERT_TRUE(GameData::Instance().Save());
        };
        Buy(wechat, std::move(order));
        ASSERT_TRUE(RunToEnd());
        // The hook refers to `seen`, which ends with this pass of the loop, so it must be removed
        // first.
        SDKPayment::SetPayFault(nullptr);
        EXPECT_EQ(ok_, 1);
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(PayStepName(steps[i]));
            ASSERT_EQ(seen.count(steps[i]), 1u);
            EXPECT_EQ(seen[steps[i]].kept, want[i].kept);
            EXPECT_EQ(seen[steps[i]].marked, want[i].marked);
            EXPECT_EQ(seen[steps[i]].grants, want[i].grants);
        }
    }
}

// A folder planted where the kept orders' file is written from: every write
// of it fails until it goes.
void BlockPendingOrders() {
    // The inner folder keeps the `.tmp` folder from being empty, so a plain remove of that path
    // cannot clear the block.
    std::filesystem::create_directories(PendingOrders::Path() + ".tmp/held");
}
void UnblockPendingOrders() {
    // `remove_all` takes the folder with its content and does nothing when it is absent, so this
    // may be called whether or not the block was set.
    std::filesystem::remove_all(PendingOrders::Path() + ".tmp");
}

// The grant of a confirmed trade runs while its purchase is under way and
// fails: the purchase still ends once (as an unanswered one, with its toast),
// the desk is free, and the order stays kept, unmarked, for a later grant.
TEST_F(Payment, AGrantThatFailsFreesTheDeskAndLeavesTheOrderKept) {
    // An exception whose text is empty must still be logged and handled as a failed grant.
    struct NoText : std::exception {
        const char* what() const noexcept override { return ""; }
    };
    struct Case {
        const char* name;
        std::function<void()> grant;
        std::string log;
        bool blockMark = false;  // the kept entry cannot be marked: nothing is granted
    };
    // The throwing rows cover an exception with text, one without, and an int that a handler for
    // std::exception would miss. The last row's grant must never run, so running it is itself the
    // failure.
    const std::vector<Case> cases = {
        {"throws", [] { throw std::runtime_error("the gold table is gone"); },
         "failed: the gold table is gone; kept for later"},
        {"throws without a text", [] { throw NoText(); }, "failed: ; kept for later"},
        {"throws what is not an exception", [] { throw 7; }, "failed: an exception of an unknown type"},
        {"the kept entry cannot be marked", [] { ADD_FAILURE() << "granted unmarked"; },
         "not granted yet: its kept entry could not be marked", true},
    };
    ExpectLog errors({"[Pub_Pay] the grant of order", "[Pub_Pay] pending orders could not be written",
                      "could not be marked"});
    ToastNotification* toast = ToastNotification::MakeDefault();
    SetKey();
    std::vector<PendingOrder> delivered;
    for (bool wechat : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(wechat ? "wechat: " : "alipay: ") + c.name);
            ok_ = failed_ = kept_ = 0;
            const size_t from = h_->LogLines().size();
            SDKPayment::SetPayFault([&](PayStep step, const std::string&) {
                // Blocking at Query, not earlier, lets the write at Paid succeed, so the order is
                // already kept and it is the later marking that fails.
                if (step == PayStep::Query && c.blockMark) BlockPendingOrders();
            });
            int grants = 0;
            PayOrder order = Order("T-GRANT");
            order.callback = [&] {
                ++grants;
                EXPECT_TRUE(SDKPayment::Instance().Busy()) << "granted while the purchase is under way";
                c.grant();
            };
            Buy(wechat, std::move(order));
            ASSERT_TRUE(RunToEnd());
            SDKPayment::SetPayFault(nullptr);
            // Must come before the recheck below, which has to change the file again to grant and
            // remove the order.
            UnblockPendingOrders();
            h_->Frames(3);
            EXPECT_FALSE(SDKPayment::Instance().Busy());
            EXPECT_EQ(kept_, 1);
            EXPECT_EQ(ok_ + failed_, 0);
            EXPECT_EQ(grants, c.blockMark ? 0 : 1);
            EXPECT_TRUE(LogHas(from, c.log)) << ::testing::PrintToString(LogSince(from));
            auto* message = toast->gameObject()->transform()->Find("Message");
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->Find("Text")->gameObject()->GetComponent<eng::ui::CanvasText>()->text,
                      "支付结果确认中，确认后将自动发放");
            const auto kept = PendingOrders::Load();
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].orderNo, "T-GRANT");
            EXPECT_EQ(kept[0].grant, "") << "asked about again, not taken for granted";
            // The next pass over the kept orders grants it, once.
            delivered.clear();
            SDKPayment::SetDeliveryHook([&](const PendingOrder& o) { delivered.push_back(o); });
            // The purchase's own callback has had its one chance, so the later grant goes through
            // the delivery hook. The recheck runs over several frames, so the engine is driven
            // until it completes.
            auto recheck = SDKPayment::Instance().RecheckPendingOrders();
            ASSERT_TRUE(h_->RunUntil([&] { return recheck.IsCompleted(); }, 300));
            ASSERT_EQ(delivered.size(), 1u);
            EXPECT_EQ(delivered[0].orderNo, "T-GRANT");
            EXPECT_TRUE(PendingOrders::Load().empty());
            // Taken off again so that the next row's purchase starts without it.
            SDKPayment::SetDeliveryHook(nullptr);
        }
}

// The kept orders' file cannot be written when the payment app reports the
// order paid: the confirmed trade is granted all the same, the failed write
// is said as a failed save is (once, and named at the end), and a grant that
// fails then keeps the order after all when the file can be written again.
TEST_F(Payment, AnOrderThatCannotBeKeptIsStillGrantedAndTheFailedWriteIsReported) {
    struct Case {
        const char* name;
        bool grantFails;  // ... once the file can be written again
    };
    const std::vector<Case> cases = {{"granted", false}, {"the grant fails", true}};
    ExpectLog errors({"[Pub_Pay] pending orders could not be written", "[Pub_Pay] order alipay T-UNKEPT",
                      "[Pub_Pay] the grant of order alipay T-UNKEPT failed"});
    // The game's handler toasts it; the end names every file on the list.
    std::vector<std::string> told;
    save::SetSaveFailureHandler([&](const save::FailedSave& f) { told.push_back(f.path); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ok_ = failed_ = kept_ = 0;
        const size_t from = h_->LogLines().size();
        // Blocked before the purchase starts, so already the write at the payment app's report
        // fails.
        BlockPendingOrders();
        PayOrder order = Order("T-UNKEPT");
        order.callback = [&] {
            ++ok_;
            if (!c.grantFails) return;
            // The block is lifted just before the throw: the failed grant then makes the purchase
            // try to keep the order once more, and this time the write works.
            UnblockPendingOrders();
            throw std::runtime_error("no gold today");
        };
        SDKPayment::Instance().CreateAliPayOrder(std::move(order));
        ASSERT_TRUE(RunToEnd());
        // Counts calls of the grant, not successes: it is raised before the throw, so the second
        // row has both `ok_` and `kept_` at 1.
        EXPECT_EQ(ok_, 1) << "granted at once";
        EXPECT_EQ(failed_, 0);
        EXPECT_EQ(kept_, c.grantFails ? 1 : 0);
        EXPECT_TRUE(
            LogHas(from, "[Pub_Pay] order alipay T-UNKEPT could not be kept in " + PendingOrders::Path()))
            << ::testing::PrintToString(LogSince(from));
        const auto kept = PendingOrders::Load();
        EXPECT_EQ(kept.size(), c.grantFails ? 1u : 0u);
        // Checked in the row where the file is still blocked, before the cleanup below makes it
        // writable.
        if (!c.grantFails) {
            EXPECT_NE(save::FailedSavesReport().find("the save file " + PendingOrders::Path() +
                                                     " could not be written"),
                      std::string::npos)
                << save::FailedSavesReport();
        }
        UnblockPendingOrders();
        // Needs the block lifted first. Writing an empty list drops the order the second row kept.
        PendingOrders::Save({});
    }
    EXPECT_EQ(told, std::vector<std::string>{PendingOrders::Path()}) << "said once";
}

TEST_F(Payment, RandomStringsAndOrderStrings) {
    EXPECT_EQ(SDKPayment::GenRandomString(0), "");
    EXPECT_EQ(SDKPayment::GenRandomString(-3), "");
    EXPECT_EQ(SDKPayment::GenRandomString(64).size(), 64u);
    // Two draws of 32 letters and digits are practically never equal, so a match means the
    // generator repeats itself.
    EXPECT_NE(SDKPayment::GenRandomString(32), SDKPayment::GenRandomString(32));
    struct Case {
        std::string order;
        std::optional<std::string> want;
    };
    // The trade number is read from the JSON inside `biz_content` after form decoding, where a
    // plus becomes a space: "T+1" gives "T 1". %E4%B8%AD is the UTF-8 form of one Chinese
    // character. A numeric trade number, cut-off JSON and an `out_trade_no` outside `biz_content`
    // give no value.
    const std::vector<Case> cases = {
        {"a=1&biz_content=" + FormEncode(R"({"out_trade_no":"T 9"})") + "&sign=x", "T 9"},
        {R"(biz_content={"out_trade_no":"T+1"})", "T 1"},
        {"biz_content=%7B%22out_trade_no%22%3A%22%E4%B8%AD%22%7D", "中"},
        {"biz_content=" + FormEncode(R"({"out_trade_no":5})"), std::nullopt},
        {"biz_content=%7B", std::nullopt},
        {"out_trade_no=T1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(SDKPayment::OrderTradeNo(c.order), c.want);
    }
}

}  // namespace
}  // namespace paytest
