#pragma once
// Scripted stand-ins of the other channels' account SDKs behind the Java
// bridge (answers and journal in platform/sdk_script.h):
//
//  Xiaomi game center, "com.xiaomi.gamecenter.sdk.MiCommplatform" (its
//  static "getInstance" gives one platform object per run):
//   - "onUserAgreed"(activity)                journal "mi.agreed"
//   - "miLogin"(activity, listener)           key "mi.login": the login code
//     ("0" usual); code 0 brings an account (uid 10086, session
//     "mi-session-secret", name "mi-player"), any other none.
//   - "miAppExit"(activity, listener)         key "mi.exit": the exit code
//     ("10001" usual).
//   - "miUniPay", "miReportOrder": the channel payment (platform/pay_sdks.h).
//
//  Huawei game service of the publisher's Android layer,
//  "com.qorv.pub.huawei.HmsGameService" (all static, activity first):
//   - "init"(activity, anti-addiction, init)  key "hw.init": "ok" (usual),
//     "fail" (onFailure 7001), "exit" (the anti-addiction onExit).
//   - "login"(activity, account listener)     key "hw.login": "ok" (usual,
//     an account), "null" (no account), "signin-ok", "signin-fail" (status
//     2012), "signin-empty", "signin-bad" (not JSON), "other-request",
//     "no-intent" (onActivityResult with request 3000 unless said).
//   - "getGamePlayer"(activity, listener)      key "hw.player": "ok" (usual,
//     open id "hw-open-1"), "null", "fail" (7218).
//   - "checkUpdate"(activity, listener)       key "hw.update": "7" (usual,
//     an update), another number (that status), "market-install",
//     "market-error", "store-error", "no-intent".
//   - "savePlayerInfo"(activity, role, listener) key "hw.role": "ok", "fail".
//   - "showFloatWindowNewWay", "hideFloatWindowNewWay", "showUpdateDialog":
//     journal only.
//  and "com.huawei.hms.support.account.result.AccountAuthResult" ("fromJson"
//  of {"status": {"statusCode": N}}), "com.huawei.hms.jos.games.player.
//  PlayerRoleInfo", "android.content.Intent".
//
//  OPPO game center, "com.nearme.game.sdk.GameCenterSDK": "getInstance",
//  "jumpLeisureSubject" (journal "oppo.leisure").
#include <cstdint>

namespace platform {

class ChannelAccounts {
  public:
    static constexpr int64_t kMiUid = 10086;
    static constexpr const char* kMiSession = "mi-session-secret";
    static constexpr const char* kHwOpenId = "hw-open-1";
    static constexpr const char* kHwAccessToken = "hw-access-secret";
    static constexpr const char* kHwIdToken = "hw-id-secret";
    static void Install();
};

}  // namespace platform
