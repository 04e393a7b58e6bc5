/*
 * Turns calls from the channel SDKs' Java listeners into log lines, C++ callbacks or a queued
 * quit. Each JavaMethods returns a table from Java method name to handler; the OPPO proxies pass
 * the call to a shared callback object, while the QQ and Honor handlers act on their own.
 * OppoSDKInstance works the other way and calls into Java, and JsonLocal just reads a file.
 */
#include "publishing/core/channel_glue.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/log.h"

using eng::java::Args;
using eng::java::Value;

void QueueAppQuit(const char* mainThreadLog) {
    // Copied because the lambda runs later, when the caller's pointer may no longer be valid. Null
    // becomes an empty string, which logs nothing.
    std::string line = mainThreadLog ? mainThreadLog : "";
    eng::MainThreadDispatcher::Enqueue([line] {
        if (!line.empty()) eng::Log::Info(line);
        eng::Application::Quit(0);
    });
}

// --- OPPO ---

OPPOSDKExitCallback::OPPOSDKExitCallback(std::shared_ptr<IOPPOSDKExitCallback> cb)
    : JavaListenerProxy(kInterface), callback(std::move(cb)) {}

// The handler captures `this`, so the table must not outlive the proxy. Without a callback the
// Java call is ignored.
JavaListenerProxy::Methods OPPOSDKExitCallback::JavaMethods() {
    return {{"exitGame", [this](const Args&) {
                 if (callback) callback->exitGame();
             }}};
}

OPPOSDKAPICallback::OPPOSDKAPICallback(std::shared_ptr<IOPPOSDKApiCallback> cb)
    : JavaListenerProxy(kInterface), callback(std::move(cb)) {}

JavaListenerProxy::Methods OPPOSDKAPICallback::JavaMethods() {
    return {{"onSuccess",
             [this](const Args& a) {
                 if (callback) callback->onSuccess(JavaArg(a, 0).AsString());
             }},
            {"onFailure", [this](const Args& a) {
                 if (callback) callback->onFailure(JavaArg(a, 0).AsString(), JavaArg(a, 1).AsInt());
             }}};
}

void PubOppoExitCallback::exitGame() {
    eng::Log::Error("[Pub] invoke exitGame");
    QueueAppQuit("This is executed from the main thread");
}

void PubOppoAPICallback::onSuccess(const std::string& resultMsg) {
    eng::Log::Error("[Pub] invoke onSuccess " + resultMsg);
}

void PubOppoAPICallback::onFailure(const std::string& resultMsg, int32_t resultCode) {
    eng::Log::Error("[Pub] invoke onFailure " + resultMsg + " " + std::to_string(resultCode));
}

void OppoSDKInstance::JumpLeisureSubject() {
    eng::java::Class sdk(kSdkClass);
    // Tested first, so a missing SDK is reported by class name before either member changes.
    if (!sdk.Exists()) throw eng::java::JavaException("ClassNotFoundException: " + std::string(kSdkClass));
    _sdkClass = Value(kSdkClass);
    // If this throws, _sdkClass is already set while _sdkInstance keeps its earlier value. A later
    // call fetches the instance anew.
    _sdkInstance = sdk.CallStatic("getInstance").OrThrow();
    _sdkInstance.Call("jumpLeisureSubject").OrThrow();
}

// --- QQ ---

JavaListenerProxy::Methods qq::LoginCallback::JavaMethods() {
    return {{"onLoginSuccess", [](const Args&) { eng::Log::Info("[Pub QQ] onLoginSuccess"); }},
            {"onAntiAddictionLoginLimit",
             [](const Args&) { eng::Log::Info("[Pub QQ] onAntiAddictionLoginLimit"); }},
            {"onLoginUiClose", [](const Args&) { eng::Log::Info("[Pub QQ] onLoginUiClose"); }}};
}

// --- Honor ---

JavaListenerProxy::Methods honor::HonorSDKCallback::JavaMethods() {
    return {
        {"onSuccess",
         [](const Args& a) { eng::Log::Info("Initialization successful: " + JavaLogText(JavaArg(a, 0))); }},
        {"onFailure", [](const Args& a) {
             // The code comes first and the message second, the reverse of OPPO's onFailure.
             eng::Log::Error("Initialization failed: Code " + std::to_string(JavaArg(a, 0).AsInt()) +
                             ", Message: " + JavaArg(a, 1).AsString());
         }}};
}

JavaListenerProxy::Methods honor::HonorSDKAACallback::JavaMethods() {
    return {{"onExit", [](const Args&) {
                 eng::Log::Error("HonorSDKAACallback onExit");
                 QueueAppQuit();
             }}};
}

// --- JsonLocal ---

std::string JsonLocal::ReadJson() {
    namespace fs = std::filesystem;
    std::string path = (fs::path(eng::Application::streamingAssetsPath()) / kFileName).string();
    eng::Log::Info("[JsonLocal] data json path: " + path);
    std::error_code ec;
    // With the error_code overload a failed file query counts as a missing file instead of
    // throwing.
    if (!fs::is_regular_file(path, ec)) {
        eng::Log::Info("[JsonLocal] json does not exist!");
        return "";
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file adds nothing, and the result is "" just as for a missing one; only the log
    // tells them apart.
    text << in.rdbuf();
    eng::Log::Info("[JsonLocal] read json success");
    eng::Log::Info("File content: " + text.str());
    return text.str();
}
