/*
 * Loads and shows rewarded videos and banners through the SDK's Java classes. Java callbacks enter
 * through the listener proxies, which turn them into events; EnableHonor ties those events to the
 * singleton's methods. A loaded reward ad is held until a show asks for it, and its closing starts
 * the next load, whereas a loaded banner is shown straight away. InitHonorAds must come before
 * EnableHonor, because it makes the listeners. The held ads are atomic pointers; the listener
 * pointers are copied out under the mutex before use.
 */
#include "publishing/ads/honor_ads_helper.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/core/sdk_android.h"

namespace honor {

using eng::java::Args;
using eng::java::Value;

namespace {
// A missing proxy becomes an empty Value, so callers can pass a listener on without testing it
// first.
Value JavaOf(const std::shared_ptr<JavaListenerProxy>& p) {
    return p ? Value(p->Java()) : Value();
}
// Anything that is not an object gives a null pointer. A load success without an ad therefore
// stores null, and the next ShowRewardAd treats it as not ready.
template <class T>
std::shared_ptr<T> Wrap(const Value& v) {
    return v.IsObject() ? std::make_shared<T>(v) : nullptr;
}
}  // namespace

// --- data models ---

namespace datamodel {
// Like the other wrappers here, this forwards one Java call and lets OrThrow turn its failure into
// an exception for the caller.
void RewardExpressAd::show(const Value& activity, const std::shared_ptr<JavaListenerProxy>& statusListener) {
    _ad.Call("show", activity, JavaOf(statusListener)).OrThrow();
}
void RewardExpressAd::release() {
    _ad.Call("release").OrThrow();
}
void BannerExpressAd::setDislikeClickListener(const std::shared_ptr<JavaListenerProxy>& listener) {
    _ad.Call("setDislikeClickListener", JavaOf(listener)).OrThrow();
}
Value BannerExpressAd::getExpressAdView() {
    return _ad.Call("getExpressAdView").OrThrow();
}
void BannerExpressAd::release() {
    _ad.Call("release").OrThrow();
}
void BannerExpressAd::setWidth(int32_t width) {
    _ad.Call("setWidth", width).OrThrow();
}
void BannerExpressAd::setHeight(int32_t height) {
    _ad.Call("setHeight", height).OrThrow();
}
void BannerExpressAd::setIntervalTime(int64_t millis) {
    _ad.Call("setIntervalTime", millis).OrThrow();
}
void BannerExpressAd::refresh() {
    _ad.Call("refresh").OrThrow();
}
std::string RewardItem::getType() const {
    return _item.Call("getType").OrThrow().AsString();
}
double RewardItem::getAmount() const {
    return _item.Call("getAmount").OrThrow().AsDouble();
}
int32_t RewardBundle::getInt(const std::string& key) const {
    return _bundle.Call("getInt", key).OrThrow().AsInt();
}
std::string RewardBundle::getString(const std::string& key) const {
    return _bundle.Call("getString", key).OrThrow().AsString();
}
}  // namespace datamodel

// --- proxies ---

namespace listener {
// This listener only logs and raises no event. The game's reward comes through OnRewarded of the
// status listener instead.
JavaListenerProxy::Methods HnRewardListener::JavaMethods() {
    return {{"onReward", [](const Args& a) {
                 datamodel::RewardBundle bundle(JavaArg(a, 0));
                 int32_t action = bundle.getInt(REWARD_ACTION);
                 std::string adId = bundle.getString(AD_ID);
                 std::string requestId = bundle.getString(REQUEST_ID);
                 std::string unitId = bundle.getString(ADUNIT_ID);
                 bundle.getString(APP_PACKAGE);
                 eng::Log::Info("[Pub_Honor] onReward reqId:" + requestId + "; adUnitId:" + unitId +
                                "; adId:" + adId + "; action:" + std::to_string(action));
             }}};
}
// The map keys have to match the Java interface's method names, since a callback is found by its
// name. A load's error code arrives as text, unlike the integer of onVideoError.
JavaListenerProxy::Methods HnRewardAdLoadListener::JavaMethods() {
    return {{"onLoadSuccess",
             [this](const Args& a) { OnLoadSuccess.Raise(Wrap<datamodel::RewardExpressAd>(JavaArg(a, 0))); }},
            {"onFailed",
             [this](const Args& a) { OnFailed.Raise(JavaArg(a, 0).AsString(), JavaArg(a, 1).AsString()); }}};
}
// The reward item handed to OnRewarded may be null, so its handlers have to test it.
JavaListenerProxy::Methods HnRewardAdStatusListener::JavaMethods() {
    return {{"onRewardAdOpened", [this](const Args&) { OnRewardAdOpened.Raise(); }},
            {"onRewardAdClosed", [this](const Args&) { OnRewardAdClosed.Raise(); }},
            {"onVideoError", [this](const Args& a) { OnVideoError.Raise(JavaArg(a, 0).AsInt()); }},
            {"onRewarded",
             [this](const Args& a) { OnRewarded.Raise(Wrap<datamodel::RewardItem>(JavaArg(a, 0))); }}};
}
JavaListenerProxy::Methods HnBannerAdLoadListener::JavaMethods() {
    return {{"onLoadSuccess",
             [this](const Args& a) { OnLoadSuccess.Raise(Wrap<datamodel::BannerExpressAd>(JavaArg(a, 0))); }},
            {"onFailed",
             [this](const Args& a) { OnFailed.Raise(JavaArg(a, 0).AsString(), JavaArg(a, 1).AsString()); }}};
}
JavaListenerProxy::Methods HnDislikeItemClickListener::JavaMethods() {
    return {{"onFeedItemClick",
             [this](const Args& a) {
                 // The second and third arguments are passed on as raw Java values.
                 OnFeedItemClick.Raise(JavaArg(a, 0).AsInt(), JavaArg(a, 1), JavaArg(a, 2));
             }},
            {"onCancel", [this](const Args&) { OnCancel.Raise(); }},
            {"onShow", [this](const Args&) { OnShow.Raise(); }}};
}
}  // namespace listener

// --- start ---

void HonorAdsHelper::InitListener() {
    // All four are replaced under one lock, so a reader sees a complete set. The new objects start
    // without the handlers that EnableHonor attaches, so it has to run again after another start.
    std::lock_guard lock(m_);
    _rewardAdLoadListener = std::make_shared<listener::HnRewardAdLoadListener>();
    _statusListener = std::make_shared<listener::HnRewardAdStatusListener>();
    _adLoadListener = std::make_shared<listener::HnBannerAdLoadListener>();
    _dislikeItemClickListener = std::make_shared<listener::HnDislikeItemClickListener>();
}

void HonorAdsHelper::InitHonorAds(const std::string& appId, const std::string& appKey) {
    eng::Log::Info("[Pub_Honor] ads init");
    // Comes first because the reward load at the end of this method already hands the load
    // listener to the SDK.
    InitListener();
    auto rewardListener = std::make_shared<listener::HnRewardListener>();
    Value config = eng::java::New("com.hihonor.adsdk.base.init.HnAdConfig$Builder")
                       .Call("setAppId", appId)
                       .Call("setAppKey", appKey)
                       .Call("setSupportMultiProcess", true)
                       .Call("setRewardListener", rewardListener->Java())
                       .Call("build")
                       .OrThrow();
    // Kept in a local until init has succeeded: a throw leaves _adsClass as it was, and the mutex
    // is not held during the Java calls.
    auto ads = std::make_unique<eng::java::Class>("com.hihonor.adsdk.base.HnAds");
    ads->CallStatic("get").Call("init", PubUtils::GetApplicationContext().OrThrow(), config).OrThrow();
    {
        std::lock_guard lock(m_);
        _adsClass = std::move(ads);
    }
    // The unit comes from the ad maps, so they must be filled before the start. Without an entry
    // for "default" this logs an error and no load begins.
    LoadRewardAds("default");
}

void HonorAdsHelper::EnableHonor() {
    std::shared_ptr<listener::HnRewardAdLoadListener> load;
    std::shared_ptr<listener::HnRewardAdStatusListener> status;
    std::shared_ptr<listener::HnBannerAdLoadListener> banner;
    std::shared_ptr<listener::HnDislikeItemClickListener> dislike;
    {
        // The pointers are copied and the lock is released before attaching, because Attach locks
        // the same non-recursive mutex and would deadlock here.
        std::lock_guard lock(m_);
        load = _rewardAdLoadListener;
        status = _statusListener;
        banner = _adLoadListener;
        dislike = _dislikeItemClickListener;
    }
    // The four listeners are made together, so testing one answers for all of them.
    if (!load) return;  // InitHonorAds makes them
    using L = listener::HnRewardAdLoadListener;
    using S = listener::HnRewardAdStatusListener;
    using B = listener::HnBannerAdLoadListener;
    // The handlers reach the adapter through Instance() when they run, and so capture nothing.
    // Attach records each one for DetachAll.
    Attach(load, &L::OnLoadSuccess, [](std::shared_ptr<datamodel::RewardExpressAd> ad) {
        HonorAdsHelper::Instance().OnLoadSuccess(ad);
    });
    Attach(load, &L::OnFailed,
           [](std::string code, std::string msg) { HonorAdsHelper::Instance().OnFailed(code, msg); });
    Attach(status, &S::OnRewardAdOpened, [] { eng::Log::Info("[Pub_Honor] reward ad opened "); });
    Attach(status, &S::OnRewardAdClosed, [] { HonorAdsHelper::Instance().OnRewardAdClosed(); });
    // A playback error is only logged; the reload is tied to the close event above.
    Attach(status, &S::OnVideoError, [](int32_t code) {
        eng::Log::Error("[Pub_Honor] reward ad error, errCode= " + std::to_string(code));
    });
    Attach(banner, &B::OnLoadSuccess, [](std::shared_ptr<datamodel::BannerExpressAd> ad) {
        HonorAdsHelper::Instance().OnBannerLoadSuccess(ad);
    });
    // A failed banner load is logged without a retry, unlike a failed reward load.
    Attach(banner, &B::OnFailed, [](std::string code, std::string msg) {
        eng::Log::Error("[Pub_Honor] error loading banner ad, code= " + code + ", errorMsg= " + msg);
    });
    Attach(dislike, &listener::HnDislikeItemClickListener::OnFeedItemClick,
           [](int32_t, Value, Value) { HonorAdsHelper::Instance().OnFeedItemClick(); });
}

std::shared_ptr<listener::HnRewardAdStatusListener> HonorAdsHelper::statusListener() const {
    std::lock_guard lock(m_);
    return _statusListener;
}

// --- rewarded video ---

void HonorAdsHelper::LoadRewardAds(const std::string& sceneKey) {
    eng::Log::Info("[Pub_Honor] start load reward ads");
    // There is no fallback to another scene: an unknown key or an empty unit ends the load here,
    // and no retry is queued.
    auto unit = UnitOf(PlatformAdsSettings::RewardAds(), sceneKey, "reward");
    if (!unit) return;
    // Remembered only once a unit was found: after loads of "default" and then of an unknown key,
    // reloads still use "default". It precedes loadAd so that a failure callback finds the right
    // key.
    RememberSceneKey(sceneKey);
    std::shared_ptr<listener::HnRewardAdLoadListener> load;
    {
        std::lock_guard lock(m_);
        load = _rewardAdLoadListener;
    }
    Value slot = eng::java::New("com.hihonor.adsdk.base.AdSlot$Builder")
                     .Call("setSlotId", *unit)
                     .Call("setPreCacheVideo", true)
                     .Call("build")
                     .OrThrow();
    // The call only starts the load; its result comes back through the listener as OnLoadSuccess
    // or OnFailed.
    eng::java::New("com.hihonor.adsdk.reward.RewardAdLoad$Builder")
        .Call("setAdSlot", slot)
        .Call("setRewardAdLoadListener", JavaOf(load))
        .Call("build")
        .Call("loadAd")
        .OrThrow();
}

void HonorAdsHelper::OnLoadSuccess(const std::shared_ptr<datamodel::RewardExpressAd>& ad) {
    eng::Log::Info("[Pub_Honor] reward ads loaded success");
    // Replaced in one atomic step. A show already under way keeps its own pointer, so the earlier
    // object stays alive until that lets go.
    _rewardExpressAd.store(ad);
}

void HonorAdsHelper::OnFailed(const std::string& code, const std::string& message) {
    eng::Log::Error("[Pub_Honor] error loading reward ad, code= " + code + ", errorMsg= " + message);
    // The next try waits kRetrySeconds, 5 seconds, and another failure queues one more; attempts
    // are not counted.
    DelayLoadRewardAds(SceneKey());
}

void HonorAdsHelper::OnRewardAdClosed() {
    eng::Log::Info("[Pub_Honor] reward ad closed");
    // Loads at once, without the retry delay, so that the next show has a fresh ad.
    LoadRewardAds(SceneKey());
}

void HonorAdsHelper::DelayLoadRewardAds(const std::string& sceneKey) {
    // The key is captured when the retry is queued, so a load of another scene in the meantime
    // does not change it.
    Retry([sceneKey] { HonorAdsHelper::Instance().LoadRewardAds(sceneKey); });
}

void HonorAdsHelper::ShowRewardAd(std::function<void()> finishAc, bool isCallBackMainThread) {
    auto ad = _rewardExpressAd.load();
    if (!ad) {
        eng::Log::Info("not ready");
        // The request itself is not kept: finishAc is dropped, and the reload only prepares an ad
        // for a later call.
        DelayLoadRewardAds(SceneKey());
        return;
    }
    eng::Log::Info("[Pub_Honor] ready and show reward ads");
    // The same listener object gets the hook and goes to the SDK, which is how the reward finds
    // this action. If show 1 ended unrewarded, the reward of show 2 runs action 1 and then action
    // 2, and each hook removes itself afterwards.
    auto status = statusListener();
    // Hooks of earlier shows that were never rewarded stay and run first.
    AddRewardHook(
        status, &listener::HnRewardAdStatusListener::OnRewarded,
        [finishAc, isCallBackMainThread](std::shared_ptr<datamodel::RewardItem> item) {
            // With isCallBackMainThread false, the action runs right here on the callback's
            // thread, and an exception from it is logged there, so the log line below and the
            // hook's removal still follow.
            pubads::RunFinishAction(finishAc, isCallBackMainThread);
            eng::Log::Warning("RewardVideoUI OnReward ------ RewardItem:" +
                              nlohmann::json(item ? "honor::datamodel::RewardItem" : "null").dump());
        });
    // Comes after the hook is in place, so that a reward cannot arrive before there is anything to
    // receive it.
    ad->show(Activity(), status);
}

// --- banner ---

void HonorAdsHelper::LoadBannerAds(const std::string& sceneKey) {
    eng::Log::Info("[Pub_Honor] start load banner ads");
    // The scene key is not remembered here, because SceneKey serves the reward reloads and a
    // banner's key would send them to the wrong scene.
    auto unit = UnitOf(PlatformAdsSettings::BannerAds(), sceneKey, "banner");
    if (!unit) return;
    std::shared_ptr<listener::HnBannerAdLoadListener> load;
    {
        std::lock_guard lock(m_);
        load = _adLoadListener;
    }
    Value slot = eng::java::New("com.hihonor.adsdk.base.AdSlot$Builder")
                     .Call("setSlotId", *unit)
                     .Call("setWidth", int32_t{1280})
                     .Call("setHeight", int32_t{720})
                     .Call("build")
                     .OrThrow();
    eng::java::New("com.hihonor.adsdk.banner.api.BannerAdLoad$Builder")
        .Call("setAdSlot", slot)
        .Call("setBannerAdLoadListener", JavaOf(load))
        .Call("build")
        .Call("loadAd")
        .OrThrow();
}

void HonorAdsHelper::OnBannerLoadSuccess(const std::shared_ptr<datamodel::BannerExpressAd>& ad) {
    eng::Log::Info("[Pub_Honor] banner ads loaded success");
    // Stored before the call below, which reads the banner from this field. Loading a banner is
    // thus enough to display it.
    _bannerExpressAd.store(ad);
    ShowBannerAds();
}

void HonorAdsHelper::ShowBannerAds() {
    eng::Log::Info("[Pub_Honor] ready and show banner ads");
    // A local copy, which the UI-thread lambda also captures: the banner stays alive until it is
    // placed, even if a newer load replaces the field.
    auto banner = _bannerExpressAd.load();
    if (!banner) {
        eng::Log::Error("[Pub_Honor] banner ad not ready");
        return;
    }
    std::shared_ptr<listener::HnDislikeItemClickListener> dislike;
    {
        std::lock_guard lock(m_);
        dislike = _dislikeItemClickListener;
    }
    // Set before the view is placed, so that the player's first dislike click already has a
    // listener.
    banner->setDislikeClickListener(dislike);
    // Both fetching the ad's view and placing it happen in the runnable, as PlaceBanner requires
    // the UI thread.
    Activity()
        .Call("runOnUiThread",
              NewRunnable([banner] { HonorAdsHelper::Instance().PlaceBanner(banner->getExpressAdView()); }))
        .OrThrow();
}

void HonorAdsHelper::OnFeedItemClick() {
    eng::Log::Info("[Pub_Honor] click banner ads feed item ");
    // Without a loaded banner there is nothing to take down.
    if (!_bannerExpressAd.load()) return;
    // The banner stays held: readiness keeps answering true.
    ClearBannerLater();
}

// --- shutdown ---

void HonorAdsHelper::DestroyHonor() {
    // The release is skipped when no ad is held, so this may be called before any load has
    // succeeded.
    if (auto ad = _rewardExpressAd.load()) ad->release();
    ClearBannerLater();
    if (auto banner = _bannerExpressAd.load()) banner->release();
    // Ends the handlers attached by EnableHonor, so a later close or failure event no longer
    // starts a load. Reward hooks added by shows are not in this list.
    DetachAll();
}

}  // namespace honor
