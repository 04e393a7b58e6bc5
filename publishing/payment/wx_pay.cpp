#include "publishing/payment/wx_pay.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "core/singleton.h"
#include "engine/invoke.h"
#include "engine/log.h"

std::optional<WXPay::JsonObject> WXPay::JsonObject::Parse(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    JsonObject o;
    if (auto r = j.find("result"); r != j.end() && !r->is_null()) {
        if (!r->is_number_integer()) return std::nullopt;
        if (r->is_number_unsigned()
                ? r->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                : (r->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                   r->get<int64_t>() > std::numeric_limits<int32_t>::max()))
            return std::nullopt;
        o.result = static_cast<int32_t>(r->get<int64_t>());
    }
    if (auto e = j.find("err"); e != j.end() && !e->is_null()) {
        if (!e->is_string()) return std::nullopt;
        o.err = e->get<std::string>();
    }
    return o;
}

WXPay& WXPay::Instance() {
    if (!_instance) {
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
    Callback handler = std::exchange(paymentCallback, nullptr);
    if (!handler) {
        eng::Log::Warning("[Pub_Pay] wechat reply without a pending payment, dropped: " + json);
        return;
    }
    std::optional<JsonObject> reply = JsonObject::Parse(json);
    if (!reply) {
        eng::Log::Error("[Pub_Pay] wechat reply is not readable: " + json);
        reply = JsonObject{0, "", false};
    }
    handler(*reply);
}
