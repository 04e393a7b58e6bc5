#pragma once
// Stand-in of the vivo union SDK behind the Java bridge: the class
// "com.vivo.unionsdk.open.VivoUnionSDK" with its static "onPrivacyAgreed",
// "registerAccountCallback", "login" and "exit". It answers the way the SDK
// does: on a Java thread of its own, after the configured delay on the
// engine's clock (PlatformConfig's "channel" settings).
//
//  - login: "ok" calls the account callback's "onVivoAccountLogin" (user
//    name, open id, auth token); "cancel" calls "onVivoAccountLoginCancel";
//    "fail" answers nothing (the SDK keeps its own error screen up);
//    "logout-later" logs in and 5 s later calls "onVivoAccountLogout" (0).
//    Without privacy consent ("privacy": "refuse") a login is cancelled.
//  - exit: calls the exit callback's "onExitConfirm" or "onExitCancel".
#include <string>

namespace platform {

class ChannelSdk {
  public:
    static constexpr const char* kClass = "com.vivo.unionsdk.open.VivoUnionSDK";
    static constexpr double kLogoutAfterSeconds = 5;

    // Registers the Java class (once per process; called by the layers'
    // installation and by tests).
    static void Install();

    // What the stand-in has been asked (for tests).
    static int ExitDialogCount();
    static int LoginCount();
    static bool PrivacyAgreed();
    // The auth token the latest login handed out ("" before one).
    static std::string LastAuthToken();
    // Shorthand for PlatformConfig's channel.exitDialog.
    static void SetExitAnswer(bool confirm);
    static void Reset();
};

}  // namespace platform
