/*
 * Starts the vivo ad SDK and turns its Java listener calls into handler calls on one adapter
 * object. InitVivoAds builds fresh listeners, attaches the handlers and then calls the SDK's init;
 * its success callback requests the first rewarded video. From there the callbacks drive the video
 * cycle: ready sets a flag, show requests the next video, failure queues a delayed retry, and a
 * verified reward takes the armed hook. Banners run separately: a ready callback stores the view,
 * and ShowBannerAd later places it on the UI thread. Handlers hold a plain `this`, so they must be
 * detached before the object goes.
 */
#include "publishing/ads/vivo_ads_helper.h"

#include "engine/log.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/sdk_android.h"

namespace {
using eng::java::Args;
using eng::java::ObjectRef;
using eng::java::Value;
using pubads::ListenerMethod;

constexpr const char* kAdConfigBuilder = "com.vivo.mobilead.model.VAdConfig$Builder";
constexpr const char* kAdManager = "com.vivo.mobilead.manager.VivoAdManager";
constexpr const char* kAdParamsBuilder = "com.vivo.mobilead.unified.base.AdParams$Builder";
constexpr const char* kRewardVideoAd = "com.vivo.mobilead.unified.reward.UnifiedVivoRewardVideoAd";
constexpr const char* kBannerAd = "com.vivo.mobilead.unified.banner.UnifiedVivoBannerAd";

// Null when the callback came without arguments or its first one is not an object. The handlers
// pass that null on to CodeAndMsg, which accepts it.
VivoAdErrorPtr ErrorOf(const Args& a) {
    if (a.empty() || !a[0].IsObject()) return nullptr;
    return std::make_shared<const VivoAdError>(a[0]);
}

// "code = <code>, msg = <msg>", both empty when the SDK gave no error.
std::string CodeAndMsg(const VivoAdErrorPtr& e) {
    return "code = " + (e ? std::to_string(e->getCode()) : std::string()) +
           ", msg = " + (e ? e->getMsg() : "");
}

// A Java call that failed: logged, and the step stops.
bool Failed(const Value& v, const std::string& what) {
    if (!v.IsError()) return false;
    eng::Log::Error("[Pub_Vivo] " + what + " failed: " + v.ErrorMessage());
    return true;
}

// Adds the handler and returns the action that removes it again. The returned action refers to the
// event by reference, so the event must still exist when it runs; the callers store an extra entry
// that holds the listener for this reason.
template <class Ev, class F>
std::function<void()> Attach(Ev& event, F handler) {
    auto token = event.Add(std::move(handler));
    return [&event, token] { event.Remove(token); };
}
}  // namespace

// --- error and proxies ---------------------------------------------------------------------------

int32_t VivoAdError::getCode() const {
    return _vivoAdError.Call("getCode").AsInt();
}
std::string VivoAdError::getMsg() const {
    return _vivoAdError.Call("getMsg").AsString();
}

// The lambdas capture the events and not `l`: the listener owns the proxy, so a proxy that owned
// the listener would form a cycle that is never freed. The name "suceess" is the one the Java call
// arrives under, so correcting its spelling here would cut off OnSuccess and with it the first
// video load.
std::shared_ptr<VInitListener> VInitListener::Make() {
    auto l = std::make_shared<VInitListener>();
    l->events = std::make_shared<Events>();
    auto ev = l->events;
    l->proxy = pubads::MakeListenerProxy(
        kInterface, {ListenerMethod{"suceess", "", [ev](const Args&) { ev->OnSuccess.Raise(); }},
                     ListenerMethod{"failed", "", [ev](const Args& a) { ev->OnFailed.Raise(ErrorOf(a)); }}});
    return l;
}

// One such listener serves each video ad loaded after a start, so a callback does not tell which
// ad object it came from. EnableVivo attaches to ready, show, failed and reward verify; it
// attaches nothing to click and close.
std::shared_ptr<VRewardVideoAdListener> VRewardVideoAdListener::Make() {
    auto l = std::make_shared<VRewardVideoAdListener>();
    l->events = std::make_shared<Events>();
    auto ev = l->events;
    const std::string p = "[Pub_Vivo] VRewardVideoAdListener ";
    l->proxy = pubads::MakeListenerProxy(
        kInterface,
        {ListenerMethod{"onAdReady", p + "onAdReady", [ev](const Args&) { ev->OnAdReady.Raise(); }},
         ListenerMethod{"onAdFailed", p + "onAdFailed",
                        [ev](const Args& a) { ev->OnAdFailed.Raise(ErrorOf(a)); }},
         ListenerMethod{"onAdClick", p + "onAdClick", [ev](const Args&) { ev->OnAdClick.Raise(); }},
         ListenerMethod{"onAdShow", p + "onAdShow", [ev](const Args&) { ev->OnAdShow.Raise(); }},
         ListenerMethod{"onAdClose", p + "onAdClose", [ev](const Args&) { ev->OnAdClose.Raise(); }},
         ListenerMethod{"onRewardVerify", p + "onRewardVerify",
                        [ev](const Args&) { ev->OnRewardVerify.Raise(); }}});
    return l;
}

// Of these events EnableVivo uses OnVideoError, whose handler just logs.
std::shared_ptr<VMediaListener> VMediaListener::Make() {
    auto l = std::make_shared<VMediaListener>();
    l->events = std::make_shared<Events>();
    auto ev = l->events;
    const std::string p = "[Pub_Vivo] VMediaListener ";
    l->proxy = pubads::MakeListenerProxy(
        kInterface,
        {ListenerMethod{"onVideoStart", p + "onVideoStart", [ev](const Args&) { ev->OnVideoStart.Raise(); }},
         ListenerMethod{"onVideoPause", p + "onVideoPause", [ev](const Args&) { ev->OnVideoPause.Raise(); }},
         ListenerMethod{"onVideoPlay", p + "onVideoPlay", [ev](const Args&) { ev->OnVideoPlay.Raise(); }},
         ListenerMethod{"onVideoError", p + "onVideoError",
                        [ev](const Args& a) { ev->OnVideoError.Raise(ErrorOf(a)); }},
         ListenerMethod{"onVideoCompletion", p + "onVideoCompletion",
                        [ev](const Args&) { ev->OnVideoCompletion.Raise(); }},
         ListenerMethod{"onVideoCached", p + "onVideoCached",
                        [ev](const Args&) { ev->OnVideoCached.Raise(); }}});
    return l;
}

// The ready callback carries the banner view as its first argument. Without arguments a null view
// is raised, which leaves the banner "not ready" once it is stored.
std::shared_ptr<VBannerAdListener> VBannerAdListener::Make() {
    auto l = std::make_shared<VBannerAdListener>();
    l->events = std::make_shared<Events>();
    auto ev = l->events;
    l->proxy = pubads::MakeListenerProxy(
        kInterface,
        {ListenerMethod{"onAdReady", "",
                        [ev](const Args& a) { ev->OnAdReady.Raise(a.empty() ? nullptr : a[0].AsObject()); }},
         ListenerMethod{"onAdFailed", "", [ev](const Args& a) { ev->OnAdFailed.Raise(ErrorOf(a)); }},
         ListenerMethod{"onAdClick", "", [ev](const Args&) { ev->OnAdClick.Raise(); }},
         ListenerMethod{"onAdShow", "", [ev](const Args&) { ev->OnAdShow.Raise(); }},
         ListenerMethod{"onAdClose", "", [ev](const Args&) { ev->OnAdClose.Raise(); }}});
    return l;
}

// --- start ---------------------------------------------------------------------------------------

VivoAdsHelper::~VivoAdsHelper() {
    // After DestroyVivoAds this list is already empty, so no handler is removed twice. The
    // handlers of the SDK start are kept in the second list and come off here.
    for (auto& d : detach_) d();
    for (auto& d : initDetach_) d();
}

// Must run before EnableVivo, which dereferences all three listeners. Each call replaces them with
// new ones that have no handlers yet.
void VivoAdsHelper::InitListener() {
    _videoAdListener.store(VRewardVideoAdListener::Make());
    _mediaListener.store(VMediaListener::Make());
    _bannerAdListener.store(VBannerAdListener::Make());
}

void VivoAdsHelper::EnableVivo() {
    // The handlers are detached again before the adapter goes (its
    // shutdown, or the end of the process or test), so `this` never dangles.
    auto keepR = _videoAdListener.load();
    auto keepM = _mediaListener.load();
    auto keepB = _bannerAdListener.load();
    // These references point into events owned by the three pointers above. They are not null here
    // because InitListener has just stored them.
    auto& r = *keepR->events;
    auto& m = *keepM->events;
    auto& b = *keepB->events;
    detach_.push_back(Attach(r.OnAdReady, [this] { OnVideoAdReady(); }));
    detach_.push_back(Attach(r.OnAdShow, [this] { OnVideoAdShow(); }));
    detach_.push_back(Attach(r.OnAdFailed, [this](VivoAdErrorPtr e) { OnVideoAdFailed(e); }));
    detach_.push_back(Attach(m.OnVideoError, [this](VivoAdErrorPtr e) { OnVideoError(e); }));
    detach_.push_back(Attach(b.OnAdReady, [this](ObjectRef v) { OnBannerAdReady(v); }));
    detach_.push_back(Attach(b.OnAdFailed, [this](VivoAdErrorPtr e) { OnBannerAdFailed(e); }));
    detach_.push_back(Attach(b.OnAdClick, [this] { OnBannerAdClick(); }));
    detach_.push_back(Attach(b.OnAdShow, [this] { OnBannerAdShow(); }));
    detach_.push_back(Attach(b.OnAdClose, [this] { OnBannerAdClose(); }));
    detach_.push_back(Attach(r.OnRewardVerify, [this] { OnRewardVerified(); }));
    // The events live in these listeners: kept until the handlers are off,
    // even if a second start replaced them.
    detach_.push_back([keepR, keepM, keepB] {});
}

// Listeners come first, then the config, the manager, the application and last the init call,
// which needs the other three. If a step marked with Failed goes wrong the start ends there: init
// is not called, so no callback arrives to request a video. The outcome of init itself comes
// later, through OnInitSuccess or OnInitFailed.
void VivoAdsHelper::InitVivoAds() {
    eng::Log::Info("[Pub_Vivo] start ads init");
    InitListener();
    EnableVivo();
    Value config = eng::java::New(kAdConfigBuilder)
                       .Call("setMediaId", PublishSettings::VivoMediaID())
                       .Call("setDebug", false)
                       .Call("build");
    if (Failed(config, "ads config")) return;
    Value manager = eng::java::Class(kAdManager).CallStatic("getInstance");
    if (Failed(manager, "VivoAdManager.getInstance")) return;
    // Set before init so that the SDK has the setting when it starts. The result is not checked,
    // so an error here does not stop the start.
    manager.Call("setAgreePrivacyStrategy", true);
    Value application = PubUtils::GetCurrentActivity().Call("getApplication");
    if (Failed(application, "getApplication")) return;
    // Both handlers are attached before the init call below, because the callback may come on
    // another thread before that call returns.
    auto init = VInitListener::Make();
    initDetach_.push_back(Attach(init->events->OnSuccess, [this] { OnInitSuccess(); }));
    initDetach_.push_back(Attach(init->events->OnFailed, [this](VivoAdErrorPtr e) { OnInitFailed(e); }));
    // Does nothing when run. Its capture keeps the init events alive for the two removal actions
    // above, which refer to them by reference.
    initDetach_.push_back([init] {});
    Failed(manager.Call("init", application, config, init->proxy), "VivoAdManager.init");
}

// Begins the video cycle. If the rewarded map has no "default" entry, LoadRewardVideoAd logs it
// and returns without queuing a retry.
void VivoAdsHelper::OnInitSuccess() {
    eng::Log::Info("[Pub_Vivo] ads init success");
    LoadRewardVideoAd("default");
}

void VivoAdsHelper::OnInitFailed(const VivoAdErrorPtr& error) {
    // No retry: this run has no video.
    eng::Log::Info("[Pub_Vivo] ads init failed, " + CodeAndMsg(error));
}

// --- rewarded video ------------------------------------------------------------------------------

void VivoAdsHelper::LoadRewardVideoAd(const std::string& sceneKey) {
    eng::Log::Info("[Pub_Vivo] start load reward video ad");
    auto map = PlatformAdsSettings::RewardAds();
    auto it = map ? map->find(sceneKey) : AdUnitMap::const_iterator{};
    // The `!map` test has to come first: without a map the iterator is an empty placeholder that
    // must not be compared or dereferenced.
    if (!map || it == map->end()) {
        eng::Log::Error("[Pub_Vivo] LoadRewardVideoAd: the scene key does not exist");
        return;
    }
    const std::string unit = it->second;
    if (unit.empty()) {
        eng::Log::Error("[Pub_Vivo] the reward id is empty");
        return;
    }
    eng::Log::Info("Get reward video id, it's:" + unit);
    // Remembered before the request goes out, since the show and failed handlers read the key to
    // load again and may run on another thread. An unknown scene key or an empty unit returns
    // earlier, so it does not replace the last usable key.
    _rewardVideoSceneKey.store(std::make_shared<const std::string>(sceneKey));
    auto listener = _videoAdListener.load();
    auto media = _mediaListener.load();
    if (!listener || !media) {
        eng::Log::Error("[Pub_Vivo] reward video ad requested before the ads init");
        return;
    }
    Value params = eng::java::New(kAdParamsBuilder, unit).Call("build");
    Value ad = eng::java::New(kRewardVideoAd, PubUtils::GetCurrentActivity(), params, listener->proxy);
    if (Failed(ad, "UnifiedVivoRewardVideoAd")) return;
    // Stored before loadAd, so that ShowRewardVideoAd finds an ad object by the time the ready
    // callback sets the flag.
    _rewardVideoAd.store(ad.AsObject());
    ad.Call("setMediaListener", media->proxy);
    // Here Failed serves just to log. An error returned by this call queues no retry; that happens
    // when the SDK reports the failure to OnVideoAdFailed.
    Failed(ad.Call("loadAd"), "loadAd");
}

void VivoAdsHelper::OnVideoAdReady() {
    eng::Log::Info("[Pub_Vivo] video ad ready, can play");
    _isVideoReady = true;
}

// Keeps the retry cycle going with the remembered key. A failure at 0 s leads to a new request at
// 5 s; if that one fails at 6 s, the next follows at 11 s. The number of tries has no limit here.
void VivoAdsHelper::OnVideoAdFailed(const VivoAdErrorPtr& error) {
    eng::Log::Error("[Pub_Vivo] video ad load failed, " + CodeAndMsg(error));
    _isVideoReady = false;
    DelayLoadRewardVideoAd(rewardVideoSceneKey());
}

// Requests the next video while this one plays. The new ad object takes the place of the playing
// one in _rewardVideoAd, but the reward of the playing one still arrives, because both were built
// with the same listener proxy.
void VivoAdsHelper::OnVideoAdShow() {
    eng::Log::Info("[Pub_Vivo] next video ad");
    // The flag stays set while the next one loads.
    LoadRewardVideoAd(rewardVideoSceneKey());
}

// No reload is queued here; the next video is requested from OnVideoAdShow.
void VivoAdsHelper::OnVideoError(const VivoAdErrorPtr& error) {
    eng::Log::Error("[Pub_Vivo] OnVideoError, " + CodeAndMsg(error));
}

// The key is copied into the delayed call, because the callers pass a temporary string that is
// gone long before the delay ends.
void VivoAdsHelper::DelayLoadRewardVideoAd(const std::string& sceneKey) {
    // Dropped with the adapter or at its shutdown (DelayedCalls).
    reloads_.After(kReloadDelaySeconds, [this, sceneKey] { LoadRewardVideoAd(sceneKey); });
}

void VivoAdsHelper::ShowRewardVideoAd(std::function<void()> finishAc, bool isCallBackMainThread) {
    if (!_isVideoReady) {
        eng::Log::Info("[Pub_Vivo] reward video ad not ready");
        DelayLoadRewardVideoAd(rewardVideoSceneKey());
        return;
    }
    eng::Log::Info("[Pub_Vivo] ready and show reward ads");
    // Armed before showAd, since the reward callback can arrive on an SDK thread at any moment
    // after that call and must find the hook.
    reward_.Arm(std::move(finishAc), isCallBackMainThread);
    // The pointer is read once into a local, so a load on another thread can swap the member
    // without affecting the ad shown here.
    if (ObjectRef ad = _rewardVideoAd.load())
        Failed(Value(ad).Call("showAd", PubUtils::GetCurrentActivity()), "showAd");
}

void VivoAdsHelper::OnRewardVerified() {
    // Taken and cleared at once: a second confirmation finds nothing.
    auto hook = reward_.Take();
    // Covers a repeated confirmation as well as one for which no hook was armed.
    if (!hook) return;
    pubads::RunFinishAction(hook->finish, hook->onMainThread);
    eng::Log::Warning("[Pub_Vivo] RewardVideoUI OnReward ------");
}

// Returns a copy, so the caller is not affected when another thread swaps the stored key.
std::string VivoAdsHelper::rewardVideoSceneKey() const {
    auto key = _rewardVideoSceneKey.load();
    return key ? *key : std::string();
}

// --- banner --------------------------------------------------------------------------------------

void VivoAdsHelper::LoadBannerAd(const std::string& sceneKey) {
    eng::Log::Info("[Pub_Vivo] start load banner ads");
    auto map = PlatformAdsSettings::BannerAds();
    auto it = map ? map->find(sceneKey) : AdUnitMap::const_iterator{};
    if (!map || it == map->end()) {
        eng::Log::Error("[Pub_Vivo] LoadBannerAd: the scene key does not exist");
        return;
    }
    const std::string unit = it->second;
    if (unit.empty()) {
        eng::Log::Error("[Pub_Vivo] the banner id is empty");
        return;
    }
    auto listener = _bannerAdListener.load();
    // The listener exists once InitListener has run, so this catches a banner request made before
    // InitVivoAds.
    if (!listener) {
        eng::Log::Error("[Pub_Vivo] banner ad requested before the ads init");
        return;
    }
    Value params = eng::java::New(kAdParamsBuilder, unit)
                       .Call("setRefreshIntervalSeconds", kBannerRefreshSeconds)
                       .Call("build");
    // The previous banner is told to release itself before its handle is replaced below; after
    // that nothing here could reach it any more.
    if (ObjectRef old = _bannerAd.load()) Value(old).Call("destroy");
    Value ad = eng::java::New(kBannerAd, PubUtils::GetCurrentActivity(), params, listener->proxy);
    if (Failed(ad, "UnifiedVivoBannerAd")) return;
    _bannerAd.store(ad.AsObject());
    Failed(ad.Call("loadAd"), "banner loadAd");
}

// Stores the view without showing it. From now on IsBannerAdReady is true, provided the view is
// not null, and ShowBannerAd can place it.
void VivoAdsHelper::OnBannerAdReady(const ObjectRef& view) {
    _adView.store(view);
}
void VivoAdsHelper::OnBannerAdFailed(const VivoAdErrorPtr& error) {
    eng::Log::Error("[Pub_Vivo] banner ad load failed, " + CodeAndMsg(error));
}
void VivoAdsHelper::OnBannerAdClick() {
    eng::Log::Info("[Pub_Vivo] click banner ad");
}
void VivoAdsHelper::OnBannerAdShow() {
    eng::Log::Info("[Pub_Vivo] banner ad show");
}
// Closing leaves _adView and the container as they are, so IsBannerAdReady does not change and a
// later ShowBannerAd uses the stored view again.
void VivoAdsHelper::OnBannerAdClose() {
    eng::Log::Info("[Pub_Vivo] banner ad close");
}

// Returns before the banner is on screen when called off the UI thread, because the work is only
// posted. The view is captured by value, so the one that was ready at this call is placed even if
// a newer one arrives meanwhile.
void VivoAdsHelper::ShowBannerAd() {
    ObjectRef view = _adView.load();
    if (!view) {
        eng::Log::Info("[Pub_Vivo] banner ad not ready");
        return;
    }
    eng::Log::Info("[Pub_Vivo] banner ad ready");
    // CallingThread makes the body run on the thread that calls run(), which runOnUiThread makes
    // the UI thread. Android allows changes to attached views only there.
    auto runnable = eng::java::NewProxy("java.lang.Runnable", {{"run",
                                                                {[this, view](const Args&) {
                                                                     AddContainerView(view);
                                                                     return Value();
                                                                 },
                                                                 eng::java::RunOn::CallingThread}}});
    Failed(PubUtils::GetCurrentActivity().Call("runOnUiThread", runnable), "runOnUiThread");
}

// Must run on the UI thread. Builds the container on first use, puts the banner into it, then
// looks up the content view and attaches the container. A step that fails stores nothing, so the
// next show tries it again.
void VivoAdsHelper::AddContainerView(const ObjectRef& bannerView) {
    Value activity = PubUtils::GetCurrentActivity();
    ObjectRef container = _bannerContainer.load();
    if (!container) {
        Value gravity = eng::java::Class("android.view.Gravity").GetStatic("BOTTOM");
        Value params =
            eng::java::New("android.widget.FrameLayout$LayoutParams", int32_t{-1}, int32_t{-2}, gravity);
        Value made = eng::java::New("android.widget.FrameLayout", activity);
        if (Failed(made, "banner container")) return;
        made.Call("setLayoutParams", params);
        made.Call("setVisibility", int32_t{0});
        container = made.AsObject();
        _bannerContainer.store(container);
    }
    // Emptied first for two reasons: an older banner must not stay beside the new one, and Android
    // refuses to add a view that still has a parent, as when the same banner is shown twice.
    Value(container).Call("removeAllViews");
    Failed(Value(container).Call("addView", bannerView), "banner addView");
    if (!_rootView.load()) {
        // Looks up Android's own "content" id, the frame that holds the activity's layout. The
        // result is kept, so the search runs until it succeeds once.
        Value id = activity.Call("getResources").Call("getIdentifier", "content", "id", "android");
        Value root = activity.Call("findViewById", id);
        if (root.IsObject()) _rootView.store(root.AsObject());
    }
    ObjectRef root = _rootView.load();
    if (!root) {
        eng::Log::Error("[Pub_Vivo] Failed to find the root view");
        return;
    }
    eng::Log::Info("[Pub_Vivo] Root view found, adding banner container");
    // Attached once; later shows only replace the banner inside it.
    if (!containerAttached_.exchange(true)) {
        if (Failed(Value(root).Call("addView", container), "root addView")) containerAttached_ = false;
    }
}

// --- shutdown ------------------------------------------------------------------------------------

void VivoAdsHelper::DestroyVivoAds() {
    for (auto& d : detach_) d();
    // Clearing also releases the listeners held by the last entry, which must happen after the
    // removal actions above have run.
    detach_.clear();
    // A reload waiting for its 5 s would start the SDK again after the
    // shutdown.
    reloads_.CancelAll();
    // The runnable captures the container and not `this`, so it may run after the adapter is gone.
    // The emptied container stays attached to the root view.
    if (ObjectRef container = _bannerContainer.load()) {
        auto runnable =
            eng::java::NewProxy("java.lang.Runnable", {{"run",
                                                        {[container](const Args&) {
                                                             Value(container).Call("removeAllViews");
                                                             return Value();
                                                         },
                                                         eng::java::RunOn::CallingThread}}});
        PubUtils::GetCurrentActivity().Call("runOnUiThread", runnable);
    }
}
