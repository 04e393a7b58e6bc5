/*
 * Sends payments to the Java bridge and hands its reply to the handler that Pay stored. Instance
 * creates the scene object that replies are addressed to and binds the message name to
 * PaymentCallback. The handler is static, shared by Pay, PaymentCallback and the reset hook.
 */
#include "publishing/payment/wx_pay.h"

#include "core/singleton.h"
#include "engine/invoke.h"
#include "engine/log.h"

WXPay& WXPay::Instance() {
    if (!_instance) {
        // Runs once per process, while the object below is made again whenever _instance is empty.
        static bool defined = [] {
            eng::Invoker::Define<WXPay>("PaymentCallback", &WXPay::PaymentCallback);
            // A new process (a test's reset) has no payment pending.
            SingletonRegistry::AddResetHook([] { paymentCallback = nullptr; });
            return true;
        }();
        (void)defined;
        eng::GameObject* go = eng::GameObject::Create(_OBJ_NAME);
        eng::GameObject::DontDestroyOnLoad(go);
        _instance = go->AddComponent<WXPay>();
    }
    return *_instance;
}

eng::java::Value WXPay::ExecutionAndroidApi(const std::string& javaClass, const std::string& method,
                                            const eng::java::Args& args) {
    eng::java::Value v = eng::java::GetJavaBridge()->CallStatic(javaClass, method, args);
    v.OrThrow();
    return v;
}

void WXPay::InitSDK(const std::string& appId) {
    ExecutionAndroidApi(_JAVA_CLASS, "InitSDK", {appId, _OBJ_NAME});
}

void WXPay::Pay(const std::string& partnerId, const std::string& prepayId, const std::string& nonceStr,
                const std::string& timeStamp, const std::string& sign, const std::string& ExtData,
                Callback callback) {
    // Stored before the call, so that a reply arriving while the bridge is still working finds its
    // handler.
    paymentCallback = std::move(callback);
    try {
        ExecutionAndroidApi(_JAVA_CLASS, "Pay", {partnerId, prepayId, nonceStr, timeStamp, sign, ExtData});
    } catch (...) {
        // No reply will come for a payment the bridge never took.
        paymentCallback = nullptr;
        throw;
    }
}

void WXPay::PaymentCallback(const std::string& json) {
    // Emptied before the handler runs, so that a handler that starts another payment keeps its new
    // callback.
    Callback handler = std::exchange(paymentCallback, nullptr);
    if (!handler) {
        eng::Log::Warning("[Pub_Pay] wechat reply without a pending payment, dropped: " + json);
        return;
    }
    std::optional<JsonObject> reply = JsonObject::Parse(json);
    if (!reply) {
        eng::Log::Error("[Pub_Pay] wechat reply is not readable: " + json);
        // Result 0 rather than -1, so the handler does not take an unreadable reply for a failed
        // payment.
        reply = JsonObject{0, "", false};
    }
    handler(*reply);
}
