/*
 * Plays the payment services: Java classes for Alipay, WeChat and Xiaomi, and a spending check for
 * minors called directly from C++. All but Xiaomi share the globals below under one mutex: scripts
 * and modes set the behaviour, calls are logged, and getters return copies of the logs. WeChat
 * replies and check results are sent only after the lock is released. Xiaomi payment uses
 * SdkScript's answers and journal instead, and needs both Install, for its data objects, and
 * AddTo, for the methods on the platform class.
 */
#include "platform/pay_sdks.h"

#include <cctype>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/java_bridge.h"
#include "platform/form_text.h"
#include "platform/sdk_script.h"

namespace platform {
namespace {
using eng::java::Args;
using eng::java::ObjectRef;
using eng::java::Value;

// Guards every global below. It is not recursive, so it must not be held while calling out to code
// that may come back into this file.
std::mutex gMutex;
AlipayScript gAlipay;
std::vector<std::string> gOrders;
WechatScript gWechat;
// The scene object named by the latest InitSDK; Pay sends its replies there.
std::string gWechatObject;
std::vector<std::string> gInits;
std::vector<std::vector<std::string>> gPays;
MinorSpending::Mode gMode = MinorSpending::Mode::Approve;
std::vector<int32_t> gChecks, gReports;

// The biz_content object of an app-pay order string ("k=v&k=v", form encoded).
nlohmann::json BizContent(const std::string& order) {
    size_t start = 0;
    while (start <= order.size()) {
        size_t end = order.find('&', start);
        std::string item = order.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Items are split at '&' before decoding, so an encoded '&' inside the value does not cut
        // it short. 12 is the length of "biz_content=". The parse is told not to throw, so broken
        // JSON, like a missing item, ends up as an empty object.
        if (item.rfind("biz_content=", 0) == 0) {
            nlohmann::json j = nlohmann::json::parse(FormDecode(item.substr(12)), nullptr, false);
            return j.is_object() ? j : nlohmann::json::object();
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return nlohmann::json::object();
}

Value PayV2(const ObjectRef&, const Args& a) {
    std::string order = a.empty() ? "" : a[0].AsString();
    AlipayScript s;
    {
        // The order is logged before the script can raise, so Orders() also lists payments that
        // failed. The script is copied so that the rest runs without the lock.
        std::lock_guard lock(gMutex);
        gOrders.push_back(order);
        s = gAlipay;
    }
    if (s.raise) throw eng::java::JavaException("java.lang.IllegalStateException: pay task failed");
    nlohmann::json biz = BizContent(order);
    std::string result = s.result.value_or("");
    // A scripted result wins, even an empty one. Otherwise only status "9000" gets a made result,
    // and any other status returns "".
    if (!s.result && s.resultStatus == "9000") {
        // Order number and amount are taken from the order itself and must be JSON strings there,
        // since value() throws on another type. For out_trade_no "A1" the trade_no is "2026A1",
        // and without one "20260". A scripted outTradeNo changes only the out_trade_no field, so
        // trade_no still follows the order.
        nlohmann::ordered_json r = {{"alipay_trade_app_pay_response",
                                     {{"code", s.code},
                                      {"msg", s.msg},
                                      {"app_id", "2021000000000000"},
                                      {"out_trade_no", s.outTradeNo.value_or(biz.value("out_trade_no", ""))},
                                      {"total_amount", biz.value("total_amount", "")},
                                      {"trade_no", "2026" + biz.value("out_trade_no", std::string("0"))}}},
                                    {"sign", "stand-in-signature"},
                                    {"sign_type", "RSA2"}};
        result = r.dump();
    }
    Value map = eng::java::New("java.util.HashMap");
    map.Call("put", "resultStatus", s.resultStatus);
    map.Call("put", "result", result);
    map.Call("put", "memo", s.memo);
    return map;
}
}  // namespace

void AlipaySdk::Install() {
    // Makes a repeated Install harmless: the class already registered stays in place.
    if (eng::java::Registry::Has(kPayTaskClass)) return;
    eng::java::ClassDef def;
    def.name = kPayTaskClass;
    def.constructor = [](const ObjectRef& self, const Args& a) {
        if (a.empty() || !a[0].IsObject())
            throw eng::java::JavaException("java.lang.NullPointerException: activity");
        self->Set("activity", a[0]);
    };
    def.methods["payV2"] = PayV2;
    eng::java::Registry::Register(std::move(def));
}
void AlipaySdk::Script(const AlipayScript& script) {
    std::lock_guard lock(gMutex);
    gAlipay = script;
}
std::vector<std::string> AlipaySdk::Orders() {
    std::lock_guard lock(gMutex);
    return gOrders;
}
void AlipaySdk::Reset() {
    std::lock_guard lock(gMutex);
    gAlipay = {};
    gOrders.clear();
}

void WechatBridge::Install() {
    if (eng::java::Registry::Has(kClass)) return;
    eng::java::ClassDef def;
    def.name = kClass;
    def.staticMethods["InitSDK"] = [](const Args& a) {
        std::lock_guard lock(gMutex);
        // Raising comes before the logging, so a refused init is missing from InitCalls() and the
        // earlier object name stays in force.
        if (gWechat.raiseInit)
            throw eng::java::JavaException("java.lang.IllegalStateException: WXAPI not registered");
        gInits.push_back(a.empty() ? "" : a[0].AsString());
        gWechatObject = a.size() > 1 ? a[1].AsString() : "";
        return Value();
    };
    def.staticMethods["Pay"] = [](const Args& a) {
        std::vector<std::string> replies;
        std::string object;
        {
            // Replies and object name are copied under the lock and sent after it is released, so
            // a receiver may call Pay or Script again without deadlock. As with init, a raised Pay
            // is not logged.
            std::lock_guard lock(gMutex);
            if (gWechat.raisePay)
                throw eng::java::JavaException("java.lang.IllegalStateException: WeChat is not installed");
            std::vector<std::string> call;
            for (const Value& v : a) call.push_back(v.AsString());
            gPays.push_back(std::move(call));
            replies = gWechat.replies;
            object = gWechatObject;
        }
        for (const std::string& reply : replies) {
            if (reply.empty()) continue;
            // The lambda borrows object and reply by reference, which relies on RunOnJavaThread
            // finishing it before returning.
            eng::java::RunOnJavaThread([&] { eng::java::SendMessage(object, "PaymentCallback", reply); });
        }
        return Value();
    };
    eng::java::Registry::Register(std::move(def));
}
void WechatBridge::Script(const WechatScript& script) {
    std::lock_guard lock(gMutex);
    gWechat = script;
}
std::vector<std::string> WechatBridge::InitCalls() {
    std::lock_guard lock(gMutex);
    return gInits;
}
std::vector<std::vector<std::string>> WechatBridge::PayCalls() {
    std::lock_guard lock(gMutex);
    return gPays;
}
void WechatBridge::Reset() {
    std::lock_guard lock(gMutex);
    gWechat = {};
    gWechatObject.clear();
    gInits.clear();
    gPays.clear();
}

void MiPaySdk::Install() {
    // Builds a class of setters only: "setCount" stores into the field "Count", capital kept. The
    // journal code in AddTo reads these same names.
    auto fields = [](const char* cls, std::initializer_list<const char*> names) {
        eng::java::ClassDef def;
        def.name = cls;
        for (const char* n : names) def.methods[std::string("set") + n] = standin::Store(n);
        eng::java::Registry::Register(std::move(def));
    };
    fields("com.xiaomi.gamecenter.sdk.entry.MiBuyInfo",
           {"ProductCode", "Count", "CpOrderId", "CpUserInfo", "Amount"});
    fields("com.xiaomi.gamecenter.sdk.entry.MiReportOrder", {"CpOrderId", "Delivery", "ErrMsg"});
}

void MiPaySdk::AddTo(eng::java::ClassDef& mi) {
    // Writes a field as text whatever its type: a Delivery of true gives "true" and a Count of 2
    // gives "2". A null object is allowed, which lets miUniPay journal a call before it checks its
    // argument.
    auto text = [](const ObjectRef& o, const char* field) {
        Value v = o ? o->Get(field) : Value();
        if (v.IsBool()) return std::string(v.AsBool() ? "true" : "false");
        if (v.IsInt() || v.IsLong()) return std::to_string(v.AsLong());
        return v.AsString();
    };
    mi.methods["miUniPay"] = [text](const ObjectRef&, const Args& a) {
        ObjectRef info = standin::Arg(a, 1).AsObject();
        Value listener = standin::Arg(a, 2);
        // The answer is taken and the call journaled before either exception, so a payment that
        // throws still uses up its answer and leaves a line.
        const std::string answer = SdkScript::Next("mi.pay", "0");
        SdkScript::Record("mi.pay productCode=" + text(info, "ProductCode") +
                          " count=" + text(info, "Count") + " cpOrderId=" + text(info, "CpOrderId") +
                          " cpUserInfo=" + text(info, "CpUserInfo") + " amount=" + text(info, "Amount"));
        if (answer == "raise")
            throw eng::java::JavaException("java.lang.IllegalStateException: not logged in");
        if (!info || info->className() != "com.xiaomi.gamecenter.sdk.entry.MiBuyInfo")
            throw eng::java::JavaException("java.lang.IllegalArgumentException: buy info");
        // Converted here so that an answer that is no number fails in the caller. The 0 returned
        // below is not the payment's outcome; that comes later through finishPayProcess.
        const int32_t code = std::stoi(answer);
        SdkScript::AnswerLater([listener, code] { listener.Call("finishPayProcess", code); });
        return Value(int32_t{0});
    };
    mi.methods["miReportOrder"] = [text](const ObjectRef&, const Args& a) {
        ObjectRef report = standin::Arg(a, 0).AsObject();
        SdkScript::Record("mi.report cpOrderId=" + text(report, "CpOrderId") +
                          " delivery=" + text(report, "Delivery") + " errMsg=" + text(report, "ErrMsg"));
        return Value();
    };
}

// The mode alone decides; the amount is logged but never weighed against a limit. Mode and total
// are read under one lock, so a later SetMode does not affect a check already begun.
eng::Task<PayableAnswer> MinorSpending::CheckPayable(int32_t amount) {
    eng::TaskCompletionSource<PayableAnswer> src;
    Mode mode;
    int64_t spent = 0;
    {
        std::lock_guard lock(gMutex);
        gChecks.push_back(amount);
        mode = gMode;
        // Sums the payments reported since the last Reset, without the amount now being asked
        // about: reports of 600 and 3000 give a monthlyConsumption of 3600.
        for (int32_t r : gReports) spent += r;
    }
    eng::java::RunOnJavaThread([&] {
        if (mode == Mode::Raise) {
            src.SetException(
                std::make_exception_ptr(std::runtime_error("minor protection: service unavailable")));
            return;
        }
        PayableAnswer a;
        a.approved = mode == Mode::Approve;
        a.userId = "stand-in-user";
        a.userType = a.approved ? "adult" : "minor";
        a.monthlyConsumption = spent;
        a.reason = a.approved ? "" : "monthly limit reached";
        src.SetResult(a);
    });
    return src.task();
}
void MinorSpending::ReportPayment(int32_t amount) {
    std::lock_guard lock(gMutex);
    gReports.push_back(amount);
}
void MinorSpending::SetMode(Mode mode) {
    std::lock_guard lock(gMutex);
    gMode = mode;
}
std::vector<int32_t> MinorSpending::Checks() {
    std::lock_guard lock(gMutex);
    return gChecks;
}
std::vector<int32_t> MinorSpending::Reports() {
    std::lock_guard lock(gMutex);
    return gReports;
}
// Also brings monthlyConsumption back to 0, since that is computed from the reports cleared here.
void MinorSpending::Reset() {
    std::lock_guard lock(gMutex);
    gMode = Mode::Approve;
    gChecks.clear();
    gReports.clear();
}

}  // namespace platform
