#pragma once
// The Xiaomi channel build's publishing facade: binds the host activity and
// the game-center platform object, reports privacy consent, logs in and asks
// for the exit dialog. The SDK answers on its Java threads through the two
// proxies below; their handlers only log there, and a cancelled login or a
// confirmed exit queues the quit to the main thread. Nothing starts this
// facade in the vivo build.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "publishing/core/java_proxy.h"

namespace xiaomi {

struct MiAccountInfo {
    int64_t uid = 0;
    std::string sessionId;
    std::string nikename;  // the SDK's spelling

    // None for a null account object; else its fields "uid", "sessionId"
    // and "nikename".
    static std::optional<MiAccountInfo> parse(const eng::java::Value& account);
};

class IMiSDKLoginCallback {
  public:
    virtual ~IMiSDKLoginCallback() = default;
    virtual void FinishLoginProcess(int32_t code, const std::optional<MiAccountInfo>& account) = 0;
};
class IMiSDKExitCallback {
  public:
    virtual ~IMiSDKExitCallback() = default;
    virtual void OnExit(int32_t code) = 0;
};

// The caller's receiver of a channel payment's result (the SDK's code).
class IMiSDKPayCallback {
  public:
    virtual ~IMiSDKPayCallback() = default;
    virtual void FinishPayProcess(int32_t code) = 0;
};

class SDKAndroid : public Singleton<SDKAndroid> {
  public:
    static constexpr const char* kPlatformClass = "com.xiaomi.gamecenter.sdk.MiCommplatform";
    static constexpr const char* kLoginListener = "com.xiaomi.gamecenter.sdk.OnLoginProcessListener";
    static constexpr const char* kExitListener = "com.xiaomi.gamecenter.sdk.OnExitListner";

    // The login codes the handler tells apart.
    static constexpr int32_t kLoginSuccess = 0;
    static constexpr int32_t kLoginNetworkAbnormal = -18008;
    static constexpr int32_t kLoginInProgress = -18006;
    static constexpr int32_t kLoginCancel = -18004;
    static constexpr int32_t kLoginCancelShort = -12;
    static constexpr int32_t kExitConfirmed = 10001;

    // Set by Init: the host activity and the platform object of the SDK
    // (the channel payment calls through both). Main thread.
    eng::java::Value activity;
    eng::java::Value sdk;

    // Binds the activity and `sdk` (the platform's static "getInstance"),
    // logging each; a failing Java call is thrown on as JavaException.
    void Init();
    void OnUserAgreed();
    // "miLogin" / "miAppExit" with the bound activity and a new proxy that
    // forwards the answer to `callback` (an absent one ignores it).
    void OnStartLogin(std::shared_ptr<IMiSDKLoginCallback> callback);
    void OnAppExit(std::shared_ptr<IMiSDKExitCallback> callback);

    // "finishLoginProcess"(code, account object) -> FinishLoginProcess.
    class SDKLoginCallback : public JavaListenerProxy {
      public:
        explicit SDKLoginCallback(std::shared_ptr<IMiSDKLoginCallback> callback);
        std::shared_ptr<IMiSDKLoginCallback> loginCallback;

      protected:
        Methods JavaMethods() override;
    };
    // "onExit"(code) -> OnExit.
    class SDKExitCallback : public JavaListenerProxy {
      public:
        explicit SDKExitCallback(std::shared_ptr<IMiSDKExitCallback> callback);
        std::shared_ptr<IMiSDKExitCallback> callback;

      protected:
        Methods JavaMethods() override;
    };

    // --- channel payment (publishing/payment/mi_pay.cpp) ---
    static constexpr const char* kPayListener = "com.xiaomi.gamecenter.sdk.OnPayProcessListener";
    static constexpr const char* kBuyInfoClass = "com.xiaomi.gamecenter.sdk.entry.MiBuyInfo";
    static constexpr const char* kReportOrderClass = "com.xiaomi.gamecenter.sdk.entry.MiReportOrder";
    // "miUniPay" with the bound activity, the buy info and a new proxy that
    // hands the result to `callback` on the SDK's Java thread (an absent
    // one ignores it). A failing Java call is thrown on as JavaException.
    void OnProduceCodePay(const std::string& productCode, int32_t count, const std::string& cpOrderId,
                          const std::string& cpUserInfo, std::shared_ptr<IMiSDKPayCallback> callback);
    void OnAmountPay(int32_t amount, const std::string& cpOrderId, const std::string& cpUserInfo,
                     std::shared_ptr<IMiSDKPayCallback> callback);
    // "miReportOrder": whether the order's goods were handed out.
    void OnReportOrder(const std::string& cpOrderId, bool delivered, const std::string& errMsg);
    eng::java::Value createProductCodeBuyInfo(const std::string& productCode, int32_t count,
                                              const std::string& cpOrderId, const std::string& cpUserInfo);
    eng::java::Value createAmountBuyInfo(int32_t amount, const std::string& cpOrderId,
                                         const std::string& cpUserInfo);
    eng::java::Value createMiReportOrder(const std::string& cpOrderId, bool delivered,
                                         const std::string& errMsg);

    // "finishPayProcess"(code) -> FinishPayProcess.
    class SDKPayCallback : public JavaListenerProxy {
      public:
        explicit SDKPayCallback(std::shared_ptr<IMiSDKPayCallback> callback);
        std::shared_ptr<IMiSDKPayCallback> callback;

      protected:
        Methods JavaMethods() override;
    };

    // The publishing layer's handlers (on the SDK's Java thread).
    class PubMiLoginCallback : public IMiSDKLoginCallback {
      public:
        void FinishLoginProcess(int32_t code, const std::optional<MiAccountInfo>& account) override;
    };
    class PubMiExitCallback : public IMiSDKExitCallback {
      public:
        void OnExit(int32_t code) override;
    };

  private:
    friend class Singleton<SDKAndroid>;
    SDKAndroid() = default;
    const eng::java::Value& Sdk() const;
};

}  // namespace xiaomi
