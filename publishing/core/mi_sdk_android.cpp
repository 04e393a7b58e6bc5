/*
 * Talks to the Xiaomi platform object through Java and reports login and exit results to C++
 * callbacks. Init must come first: it stores the activity and the platform instance that the later
 * calls use. Each request wraps its callback in a listener proxy, which unpacks the Java arguments
 * before passing them on. The two Pub callbacks at the end turn the result codes into log lines or
 * a request to quit.
 */
#include "publishing/core/mi_sdk_android.h"

#include <stdexcept>

#include "engine/log.h"
#include "publishing/core/channel_glue.h"
#include "publishing/core/sdk_android.h"

namespace xiaomi {

using eng::java::Args;
using eng::java::Value;

// Gives no account for anything but a Java object, while an object with an unreadable field throws
// instead of yielding a half-filled result.
std::optional<MiAccountInfo> MiAccountInfo::parse(const Value& account) {
    if (!account.IsObject()) return std::nullopt;
    MiAccountInfo info;
    info.uid = account.Get("uid").OrThrow().AsLong();
    info.sessionId = account.Get("sessionId").OrThrow().AsString();
    info.nikename = account.Get("nikename").OrThrow().AsString();
    return info;
}

const Value& SDKAndroid::Sdk() const {
    // Stops a request made before Init, or after one that brought no instance, ahead of any Java
    // call.
    if (!sdk.IsObject())
        throw std::runtime_error("Object reference not set to an instance of an object (sdk)");
    return sdk;
}

void SDKAndroid::Init() {
    // Fetched once and kept, so later requests pass this same activity until Init runs again.
    activity = PubUtils::GetCurrentActivity().OrThrow();
    eng::Log::Info("activity : " + JavaLogText(activity));
    eng::java::Class platform(kPlatformClass);
    // Checked first so that a build without the platform class fails with the class name in the
    // message.
    if (!platform.Exists())
        throw eng::java::JavaException("ClassNotFoundException: " + std::string(kPlatformClass));
    eng::Log::Info("sdkClass : " + std::string(kPlatformClass));
    sdk = platform.CallStatic("getInstance").OrThrow();
    eng::Log::Info("sdk : " + JavaLogText(sdk));
}

void SDKAndroid::OnUserAgreed() {
    Sdk().Call("onUserAgreed", activity).OrThrow();
}

void SDKAndroid::OnStartLogin(std::shared_ptr<IMiSDKLoginCallback> callback) {
    // The local pointer ends with this method; from then on the Java half handed over below keeps
    // the proxy, and with it the callback.
    auto proxy = std::make_shared<SDKLoginCallback>(std::move(callback));
    Sdk().Call("miLogin", activity, proxy->Java()).OrThrow();
}

void SDKAndroid::OnAppExit(std::shared_ptr<IMiSDKExitCallback> callback) {
    auto proxy = std::make_shared<SDKExitCallback>(std::move(callback));
    Sdk().Call("miAppExit", activity, proxy->Java()).OrThrow();
}

SDKAndroid::SDKLoginCallback::SDKLoginCallback(std::shared_ptr<IMiSDKLoginCallback> callback)
    : JavaListenerProxy(kLoginListener), loginCallback(std::move(callback)) {}

JavaListenerProxy::Methods SDKAndroid::SDKLoginCallback::JavaMethods() {
    return {{"finishLoginProcess", [this](const Args& a) {
                 // A request made without a callback is allowed, and its result is dropped.
                 if (!loginCallback) return;
                 loginCallback->FinishLoginProcess(JavaArg(a, 0).AsInt(),
                                                   MiAccountInfo::parse(JavaArg(a, 1)));
             }}};
}

SDKAndroid::SDKExitCallback::SDKExitCallback(std::shared_ptr<IMiSDKExitCallback> cb)
    : JavaListenerProxy(kExitListener), callback(std::move(cb)) {}

JavaListenerProxy::Methods SDKAndroid::SDKExitCallback::JavaMethods() {
    return {{"onExit", [this](const Args& a) {
                 if (callback) callback->OnExit(JavaArg(a, 0).AsInt());
             }}};
}

void SDKAndroid::PubMiLoginCallback::FinishLoginProcess(int32_t code,
                                                        const std::optional<MiAccountInfo>& account) {
    switch (code) {
        case kLoginSuccess:
            // The session id is the account's secret: never logged.
            eng::Log::Info("[Pub_Mi] login success, uid: " +
                           (account ? std::to_string(account->uid) : "none"));
            return;
        case kLoginNetworkAbnormal:
            eng::Log::Info("[Pub_Mi] device network status is abnormal");
            return;
        case kLoginInProgress:
            eng::Log::Info("[Pub_Mi] login operation in progress");
            return;
        // Both cancel codes are treated alike and request a quit; the network, in-progress and
        // unknown codes are merely logged and leave the game running.
        case kLoginCancel:
        case kLoginCancelShort:
            eng::Log::Info("[Pub_Mi] cancel login");
            QueueAppQuit();
            return;
        default:
            eng::Log::Info("[Pub_Mi] login failed: code=" + std::to_string(code));
    }
}

void SDKAndroid::PubMiExitCallback::OnExit(int32_t code) {
    // Any code other than kExitConfirmed counts as a refusal, so the game goes on.
    if (code == kExitConfirmed) {
        eng::Log::Info("[Pub_Mi] exit game");
        QueueAppQuit();
        return;
    }
    eng::Log::Info("[Pub_Mi] cannot exit game");
}

}  // namespace xiaomi
