#pragma once
// Scripted stand-in of the publisher's Android class in front of Huawei's ad
// kit, "com.qorv.pub.huawei.HuaweiAdsService" (all static, the activity
// first), with the kit's ad objects (answers and journal in
// platform/sdk_script.h):
//  - "loadRewardAd": key "hw.ads.reward": "ok" (usual, onRewardedLoaded with
//    an ad), "null" (onRewardedLoaded with none), "fail"
//    (onRewardAdFailedToLoad 3).
//  - "showRewardAd": key "hw.ads.show": "reward" (usual: opened, rewarded
//    with "coin" x 5, closed) or "fail" (onRewardAdFailedToShow 1).
//  - "loadInterstitialAd": key "hw.ads.inter": "ok" (usual, onAdLoaded with
//    an interstitial), "null", "fail" (onAdFailed 2).
//  - "loadBannerAd": answers onAdLoaded (none) and onAdImpression.
//  - "loadSplashAd": answers the load listener's onAdLoaded, the display
//    listener's onAdShowed, then onAdDismissed.
// Each call is journalled as "hw.ads.<method> ..." with its arguments.
namespace platform {

class HuaweiAdsService {
  public:
    static void Install();
};

}  // namespace platform
