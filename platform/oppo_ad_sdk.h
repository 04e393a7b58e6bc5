#pragma once
// Scripted stand-in of OPPO's mobile ad SDK behind the Java bridge (answers
// and journal in platform/sdk_script.h):
//
//  - "MobAdManager.getInstance().init"(activity, app id, params, listener):
//    key "oppo.init": "ok" (usual, onSuccess) or a message (onFailed).
//    "exit"(activity): journal "oppo.exit".
//  - "RewardVideoAd"(context, unit, listener).loadAd(params): key
//    "oppo.reward.load": "ok" (usual: ready, onAdSuccess), "fail"
//    (onAdFailed 10003 "no fill"), "silent". "isReady" answers whether a
//    loaded video waits (journal "oppo.reward.isReady"); "showAd": key
//    "oppo.reward.show": "reward" (usual: start, reward, complete, close) or
//    "close" (start, close); a shown video is no longer ready.
//  - "BannerAd"(activity, unit) with "setAdListener", "loadAd": key
//    "oppo.banner.load": "ok" (usual: a view, onAdReady, onAdShow) or "fail"
//    (onAdFailed 20001 "banner no fill"); "getAdView" gives the view of the
//    last ready load (null before).
//  - "destroyAd" of either: journal "oppo.reward.destroy" / "oppo.banner.destroy".
namespace platform {

class OppoAdSdk {
  public:
    static void Install();
};

}  // namespace platform
