// The Xiaomi channel payment of the Xiaomi facade (publishing/core/mi_sdk_android.h).
#include "publishing/core/mi_sdk_android.h"

namespace xiaomi {

using eng::java::Args;
using eng::java::Value;

// Fills the SDK's order object for a purchase by product code and count. OrThrow stops at the
// first Java call that fails, so a half-filled object never reaches the payment call.
Value SDKAndroid::createProductCodeBuyInfo(const std::string& productCode, int32_t count,
                                           const std::string& cpOrderId, const std::string& cpUserInfo) {
    Value info = eng::java::New(kBuyInfoClass).OrThrow();
    info.Call("setProductCode", productCode).OrThrow();
    info.Call("setCount", count).OrThrow();
    info.Call("setCpOrderId", cpOrderId).OrThrow();
    info.Call("setCpUserInfo", cpUserInfo).OrThrow();
    return info;
}

// The counterpart for a purchase by amount: it sets no product code and no count.
Value SDKAndroid::createAmountBuyInfo(int32_t amount, const std::string& cpOrderId,
                                      const std::string& cpUserInfo) {
    Value info = eng::java::New(kBuyInfoClass).OrThrow();
    info.Call("setAmount", amount).OrThrow();
    info.Call("setCpOrderId", cpOrderId).OrThrow();
    info.Call("setCpUserInfo", cpUserInfo).OrThrow();
    return info;
}

// The error text is set whether or not the order was delivered, so the caller decides what it
// holds on success.
Value SDKAndroid::createMiReportOrder(const std::string& cpOrderId, bool delivered,
                                      const std::string& errMsg) {
    Value report = eng::java::New(kReportOrderClass).OrThrow();
    report.Call("setCpOrderId", cpOrderId).OrThrow();
    report.Call("setDelivery", delivered).OrThrow();
    report.Call("setErrMsg", errMsg).OrThrow();
    return report;
}

// Returns once the SDK has taken the call; the outcome comes through the callback. The order
// object is built first, so if that throws, no listener is made and the callback never runs. A
// failing miUniPay call throws to the caller as well.
void SDKAndroid::OnProduceCodePay(const std::string& productCode, int32_t count, const std::string& cpOrderId,
                                  const std::string& cpUserInfo,
                                  std::shared_ptr<IMiSDKPayCallback> callback) {
    Value info = createProductCodeBuyInfo(productCode, count, cpOrderId, cpUserInfo);
    auto proxy = std::make_shared<SDKPayCallback>(std::move(callback));
    Sdk().Call("miUniPay", activity, info, proxy->Java()).OrThrow();
}

void SDKAndroid::OnAmountPay(int32_t amount, const std::string& cpOrderId, const std::string& cpUserInfo,
                             std::shared_ptr<IMiSDKPayCallback> callback) {
    Value info = createAmountBuyInfo(amount, cpOrderId, cpUserInfo);
    auto proxy = std::make_shared<SDKPayCallback>(std::move(callback));
    Sdk().Call("miUniPay", activity, info, proxy->Java()).OrThrow();
}

void SDKAndroid::OnReportOrder(const std::string& cpOrderId, bool delivered, const std::string& errMsg) {
    Value report = createMiReportOrder(cpOrderId, delivered, errMsg);
    Sdk().Call("miReportOrder", report).OrThrow();
}

SDKAndroid::SDKPayCallback::SDKPayCallback(std::shared_ptr<IMiSDKPayCallback> cb)
    : JavaListenerProxy(kPayListener), callback(std::move(cb)) {}

// The key is the Java method name the listener answers to, so it must match the interface exactly.
// The result code is passed on as it came, and a null callback drops it. The handler captures
// this, so it must not outlive the proxy.
JavaListenerProxy::Methods SDKAndroid::SDKPayCallback::JavaMethods() {
    return {{"finishPayProcess", [this](const Args& a) {
                 if (callback) callback->FinishPayProcess(JavaArg(a, 0).AsInt());
             }}};
}

}  // namespace xiaomi
