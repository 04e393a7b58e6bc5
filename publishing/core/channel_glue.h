#pragma once
// The account and exit glue of the OPPO, QQ and Honor channel builds, and two
// small pieces of the publishing core that nothing in the vivo build calls.
// Each proxy implements a channel SDK's Java listener interface; its
// handlers log, and an exit queues the quit to the main thread (never quits
// on the Java thread itself).
#include <cstdint>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"
#include "publishing/core/java_proxy.h"

// Asks the application to quit from the main thread: queued now, done when
// the main thread drains the queue. `mainThreadLog`, when given, is logged
// there first.
void QueueAppQuit(const char* mainThreadLog = nullptr);

// --- OPPO ---

class IOPPOSDKExitCallback {
  public:
    virtual ~IOPPOSDKExitCallback() = default;
    virtual void exitGame() = 0;
};
class IOPPOSDKApiCallback {
  public:
    virtual ~IOPPOSDKApiCallback() = default;
    virtual void onSuccess(const std::string& resultMsg) = 0;
    virtual void onFailure(const std::string& resultMsg, int32_t resultCode) = 0;
};

// "com.nearme.game.sdk.callback.GameExitCallback": exitGame.
class OPPOSDKExitCallback : public JavaListenerProxy {
  public:
    static constexpr const char* kInterface = "com.nearme.game.sdk.callback.GameExitCallback";
    explicit OPPOSDKExitCallback(std::shared_ptr<IOPPOSDKExitCallback> callback);
    std::shared_ptr<IOPPOSDKExitCallback> callback;

  protected:
    Methods JavaMethods() override;
};
// "com.nearme.game.sdk.callback.ApiCallback": onSuccess(message),
// onFailure(message, code).
class OPPOSDKAPICallback : public JavaListenerProxy {
  public:
    static constexpr const char* kInterface = "com.nearme.game.sdk.callback.ApiCallback";
    explicit OPPOSDKAPICallback(std::shared_ptr<IOPPOSDKApiCallback> callback);
    std::shared_ptr<IOPPOSDKApiCallback> callback;

  protected:
    Methods JavaMethods() override;
};

class PubOppoExitCallback : public IOPPOSDKExitCallback {
  public:
    void exitGame() override;
};
class PubOppoAPICallback : public IOPPOSDKApiCallback {
  public:
    void onSuccess(const std::string& resultMsg) override;
    void onFailure(const std::string& resultMsg, int32_t resultCode) override;
};

class OppoSDKInstance : public Singleton<OppoSDKInstance> {
  public:
    static constexpr const char* kSdkClass = "com.nearme.game.sdk.GameCenterSDK";
    // Binds the game-center SDK and its instance, then "jumpLeisureSubject"().
    // A failing Java call is thrown on as JavaException.
    void JumpLeisureSubject();

    eng::java::Value _sdkClass;  // the class name once bound
    eng::java::Value _sdkInstance;

  private:
    friend class Singleton<OppoSDKInstance>;
    OppoSDKInstance() = default;
};

// --- QQ ---

namespace qq {
// "com.qorv.pub.qq.listener.ILoginResultListener": each answer only logs.
class LoginCallback : public JavaListenerProxy {
  public:
    static constexpr const char* kInterface = "com.qorv.pub.qq.listener.ILoginResultListener";
    LoginCallback() : JavaListenerProxy(kInterface) {}

  protected:
    Methods JavaMethods() override;
};
}  // namespace qq

// --- Honor ---

namespace honor {
// "com.hihonor.gamecenter.gcjointsdk.APICallback": the SDK start's answer.
class HonorSDKCallback : public JavaListenerProxy {
  public:
    static constexpr const char* kInterface = "com.hihonor.gamecenter.gcjointsdk.APICallback";
    HonorSDKCallback() : JavaListenerProxy(kInterface) {}

  protected:
    Methods JavaMethods() override;
};
// The anti-addiction fallback's exit: logs and queues the quit.
class HonorSDKAACallback : public JavaListenerProxy {
  public:
    static constexpr const char* kInterface =
        "com.hihonor.gamecenter.gcjointsdk.sdk.fallback.callback.AntiAddictionCallback";
    HonorSDKAACallback() : JavaListenerProxy(kInterface) {}

  protected:
    Methods JavaMethods() override;
};
}  // namespace honor

// --- publishing core pieces nothing calls ---

class VeskLoginUI : public Singleton<VeskLoginUI> {
  private:
    friend class Singleton<VeskLoginUI>;
    VeskLoginUI() = default;
};

class JsonLocal : public Singleton<JsonLocal> {
  public:
    static constexpr const char* kFileName = "sarneldata.json";
    // The text of "sarneldata.json" in the streaming-assets folder, or ""
    // when the file is not there.
    std::string ReadJson();

  private:
    friend class Singleton<JsonLocal>;
    JsonLocal() = default;
};
