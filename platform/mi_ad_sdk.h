#pragma once
// Scripted stand-in of Xiaomi's ad mediation SDK behind the Java bridge
// (answers and journal in platform/sdk_script.h):
//
//  - "MiMoNewSdk.init"(activity, app id, app name, config, listener): key
//    "mi.ads.init": "ok" (usual, onSuccess) or an error code (onFailed).
//  - rewarded video, "MMAdRewardVideo"(context, unit).load(config, listener):
//    key "mi.reward.load": "ad" (usual), "empty" (loaded without an ad),
//    "error", "silent" (no answer). The ad's showAd: key "mi.reward.show":
//    "reward" (usual: shown, reward, complete, closed), "invalid" (a reward
//    record whose isValid is false), "reward-twice" (the SDK reports the
//    reward twice), "close" (no reward), "error".
//  - interstitial, "MMAdFullScreenInterstitial": key "mi.inter.load" as
//    above; its showAd answers shown and closed.
//  - banner, "MMAdBanner"(context, unit).load: key "mi.banner.load": "ad"
//    (usual, a list of one), "two", "empty" (an empty list), "null" (no
//    list), "error". A banner's show(listener): key "mi.banner.show":
//    "show" (usual), "click" (show, clicked, dismissed), "render-fail".
//
// Journal lines: "mi.ads.init ...", "mi.reward.load unit=U ..." (with the
// request's settings), "mi.reward.show unit=U", "mi.reward.destroy unit=U",
// and the same for "mi.inter." and "mi.banner.".
namespace platform {

class MiAdSdk {
  public:
    static void Install();
};

}  // namespace platform
