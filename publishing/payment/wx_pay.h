#pragma once
// The game's end of the host application's WeChat Pay bridge (a Java class
// with static methods): the bridge is told the name of the scene object to
// answer to ("WXPayHelper", made on first use and kept across scene loads),
// and answers each payment with the message "PaymentCallback" carrying the
// reply as JSON text, on the main thread.
//
// One payment is pending at a time: its reply handler runs for the first
// reply only and is then let go, so a repeated reply is logged and dropped.
// A reply that is not readable JSON still reaches the handler, marked
// unreadable, so that the payment goes on to the trade query instead of
// being lost.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/java_bridge.h"
#include "engine/object.h"

class WXPay : public eng::Component {
    QORV_COMPONENT(WXPay)
  public:
    static constexpr const char* _OBJ_NAME = "WXPayHelper";
    static constexpr const char* _JAVA_CLASS = "com.wechatpay.WXBridge";

    // The bridge's reply: `result` -1 means the payment failed.
    struct JsonObject {
        int32_t result = 0;
        std::string err;
        bool readable = true;  // false: the reply was not a JSON object of these
        // Reads a reply; nullopt for text that is not a JSON object with an
        // integer `result` (absent reads as 0) and a text `err` (absent: "").
        static std::optional<JsonObject> Parse(const std::string& text);
    };
    using Callback = std::function<void(const JsonObject&)>;

    WXPay() = default;
    WXPay(const WXPay&) = default;

    static WXPay& Instance();

    // Both raise eng::java::JavaException when the bridge call fails.
    void InitSDK(const std::string& appId);
    void Pay(const std::string& partnerId, const std::string& prepayId, const std::string& nonceStr,
             const std::string& timeStamp, const std::string& sign, const std::string& ExtData,
             Callback callback);
    // The bridge's message.
    void PaymentCallback(const std::string& json);
    // A reply handler is waiting.
    static bool Pending() { return static_cast<bool>(paymentCallback); }
    // Gives up on the pending payment's reply: one that comes after is
    // logged and dropped.
    static void ForgetPending() { paymentCallback = nullptr; }

    // A static method of a Java class; its error passes on as JavaException.
    static eng::java::Value ExecutionAndroidApi(const std::string& javaClass, const std::string& method,
                                                const eng::java::Args& args);

  private:
    static inline eng::Ref<WXPay> _instance;
    static inline Callback paymentCallback;
};

// The place of the iOS in-app purchase manager; it has no behaviour.
class IOSIAPMgr : public eng::Component {
    QORV_COMPONENT(IOSIAPMgr)
  public:
    IOSIAPMgr() = default;
    IOSIAPMgr(const IOSIAPMgr&) = default;
};
