/*
 * Starts the ad plug-in and forwards each show request to it with a fresh callback object whose
 * hooks log the outcome. No ad is loaded ahead or kept between shows. What changes over time is a
 * pair of atomic flags, written from the plug-in's callbacks. Only a rewarded video carries a game
 * action; it travels in a VideoShow shared by the hooks of that one show, so two shows in flight
 * do not mix their actions.
 */
#include "publishing/ads/ad233_ads_helper.h"

#include <memory>

#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/ad233_plugin.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/sdk_android.h"

namespace pub233 {

namespace {
using platform::ad233::AdCallback;
using platform::ad233::VideoCallback;

// What the hooks of one video show share.
struct VideoShow {
    std::function<void()> finish;
    bool mainThread = false;
    // Weak, because the callback's reward handler holds this struct: a strong pointer back would
    // form a cycle that frees neither.
    std::weak_ptr<VideoCallback> callback;
    // What Add returned for the "reward" handler; Remove takes it back together with the same key.
    uint64_t rewardTicket = 0;
    std::atomic<bool> rewarded{false};
};

// The exchange lets one caller through: the first reads false and leaves true, so a repeat reads
// true and returns before the action.
void OnReward(const std::shared_ptr<VideoShow>& show) {
    // Once per request, even when the plug-in repeats the reward on two threads.
    if (show->rewarded.exchange(true)) return;
    // When run at once, an exception from the action is caught inside this call, so the save and
    // the removal below still happen.
    pubads::RunFinishAction(show->finish, show->mainThread);
    eng::Log::Warning("[Pub_233] RewardVideoUI OnReward ------");
    // The preferences store is the main thread's.
    eng::MainThreadDispatcher::Enqueue([] { eng::PlayerPrefs::Save(); });
    // The lock yields null once the callback object is gone, and then there is no handler left to
    // remove.
    if (auto cb = show->callback.lock()) cb->onReward.Remove("reward", show->rewardTicket);
}
}  // namespace

_233AdsHelper::_233AdsHelper() : AppKey(PublishSettings::StoreAppKey()) {}

eng::java::Value _233AdsHelper::GetCurrentActivity() {
    return PubUtils::GetCurrentActivity().OrThrow();
}
eng::java::Value _233AdsHelper::GetApplicationContext() {
    return GetCurrentActivity().Call("getApplicationContext").OrThrow();
}

void _233AdsHelper::Init233Ads() {
    platform::ad233::InitCallback cb;
    cb.onSuccess = [] {
        eng::Log::Info("init success result= ok");
        _233AdsHelper::Instance().IsSDKInited = true;
    };
    cb.onFailed = [](int32_t code, const std::string& message) {
        eng::Log::Info("init error result=" + std::to_string(code) + ",msg=" + message);
        _233AdsHelper::Instance().IsSDKInited = false;
    };
    // Independent of the start's outcome: the two callbacks above change IsSDKInited alone.
    _isVideoReady = true;
    platform::ad233::GetAd233Plugin()->Init(GetApplicationContext(), AppKey, std::move(cb));
}

void _233AdsHelper::ShowVideoAd(std::function<void()> finish, bool isCallBackMainThread) {
    eng::Log::Info("call ShowVideoAd method");
    auto callback = std::make_shared<VideoCallback>();
    auto show = std::make_shared<VideoShow>();
    show->finish = std::move(finish);
    show->mainThread = isCallBackMainThread;
    show->callback = callback;
    callback->onShow.Add("show", [] {
        eng::Log::Info("show video Ad success.");
        _233AdsHelper::Instance()._isVideoReady = true;
    });
    callback->onShowFailed.Add("fail", [](int32_t code, const std::string& message) {
        eng::Log::Info("show video Ad fail,code=" + std::to_string(code) + ",msg=" + message);
        _233AdsHelper::Instance()._isVideoReady = false;
    });
    callback->onClick.Add("click", [] { eng::Log::Info("click video Ad."); });
    callback->onCompleted.Add("completed", [] { eng::Log::Info("video Ad show completed."); });
    // The handler holds the show strongly, which keeps the finish action alive while the plug-in
    // plays the video. The ticket is stored before the plug-in receives the callback, so OnReward
    // finds it set.
    show->rewardTicket = callback->onReward.Add("reward", [show] { OnReward(show); });
    // A handler of its own key, so it stays attached when OnReward removes "reward".
    callback->onReward.Add("done", [] { eng::Log::Info("Get Ad reward done."); });
    platform::ad233::GetAd233Plugin()->ShowVideoAd(PublishSettings::_233VideoPosId(), callback);
}

namespace {
// The texts are captured by value because the handlers run after this function has returned. The
// error code and message of a failed show are dropped here.
std::shared_ptr<AdCallback> LoggingCallback(const std::string& shown, const std::string& failed,
                                            const std::string& clicked, const std::string& closed) {
    auto cb = std::make_shared<AdCallback>();
    cb->onShow.Add("show", [shown] { eng::Log::Info(shown); });
    cb->onShowFailed.Add("fail", [failed](int32_t, const std::string&) { eng::Log::Info(failed); });
    cb->onClick.Add("click", [clicked] { eng::Log::Info(clicked); });
    cb->onClose.Add("close", [closed] { eng::Log::Info(closed); });
    return cb;
}
}  // namespace

void _233AdsHelper::ShowInterstitialAd() {
    eng::Log::Info("call ShowInterstitialAd method");
    platform::ad233::GetAd233Plugin()->ShowInterstitialAd(
        PublishSettings::_233InterstitialPosId(),
        LoggingCallback("interstitial ad show", "interstitial ad show fail", "interstitial ad click",
                        "interstitial ad close"));
}

void _233AdsHelper::ShowBannerAd() {
    eng::Log::Info("call ShowBannerAd method");
    platform::ad233::GetAd233Plugin()->ShowBannerAd(
        PublishSettings::_233BannerPosId(),
        LoggingCallback("ShowBannerAd ad show", "ShowBannerAd ad show fail", "ShowBannerAd ad click",
                        "ShowBannerAd ad close"));
}

}  // namespace pub233
