#pragma once
// Scripted stand-in of Honor's ad SDK behind the Java bridge (answers and
// journal in platform/sdk_script.h):
//
//  - "HnAds.get().init"(context, config): journal "honor.init ..."; the
//    config's reward listener hears "onReward"(bundle) after each reward.
//  - rewarded loads ("RewardAdLoad$Builder" ... "loadAd"): key
//    "honor.reward.load": "ok" (usual, onLoadSuccess with an ad) or "fail"
//    (onFailed "40001" "no fill"). The ad's show(activity, listener): key
//    "honor.reward.show": "reward" (usual: opened, rewarded, the config's
//    reward listener, closed), "reward-no-action" (its bundle lacks
//    "reward_action"), "close" (opened, closed), "error" (onVideoError 3001).
//  - banner loads ("BannerAdLoad$Builder" ... "loadAd"): key
//    "honor.banner.load": "ok" (usual, a banner with a view) or "fail".
//    HonorAdSdk::ChooseDislike plays the player's pick in the latest
//    banner's dislike menu.
//  - "release" of either ad: journal "honor.reward.release" / "honor.banner.release".
namespace platform {

class HonorAdSdk {
  public:
    static void Install();
    // Calls "onFeedItemClick" on the dislike listener of the latest banner
    // shown, from a Java thread; false when none was set.
    static bool ChooseDislike();
    static void Reset();
};

}  // namespace platform
