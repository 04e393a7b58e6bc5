/*
 * Plays a channel's account login and exit dialog, with outcomes read from PlatformConfig at each
 * call. The game must first register an account callback, or login answers nothing, and report
 * privacy consent, or login is answered as cancelled. Answers reach the callback on a Java thread,
 * at once or after the configured delay. Counts, consent, callback and token are shared by the
 * process until Reset.
 */
#include "platform/channel_sdk.h"

#include <atomic>
#include <mutex>

#include "engine/dispatch.h"
#include "engine/java_bridge.h"
#include "engine/log.h"
#include "platform/platform_config.h"

namespace platform {
namespace {
using eng::java::Args;
using eng::java::ObjectRef;
using eng::java::Value;

std::atomic<int> gExits{0};
std::atomic<int> gLogins{0};
std::atomic<bool> gPrivacy{false};
std::mutex gMutex;
ObjectRef gAccountCallback;
std::string gToken;

// Hands out a copy of the reference, so the callback is called with gMutex free and may itself
// register again or ask for LastAuthToken.
ObjectRef AccountCallback() {
    std::lock_guard lock(gMutex);
    return gAccountCallback;
}

// Runs `fn` on a Java thread now, or after `seconds` on the engine's clock.
void Answer(double seconds, std::function<void()> fn) {
    auto onJava = [fn = std::move(fn)] { eng::java::RunOnJavaThread(fn); };
    if (seconds > 0)
        eng::MainThreadDispatcher::RunAfter(seconds, onJava);
    else
        onJava();
}

Value Login(const Args&) {
    gLogins++;
    PlatformConfig cfg = PlatformConfig::Get();
    // Taken now, so a callback registered during the delay does not receive this login's answer.
    ObjectRef cb = AccountCallback();
    if (!cb) return Value();
    std::string mode = gPrivacy ? cfg.channel.login : "cancel";
    if (mode == "fail") {
        eng::Log::Warning("[vivo union stand-in] login failed; no account callback");
        return Value();
    }
    if (mode == "cancel") {
        Answer(cfg.channel.loginDelay, [cb] { Value(cb).Call("onVivoAccountLoginCancel"); });
        return Value();
    }
    // The open id stays the same for a device, while the token changes with the login count.
    // Device id "0123456789abcdef" at the second login gives "vivo-0123456789ab" and
    // "vtk-0123456789abcdef-2".
    const std::string openId = "vivo-" + cfg.deviceId.substr(0, 12);
    const std::string token = "vtk-" + cfg.deviceId + "-" + std::to_string(gLogins.load());
    {
        // Stored before answering: without a delay the callback runs inside Answer and can already
        // ask for the token.
        std::lock_guard lock(gMutex);
        gToken = token;
    }
    Answer(cfg.channel.loginDelay,
           [cb, openId, token] { Value(cb).Call("onVivoAccountLogin", "vivo-player", openId, token); });
    // The login delay is added in, so the logout comes after the login it ends.
    if (mode == "logout-later")
        Answer(cfg.channel.loginDelay + ChannelSdk::kLogoutAfterSeconds,
               [cb] { Value(cb).Call("onVivoAccountLogout", int32_t{0}); });
    return Value();
}

Value Exit(const Args& a) {
    gExits++;
    ObjectRef cb = a.size() > 1 ? a[1].AsObject() : nullptr;
    if (!cb) return Value::Fail("java.lang.NullPointerException: exit callback");
    bool confirm = PlatformConfig::Get().channel.exitDialog == "confirm";
    Answer(0, [cb, confirm] { Value(cb).Call(confirm ? "onExitConfirm" : "onExitCancel"); });
    return Value();
}
}  // namespace

void ChannelSdk::Install() {
    if (eng::java::Registry::Has(kClass)) return;
    eng::java::ClassDef def;
    def.name = kClass;
    def.staticMethods["onPrivacyAgreed"] = [](const Args&) {
        // Decided at this call: a later change of the setting has no effect until consent is
        // reported again.
        gPrivacy = PlatformConfig::Get().channel.privacy == "agree";
        return Value();
    };
    def.staticMethods["registerAccountCallback"] = [](const Args& a) {
        std::lock_guard lock(gMutex);
        // A missing or null second argument removes the current callback.
        gAccountCallback = a.size() > 1 ? a[1].AsObject() : nullptr;
        return Value();
    };
    def.staticMethods["login"] = Login;
    def.staticMethods["exit"] = Exit;
    eng::java::Registry::Register(std::move(def));
}

int ChannelSdk::ExitDialogCount() {
    return gExits;
}
int ChannelSdk::LoginCount() {
    return gLogins;
}
bool ChannelSdk::PrivacyAgreed() {
    return gPrivacy;
}
std::string ChannelSdk::LastAuthToken() {
    std::lock_guard lock(gMutex);
    return gToken;
}
void ChannelSdk::SetExitAnswer(bool confirm) {
    // Written to the configuration, which Reset leaves alone.
    PlatformConfig::Update(
        [confirm](PlatformConfig& c) { c.channel.exitDialog = confirm ? "confirm" : "cancel"; });
}
void ChannelSdk::Reset() {
    gExits = 0;
    gLogins = 0;
    gPrivacy = false;
    std::lock_guard lock(gMutex);
    gAccountCallback.reset();
    gToken.clear();
}

}  // namespace platform
