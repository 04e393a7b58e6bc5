#pragma once
// Stand-ins of the payment side of the device: the Alipay SDK's pay task and
// the host application's WeChat Pay bridge behind the Java bridge, and the
// minor-protection service's spending check and spending report. Each
// answers the way the real one does (the pay task returns its result map to
// the caller; the WeChat bridge answers with a message to the named scene
// object from a Java thread; the spending check completes from a Java
// thread) and does what a test scripts; by default every payment goes
// through.
//
//  - "com.alipay.sdk.app.PayTask": constructed with the activity; "payV2"
//    (order string, show loading) returns a "java.util.HashMap" with
//    "resultStatus", "result" and "memo". Paid by default: status "9000" and
//    a result whose out_trade_no and total_amount are those of the order
//    string's biz_content.
//  - "com.wechatpay.WXBridge": static "InitSDK" (app id, object name) and
//    "Pay" (partner id, prepay id, nonce, time stamp, sign, extra data); each
//    scripted reply goes to the object as "PaymentCallback".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/java_bridge.h"
#include "engine/task.h"

namespace platform {

struct AlipayScript {
    std::string resultStatus = "9000";
    std::string memo;
    std::string code = "10000";
    std::string msg = "Success";
    // Answer with another out_trade_no than the order's.
    std::optional<std::string> outTradeNo;
    // The whole "result" text instead of the made one.
    std::optional<std::string> result;
    // "payV2" raises a Java exception.
    bool raise = false;
};

class AlipaySdk {
  public:
    static constexpr const char* kPayTaskClass = "com.alipay.sdk.app.PayTask";
    static void Install();
    static void Script(const AlipayScript& script);
    // The order strings "payV2" was given, in order.
    static std::vector<std::string> Orders();
    static void Reset();
};

struct WechatScript {
    // The replies to one "Pay", in order ("" none: the bridge stays silent).
    std::vector<std::string> replies = {R"({"result":0,"err":""})"};
    bool raiseInit = false;
    bool raisePay = false;
};

class WechatBridge {
  public:
    static constexpr const char* kClass = "com.wechatpay.WXBridge";
    static void Install();
    static void Script(const WechatScript& script);
    // "InitSDK" app ids and "Pay" argument lists, in order.
    static std::vector<std::string> InitCalls();
    static std::vector<std::vector<std::string>> PayCalls();
    static void Reset();
};

// The minor-protection service's answer to a spending check.
struct PayableAnswer {
    bool approved = false;
    std::string userId;
    std::string userType;
    int64_t monthlyConsumption = 0;  // fen spent this month so far
    std::string reason;
};

// The Xiaomi game center's payment, on its platform object
// "com.xiaomi.gamecenter.sdk.MiCommplatform" (platform/channel_accounts.h),
// with the buy-info and order-report objects "...sdk.entry.MiBuyInfo" and
// "...sdk.entry.MiReportOrder" (setters keep their value in a field of that
// name without "set"). In the journal of platform/sdk_script.h:
//   - "miUniPay"(activity, buy info, listener): key "mi.pay", the result
//     code ("0" usual; "raise" throws), answered as "finishPayProcess"(code);
//     journal "mi.pay productCode=.. count=.. cpOrderId=.. cpUserInfo=..
//     amount=..".
//   - "miReportOrder"(report): journal "mi.report cpOrderId=.. delivery=..
//     errMsg=..".
class MiPaySdk {
  public:
    static void Install();
    // Adds the two payment methods to the platform object's class.
    static void AddTo(eng::java::ClassDef& platformClass);
};

class MinorSpending {
  public:
    enum class Mode { Approve, Refuse, Raise };
    // May the player pay `amount` fen? Completes from a Java thread; faults
    // (std::runtime_error) when the service cannot answer.
    static eng::Task<PayableAnswer> CheckPayable(int32_t amount);
    // A payment of `amount` fen was made.
    static void ReportPayment(int32_t amount);
    static void SetMode(Mode mode);
    static std::vector<int32_t> Checks();
    static std::vector<int32_t> Reports();
    static void Reset();
};

}  // namespace platform
