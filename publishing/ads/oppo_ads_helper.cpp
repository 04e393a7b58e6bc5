/*
 * Connects the SDK's Java callbacks to the helper singleton and drives loading, showing and
 * teardown from them. InitOppoAds makes the two listeners that later ads share, and EnableOppo
 * attaches the handlers, so it has to come second. A rewarded video keeps itself in stock: a close
 * or a failed load leads to the next load. Java threads and the driver both reach the ad handles,
 * so these are copied or replaced under m_ and the SDK is called with the lock released, which
 * lets a callback take the lock itself.
 */
#include "publishing/ads/oppo_ads_helper.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/sdk_android.h"

using eng::java::Args;
using eng::java::Value;

namespace {
#ifdef NDEBUG
// Passed to the SDK's setDebug, so release builds, which define NDEBUG, start it with debugging
// off.
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

constexpr const char* kManager = "com.heytap.msp.mobad.api.MobAdManager";

// Makes one log line from a reward's arguments, in their order; an empty array gives [].
std::string ArrayJson(const Value::Array& items) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : items) out.push_back(JavaLogText(v));
    return out.dump();
}
}  // namespace

// --- proxies ---

JavaListenerProxy::Methods oppo::IInitListener::JavaMethods() {
    return {{"onSuccess", [this](const Args&) { OnSuccess.Raise(); }},
            {"onFailed", [this](const Args& a) { OnFailed.Raise(JavaArg(a, 0).AsString()); }}};
}

// Entries mapped to nothing accept the callback without raising an event; the class declares no
// events for them.
JavaListenerProxy::Methods oppo::IRewardVideoAdListener::JavaMethods() {
    auto nothing = [](const Args&) {};
    return {{"onReward", [this](const Args& a) { OnReward.Raise(JavaArg(a, 0).AsArray()); }},
            {"onAdSuccess", [this](const Args&) { OnAdSuccess.Raise(); }},
            // Two Java overloads share the name: (code, message) and (message).
            {"onAdFailed",
             [this](const Args& a) {
                 // The argument count tells the overloads apart: (7, "x") raises the event, ("x")
                 // alone does not. A failure reported through both therefore starts one retry, not
                 // two.
                 if (a.size() >= 2) OnAdFailed.Raise(a[0].AsInt(), a[1].AsString());
             }},
            {"onAdClick", nothing},
            {"onVideoPlayStart", nothing},
            {"onVideoPlayComplete", nothing},
            {"onVideoPlayError", nothing},
            {"onVideoPlayClose", [this](const Args& a) { OnVideoPlayClose.Raise(JavaArg(a, 0).AsLong()); }},
            {"onLandingPageOpen", nothing},
            {"onLandingPageClose", nothing}};
}

JavaListenerProxy::Methods oppo::IBannerAdListener::JavaMethods() {
    return {{"onAdReady", [this](const Args&) { OnAdReady.Raise(); }},
            {"onAdClose", [this](const Args&) { OnAdClose.Raise(); }},
            {"onAdShow", [this](const Args&) { OnAdShow.Raise(); }},
            {"onAdClick", [this](const Args&) { OnAdClick.Raise(); }},
            {"onAdFailed", [this](const Args& a) {
                 // Same test as for the video, and it keeps a[1] within bounds. The event is
                 // called OnFailed here, not OnAdFailed.
                 if (a.size() >= 2) OnFailed.Raise(a[0].AsInt(), a[1].AsString());
             }}};
}

// --- start ---

void OppoAdsHelper::InitOppoAds() {
    eng::Log::Info("[Pub_OPPO] ads init");
    {
        // The listeners must exist before the SDK starts, since its success callback loads a video
        // that is given one. A second call replaces them, and handlers attached to the old pair do
        // not carry over.
        std::lock_guard lock(m_);
        _videoAdListener = std::make_shared<oppo::IRewardVideoAdListener>();
        _bannerAdListener = std::make_shared<oppo::IBannerAdListener>();
    }
    Value params = eng::java::New("com.heytap.msp.mobad.api.InitParams$Builder")
                       .Call("setDebug", kDebugBuild)
                       .Call("build")
                       .OrThrow();
    auto init = std::make_shared<oppo::IInitListener>();
    // Both handlers are added before init is called, because the answer can arrive on another
    // thread at once.
    init->OnSuccess.Add([] { OppoAdsHelper::Instance().OnInitSuccess(); });
    init->OnFailed.Add([](std::string message) { OppoAdsHelper::Instance().OnInitFailed(message); });
    eng::java::Class(kManager)
        .CallStatic("getInstance")
        .Call("init", Activity(), PublishSettings::StoreAppID(), params, init->Java())
        .OrThrow();
}

void OppoAdsHelper::OnInitSuccess() {
    eng::Log::Info("[Pub_OPPO] ad init success ");
    LoadRewardVideoAd("default");
}

void OppoAdsHelper::OnInitFailed(const std::string& message) {
    eng::Log::Error("[Pub_OPPO] OnInitFailed, message = " + message);
}

// Does nothing before InitOppoAds. The subscriptions go through Attach so that DestroyOppoAds can
// remove them together with DetachAll.
void OppoAdsHelper::EnableOppo() {
    auto video = videoAdListener();
    auto banner = bannerAdListener();
    if (!video || !banner) return;  // InitOppoAds makes them
    using V = oppo::IRewardVideoAdListener;
    using B = oppo::IBannerAdListener;
    Attach(video, &V::OnAdSuccess, [] { OppoAdsHelper::Instance().OnVideoSuccess(); });
    Attach(video, &V::OnAdFailed,
           [](int32_t code, std::string msg) { OppoAdsHelper::Instance().OnVideoFailed(code, msg); });
    Attach(video, &V::OnVideoPlayClose, [](int64_t t) { OppoAdsHelper::Instance().OnVideoPlayClose(t); });
    Attach(banner, &B::OnAdReady, [] { OppoAdsHelper::Instance().OnBannerAdReady(); });
    Attach(banner, &B::OnAdClose, [] { eng::Log::Info("[Pub_OPPO] OnBannerAdClose"); });
    Attach(banner, &B::OnAdShow, [] { eng::Log::Info("[Pub_OPPO] OnBannerAdShow"); });
    Attach(banner, &B::OnAdClick, [] { eng::Log::Info("[Pub_OPPO] OnBannerAdClick"); });
    Attach(banner, &B::OnFailed,
           [](int32_t code, std::string msg) { OppoAdsHelper::Instance().OnBannerAdFailed(code, msg); });
}

std::shared_ptr<oppo::IRewardVideoAdListener> OppoAdsHelper::videoAdListener() const {
    // Returns a shared copy, so the caller's listener stays alive even if InitOppoAds replaces the
    // member meanwhile.
    std::lock_guard lock(m_);
    return _videoAdListener;
}
std::shared_ptr<oppo::IBannerAdListener> OppoAdsHelper::bannerAdListener() const {
    std::lock_guard lock(m_);
    return _bannerAdListener;
}

// --- rewarded video ---

void OppoAdsHelper::LoadRewardVideoAd(const std::string& sceneKey) {
    eng::Log::Info("[Pub_OPPO] start load reward ads");
    auto unit = UnitOf(PlatformAdsSettings::RewardAds(), sceneKey, "reward");
    // Without a unit the current ad and the remembered scene key stay as they were.
    if (!unit) return;
    auto listener = videoAdListener();
    Value video = eng::java::New("com.heytap.msp.mobad.api.ad.RewardVideoAd",
                                 PubUtils::GetApplicationContext().OrThrow(), *unit,
                                 listener ? Value(listener->Java()) : Value())
                      .OrThrow();
    // Runs only after the unit was found and the ad object made, so retries never repeat a key
    // that has no unit.
    RememberSceneKey(sceneKey);
    {
        std::lock_guard lock(m_);
        _rewardVideoAd = video;
    }
    // The explicit int64_t makes the timeout a Java long; a plain 5000 would be passed as an int.
    Value params = eng::java::New("com.heytap.msp.mobad.api.params.RewardVideoAdParams$Builder")
                       .Call("setFetchTimeout", int64_t{5000})
                       .Call("build")
                       .OrThrow();
    video.Call("loadAd", params).OrThrow();
}

bool OppoAdsHelper::IsRewardVideoAdReady() {
    Value video;
    {
        std::lock_guard lock(m_);
        video = _rewardVideoAd;
    }
    if (!video.IsObject()) return false;
    // A failed Java call throws here and is not reported as "not ready".
    return video.Call("isReady").OrThrow().AsBool();
}

void OppoAdsHelper::ShowRewardVideoAd(std::function<void()> finish, bool mainThread) {
    if (!IsRewardVideoAdReady()) {
        eng::Log::Info("not ready");
        DelayLoadRewardAds(SceneKey());
        return;
    }
    eng::Log::Info("[Pub_OPPO] ready and show reward ads");
    // The hook is added before showAd, so a reward cannot arrive ahead of it.
    auto listener = videoAdListener();
    Value video;
    {
        std::lock_guard lock(m_);
        video = _rewardVideoAd;
    }
    // Hooks of earlier shows that were never rewarded stay and run first.
    AddRewardHook(listener, &oppo::IRewardVideoAdListener::OnReward,
                  [finish, mainThread](Value::Array items) {
                      // The action is started before the log text is built, so trouble with the
                      // text cannot hold back the player's reward.
                      pubads::RunFinishAction(finish, mainThread);
                      eng::Log::Warning("RewardVideoUI OnReward ------" + ArrayJson(items));
                  });
    video.Call("showAd").OrThrow();
}

void OppoAdsHelper::DelayLoadRewardAds(const std::string& sceneKey) {
    // The key is captured by value because the caller's string may be gone when the retry runs.
    Retry([sceneKey] { OppoAdsHelper::Instance().LoadRewardVideoAd(sceneKey); });
}

void OppoAdsHelper::OnVideoSuccess() {
    eng::Log::Info("[Pub_OPPO] OnVideoSuccess");
}

void OppoAdsHelper::OnVideoFailed(int32_t code, const std::string& message) {
    eng::Log::Error("[Pub_OPPO] OnVideoFailed, code = " + std::to_string(code) + ", message = " + message);
    // A load that fails again returns here and schedules the next attempt.
    DelayLoadRewardAds(SceneKey());
}

void OppoAdsHelper::OnVideoPlayClose(int64_t) {
    eng::Log::Info("[Pub_OPPO] OnVideoPlayClose");
    // Reloads whether or not a reward was given; the time passed by the SDK is not used.
    LoadRewardVideoAd(SceneKey());
}

// --- banner ---

void OppoAdsHelper::LoadBannerAd(const std::string& sceneKey) {
    eng::Log::Info("[Pub_OPPO] start load banner ads");
    auto unit = UnitOf(PlatformAdsSettings::BannerAds(), sceneKey, "banner");
    if (!unit) return;
    Value banner = eng::java::New("com.heytap.msp.mobad.api.ad.BannerAd", Activity(), *unit).OrThrow();
    {
        // Stored before loadAd, since OnBannerAdReady may run on another thread and shows whatever
        // _bannerAd holds.
        std::lock_guard lock(m_);
        _bannerAd = banner;
    }
    auto listener = bannerAdListener();
    banner.Call("setAdListener", listener ? Value(listener->Java()) : Value()).OrThrow();
    banner.Call("loadAd").OrThrow();
}

void OppoAdsHelper::OnBannerAdReady() {
    _bannerAdReady = true;
    eng::Log::Info("[Pub_OPPO] OnBannerAdReady");
    ShowBannerAd();
}

void OppoAdsHelper::OnBannerAdFailed(int32_t code, const std::string& message) {
    eng::Log::Error("[Pub_OPPO] OnBannerAdFailed, code = " + std::to_string(code) + ", message = " + message);
    _bannerAdReady = false;
}

void OppoAdsHelper::ShowBannerAd() {
    Value banner;
    {
        std::lock_guard lock(m_);
        banner = _bannerAd;
    }
    // There is no OrThrow here: a result that is not an object, such as a missing view, ends the
    // method quietly.
    Value view = banner.Call("getAdView");
    if (!view.IsObject()) return;
    // Callbacks arrive on Java threads, but views may be touched only on the UI thread. The lambda
    // copies the view handle to keep it valid until then.
    Activity()
        .Call("runOnUiThread", NewRunnable([view] { OppoAdsHelper::Instance().PlaceBanner(view); }))
        .OrThrow();
}

// --- teardown ---

void OppoAdsHelper::DestroyOppoAds() {
    Value videoAd, bannerAd;
    {
        std::lock_guard lock(m_);
        videoAd = _rewardVideoAd;
        bannerAd = _bannerAd;
    }
    // Handlers go first, so a close or failure reported during teardown cannot start a new load.
    // The ads are destroyed next, and the manager exits last because they belong to it.
    DetachAll();
    ClearBannerLater();
    if (videoAd.IsObject()) videoAd.Call("destroyAd").OrThrow();
    if (bannerAd.IsObject()) bannerAd.Call("destroyAd").OrThrow();
    eng::java::Class(kManager).CallStatic("getInstance").Call("exit", Activity()).OrThrow();
}
