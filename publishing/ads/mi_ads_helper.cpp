/*
 * Runs one cycle per ad format: look up the unit id by scene key, build a fresh listener proxy and
 * config, hand both to a loader, and let the proxy's events store the ad that a later show call
 * reads. The atomic fields of the MiAdsHelper singleton are the state shared by callers and SDK
 * callbacks, and the handlers reach them through Instance(). Start-up comes first: the success
 * event of InitMiAds makes the first video and interstitial requests. Handlers are added before
 * their proxy reaches the SDK, so that an early answer finds them.
 */
#include "publishing/ads/mi_ads_helper.h"

#include <nlohmann/json.hpp>

#include "engine/dispatch.h"
#include "engine/input.h"
#include "engine/log.h"
#include "publishing/ads/ad_callbacks.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/sdk_android.h"

namespace xiaomi {

using eng::java::Value;
using namespace datamodel;
using namespace listener;

namespace {
// Scene key of the requests the adapter makes on its own: after start-up, after a show and on a
// retry. The ad-unit table needs an entry under exactly this key, or those requests end in UnitOf.
constexpr const char* kDefault = "default";

// Looks the activity up anew on each call instead of keeping one, since Android can recreate it.
// Throws when the lookup fails, so callers stop before handing anything to Java.
Value Activity() {
    return PubUtils::GetCurrentActivity().OrThrow();
}

// Adds `fn` to `event` of `proxy`; once it has run, it takes itself off that
// same proxy, the one that raised it (a later request's proxy may hold the
// adapter's field by then).
template <class P, class... A, class F>
void AddOnce(const std::shared_ptr<P>& proxy, pubads::AdEvent<A...> P::*event, F fn) {
    // The handler is stored inside the proxy's own event, so a strong pointer here would make the
    // proxy keep itself alive for as long as the handler stays added.
    std::weak_ptr<P> weak = proxy;
    // The token is known only once Add returns, yet the handler needs it, so both share this cell.
    // It holds 0 until then, and Remove(0) takes nothing off, which is why handlers must be added
    // before the proxy goes to the SDK. For the first handler of an event the cell goes from 0 to
    // 1, and the first raise ends in Remove(1).
    auto id = std::make_shared<std::atomic<uint64_t>>(0);
    id->store(((*proxy).*event).Add([weak, event, id, fn](A... args) {
        fn(args...);
        if (auto raised = weak.lock()) ((*raised).*event).Remove(id->load());
    }));
}

enum class Kind { Reward, Interstitial, Banner };

// The unit of the scene key in the table's map of its kind, exactly; none
// (logged) when the map lacks the key or holds an empty unit.
std::optional<std::string> UnitOf(Kind kind, const std::string& sceneKey) {
    auto map = kind == Kind::Reward         ? PlatformAdsSettings::RewardAds()
               : kind == Kind::Interstitial ? PlatformAdsSettings::InterstitialAds()
                                            : PlatformAdsSettings::BannerAds();
    // Without a map the iterator is only a placeholder. The test below checks `map` first, so the
    // placeholder is never compared or read.
    auto it = map ? map->find(sceneKey) : AdUnitMap::const_iterator{};
    if (!map || it == map->end()) {
        eng::Log::Error("[Pub_Mi] the scene key does not exist");
        return std::nullopt;
    }
    const char* what = kind == Kind::Reward         ? "reward"
                       : kind == Kind::Interstitial ? "interstitial"
                                                    : "banner";
    // A key that is present but has an empty unit gets its own message, so the log tells a missing
    // table entry from an unfilled one. Both end the request.
    if (it->second.empty()) {
        eng::Log::Error(std::string("[Pub_Mi] the ") + what + " id is empty");
        return std::nullopt;
    }
    if (kind != Kind::Banner) eng::Log::Info(std::string("[Pub_Mi] the ") + what + " id:" + it->second);
    return it->second;
}

// Gives a log text, not the ad's content: a held ad of type MMRewardVideoAd becomes
// {"type":"MMRewardVideoAd"}, and a null pointer the word null. The pointer is only tested, so no
// Java call is made.
std::string AdJson(const char* type, const void* ad) {
    return ad ? nlohmann::json{{"type", type}}.dump() : "null";
}
std::string RewardJson(const std::shared_ptr<MMAdReward>& r) {
    if (!r) return "null";
    return nlohmann::json{{"IsValid", r->IsValid},
                          {"RewardCount", r->RewardCount},
                          {"RewardName", r->RewardName},
                          {"ErrorCode", r->ErrorCode},
                          {"ErrorMsg", r->ErrorMsg}}
        .dump();
}
// Load-error handlers can be called with a null error, because Copy in the models yields null when
// the Java argument is no object. The log line then simply ends after its prefix.
std::string MessageOf(const std::shared_ptr<MMAdError>& e) {
    return e ? e->ErrorMessage : "";
}
}  // namespace

// --- MiAds ---

void MiAds::Init(const std::string& appId, const std::string& appName, bool debug,
                 const std::shared_ptr<MediationConfigInitListener>& proxy) {
    Init(appId, appName, CreateMIMOAdSdkConfig(debug), proxy);
}

void MiAds::Init(const std::string& appId, const std::string& appName, const Value& config,
                 const std::shared_ptr<MediationConfigInitListener>& proxy) {
    // Both handles are locals: they go at the end of the call whatever fails.
    Value activity = Activity();
    eng::java::Class sdk(Constants::MiMoNewSdk);
    // Personalized ads are switched on before init whenever the SDK reports them off, so an
    // earlier SetPersonalizedAdEnabled(false) does not last through this call.
    if (!sdk.CallStatic("isPersonalizedAdEnabled").OrThrow().AsBool())
        sdk.CallStatic("setPersonalizedAdEnabled", true).OrThrow();
    sdk.CallStatic("init", activity, appId, appName, config, proxy ? Value(proxy->Java()) : Value())
        .OrThrow();
}

Value MiAds::CreateMIMOAdSdkConfig(bool debug) {
    return eng::java::New(Constants::MIMOAdSdkConfigBuilder).Call("setDebug", debug).Call("build").OrThrow();
}

void MiAds::SetPersonalizedAdEnabled(bool enabled) {
    eng::java::Class(Constants::MiMoNewSdk).CallStatic("setPersonalizedAdEnabled", enabled).OrThrow();
}

// --- start ---

void MiAdsHelper::InitMiAds() {
    auto proxy = std::make_shared<MediationConfigInitListener>();
    // The field keeps a strong reference after this method returns; the handlers added below hold
    // only weak ones.
    _mediationConfigInitListener.store(proxy);
    AddOnce(proxy, &MediationConfigInitListener::OnSuccess, [] { MiAdsHelper::Instance().InitSuccess(); });
    AddOnce(proxy, &MediationConfigInitListener::OnFailed,
            [](int32_t code) { MiAdsHelper::Instance().InitFailed(code); });
    MiAds::Init(PublishSettings::StoreAppID(), PublishSettings::StoreAppName(),
                MiAds::CreateMIMOAdSdkConfig(true), proxy);
}

// Runs on the thread that raised the event, not on the caller of InitMiAds. If one format has no
// usable unit, its request logs that and returns, and the other is still made.
void MiAdsHelper::InitSuccess() {
    eng::Log::Info("[Pub_Mi] init success");
    // No banner: one is loaded only on request.
    RequestRewardAds(kDefault);
    RequestFullScreenInterstitialAd(kDefault);
}

// Ends the start-up: no retry is scheduled, and no ad is requested until a caller asks for one.
void MiAdsHelper::InitFailed(int32_t code) {
    eng::Log::Error("[Pub_Mi] failed to init error code: " + std::to_string(code));
}

// --- rewarded video ---

void MiAdsHelper::RequestRewardAds(const std::string& sceneKey) {
    // A key without a usable unit ends the request here, before any Java object is made and
    // without scheduling a retry.
    auto unit = UnitOf(Kind::Reward, sceneKey);
    if (!unit) return;
    auto proxy = std::make_shared<RewardVideoAdListener>();
    _rewardVideoAdListener.store(proxy);
    MMAdConfig config;
    config.SetSupportDeeplink(true);
    config.SetImageHeight(1920);
    config.SetImageWidth(1080);
    config.SetViewWidth(1080);
    config.SetViewHeight(1920);
    config.SetRewardCount(5);
    config.SetRewardName("金币");
    config.SetUserId("oqjl6592");
    config.SetRewardVideoActivity(Activity());
    // The loader is a local and is gone when this method returns; the result comes back through
    // the proxy's events instead.
    MMAdRewardVideo loader(PubUtils::GetApplicationContext().OrThrow(), *unit);
    loader.OnCreate();
    AddOnce(proxy, &RewardVideoAdListener::OnRewardVideoAdLoaded,
            [](std::shared_ptr<MMRewardVideoAd> ad) { MiAdsHelper::Instance().OnRewardVideoAdLoaded(ad); });
    AddOnce(proxy, &RewardVideoAdListener::OnRewardVideoAdLoadError,
            [](std::shared_ptr<MMAdError> e) { MiAdsHelper::Instance().OnRewardVideoAdLoadError(e); });
    loader.Load(&config, proxy);
}

// The pointer is null when the SDK's callback brought no object. That counts as a failed load: the
// held video is cleared and another try is scheduled.
void MiAdsHelper::OnRewardVideoAdLoaded(const std::shared_ptr<MMRewardVideoAd>& ad) {
    if (ad) {
        eng::Log::Info("[Pub_Mi] reward ad loaded");
        _rewardVideoAd.store(ad);
        return;
    }
    eng::Log::Info("[Pub_Mi] no reward ad loaded");
    _rewardVideoAd.store(nullptr);
    DelayRequestRewardAds();
}

// Unlike an empty load, an error leaves `_rewardVideoAd` as it was, so a video loaded earlier can
// still be shown while the retry waits.
void MiAdsHelper::OnRewardVideoAdLoadError(const std::shared_ptr<MMAdError>& error) {
    eng::Log::Error("[Pub_Mi] error loading ad: " + MessageOf(error));
    DelayRequestRewardAds();
}

void MiAdsHelper::DelayRequestRewardAds() {
    retries_.After(kRetrySeconds, [] { MiAdsHelper::Instance().RequestRewardAds(kDefault); });
}

void MiAdsHelper::ShowRewardAd(std::function<void()> finish, bool mainThread) {
    // Works on its own copy of the pointer, so a load answer that replaces the field meanwhile
    // cannot take the ad away between setting the listener and showing it.
    auto ad = _rewardVideoAd.load();
    if (!ad) {
        eng::Log::Info("not ready");
        DelayRequestRewardAds();
        return;
    }
    eng::Log::Info("ready and show");
    auto proxy = std::make_shared<RewardVideoAdInteractionListener>();
    _rewardVideoAdInteractionListener.store(proxy);
    // `finish` is captured by value because the reward arrives after this method has returned.
    // Once the handler has run through it is taken off, so a later onAdReward on the same proxy
    // does not run `finish` again.
    AddOnce(proxy, &RewardVideoAdInteractionListener::OnAdReward,
            [finish, mainThread](std::shared_ptr<MMRewardVideoAd> shown, std::shared_ptr<MMAdReward> reward) {
                OnRewardVideoRewardHandler(finish, mainThread, shown, reward);
            });
    // The listener goes on before the show, so events raised as soon as the ad opens are not
    // missed. The next load is requested last and is not reached when the show throws.
    ad->SetInteractionListener(proxy);
    ad->ShowAd(Activity());
    RequestRewardAds(kDefault);
}

void MiAdsHelper::OnRewardVideoRewardHandler(const std::function<void()>& finish, bool mainThread,
                                             const std::shared_ptr<MMRewardVideoAd>& ad,
                                             const std::shared_ptr<MMAdReward>& reward) {
    // Every reward the SDK reports is granted; the record is not consulted.
    pubads::RunFinishAction(finish, mainThread);
    // Logged after the finish action, so that building this text cannot hold back the grant.
    eng::Log::Warning("RewardVideoUI OnReward ------ mmRewardVideoAd:" + AdJson("MMRewardVideoAd", ad.get()) +
                      "; mmAdReward: " + RewardJson(reward));
}

// --- interstitial ---

void MiAdsHelper::RequestFullScreenInterstitialAd(const std::string& sceneKey) {
    // Follows the same course as RequestRewardAds with its own proxy field and loader; the two
    // formats share only the retry queue.
    auto unit = UnitOf(Kind::Interstitial, sceneKey);
    if (!unit) return;
    auto proxy = std::make_shared<FullScreenInterstitialAdListener>();
    _fullScreenInterstitialAdListener.store(proxy);
    MMAdConfig config;
    config.SetSupportDeeplink(true);
    config.SetImageWidth(1080);
    config.SetImageHeight(1920);
    config.SetViewWidth(1080);
    config.SetViewHeight(1920);
    // Only Portrait maps to vertical; whatever else the screen reports, either landscape direction
    // for instance, maps to horizontal. The value is read per request, so a rotation counts from
    // the next load on.
    config.SetInterstitialOrientation(eng::Screen::orientation() == eng::ScreenOrientation::Portrait
                                          ? MMAdConfig::Orientation::ORIENTATION_VERTICAL
                                          : MMAdConfig::Orientation::ORIENTATION_HORIZONTAL);
    config.SetInsertActivity(Activity());
    MMAdFullScreenInterstitial loader(PubUtils::GetApplicationContext().OrThrow(), *unit);
    loader.OnCreate();
    AddOnce(proxy, &FullScreenInterstitialAdListener::OnFullScreenInterstitialAdLoaded,
            [](std::shared_ptr<MMFullScreenInterstitialAd> ad) {
                MiAdsHelper::Instance().OnFullScreenInterstitialAdLoaded(ad);
            });
    AddOnce(
        proxy, &FullScreenInterstitialAdListener::OnFullScreenInterstitialAdLoadError,
        [](std::shared_ptr<MMAdError> e) { MiAdsHelper::Instance().OnFullScreenInterstitialAdLoadError(e); });
    loader.Load(&config, proxy);
}

// Keeps the rules of the video: a null ad clears the field and schedules a retry, while the error
// handler below leaves an ad held earlier in place.
void MiAdsHelper::OnFullScreenInterstitialAdLoaded(const std::shared_ptr<MMFullScreenInterstitialAd>& ad) {
    if (ad) {
        eng::Log::Info("[Pub_Mi] fullScreen interstitial ad loaded");
        _fullScreenInterstitialAd.store(ad);
        return;
    }
    eng::Log::Info("[Pub_Mi] no fullScreen interstitial ad loaded");
    _fullScreenInterstitialAd.store(nullptr);
    DelayRequestFullScreenInterstitialAd();
}

void MiAdsHelper::OnFullScreenInterstitialAdLoadError(const std::shared_ptr<MMAdError>& error) {
    eng::Log::Error("[Pub_Mi] error loading ad: " + MessageOf(error));
    DelayRequestFullScreenInterstitialAd();
}

void MiAdsHelper::DelayRequestFullScreenInterstitialAd() {
    retries_.After(kRetrySeconds, [] { MiAdsHelper::Instance().RequestFullScreenInterstitialAd(kDefault); });
}

void MiAdsHelper::ShowFullScreenInterstitialAd(bool) {
    auto ad = _fullScreenInterstitialAd.load();
    if (!ad) {
        eng::Log::Info("not ready");
        DelayRequestFullScreenInterstitialAd();
        return;
    }
    eng::Log::Info("ready and show");
    auto proxy = std::make_shared<FullScreenInterstitialAdInteractionListener>();
    _fullScreenInterstitialAdInteractionListener.store(proxy);
    // Only the shown event is subscribed, and its handler does nothing but log. A close or a
    // render failure has no handler from here.
    AddOnce(proxy, &FullScreenInterstitialAdInteractionListener::OnAdShown,
            [](std::shared_ptr<MMFullScreenInterstitialAd> shown) {
                OnFullScreenInterstitialAdShowHandler(shown);
            });
    ad->SetInteractionListener(proxy);
    ad->ShowAd(Activity());
    RequestFullScreenInterstitialAd(kDefault);
}

void MiAdsHelper::OnFullScreenInterstitialAdShowHandler(
    const std::shared_ptr<MMFullScreenInterstitialAd>& ad) {
    eng::Log::Warning("FullScreenInterstitialAd ------ mmFullScreenInterstitialAd:" +
                      AdJson("MMFullScreenInterstitialAd", ad.get()));
}

// --- banner ---

void MiAdsHelper::RequestBannerAd(const std::string& sceneKey) {
    auto unit = UnitOf(Kind::Banner, sceneKey);
    if (!unit) return;
    Value activity = Activity();
    // Returns once the container is made on the UI thread.
    activity.Call("runOnUiThread", NewRunnable([] { MiAdsHelper::Instance().AddContainerView(); })).OrThrow();
    MMAdConfig config;
    config.SetSupportDeeplink(true);
    config.SetImageWidth(640);
    config.SetImageHeight(320);
    config.SetViewWidth(600);
    config.SetViewHeight(90);
    // Reads the field that AddContainerView has just filled. Were the UI-thread call made later,
    // the config would get the container of an earlier request, or none.
    config.SetBannerContainer(bannerContainer());
    config.SetBannerActivity(activity);
    // The banner loader is built on the activity itself, while the video and interstitial loaders
    // take the application context.
    MMAdBanner loader(activity, *unit);
    loader.OnCreate();
    auto proxy = std::make_shared<BannerAdListener>();
    _bannerAdListener.store(proxy);
    // Added with plain Add, so these handlers stay on for the life of the proxy and take a
    // repeated answer too. They capture nothing and so do not keep the proxy alive.
    proxy->OnBannerAdLoaded.Add(
        [](std::vector<std::shared_ptr<MMBannerAd>> ads) { MiAdsHelper::Instance().OnBannerAdLoaded(ads); });
    proxy->OnBannerAdLoadError.Add(
        [](std::shared_ptr<MMAdError> e) { MiAdsHelper::Instance().OnBannerAdLoadError(e); });
    loader.Load(&config, proxy);
}

void MiAdsHelper::AddContainerView() {
    Value activity = Activity();
    Value gravity = eng::java::Class("android.view.Gravity").GetStatic("BOTTOM").OrThrow();
    // -1 and -2 are Android's MATCH_PARENT and WRAP_CONTENT: the frame spans the full width, grows
    // as high as its content and sits at the bottom edge.
    Value params =
        eng::java::New("android.widget.FrameLayout$LayoutParams", int32_t{-1}, int32_t{-2}, gravity)
            .OrThrow();
    Value frame = eng::java::New("android.widget.FrameLayout", activity).OrThrow();
    // Stored before it is attached, so the waiting request finds a container even when the root
    // lookup below fails; that one is then not part of the view tree.
    _bannerContainer.store(frame.AsObject());
    frame.Call("setLayoutParams", params).OrThrow();
    // 0 is Android's View.VISIBLE.
    frame.Call("setVisibility", int32_t{0}).OrThrow();
    // Finds android.R.id.content by name, the frame into which Android puts the activity's own
    // layout. A view added there later is drawn above that layout.
    Value id = activity.Call("getResources").Call("getIdentifier", "content", "id", "android").OrThrow();
    Value root = activity.Call("findViewById", id).OrThrow();
    if (!root.IsObject()) {
        eng::Log::Error("[Pub_Mi] Failed to find the root view");
        return;
    }
    eng::Log::Info("[Pub_Mi] Root view found, adding banner container");
    root.Call("addView", frame).OrThrow();
}

eng::java::Value MiAdsHelper::bannerContainer() const {
    return Value(_bannerContainer.load());
}

// Keeps only the first ad: of three loaded, the second and third are let go with the list. An
// empty list leaves the banner held before in place and schedules no retry.
void MiAdsHelper::OnBannerAdLoaded(const std::vector<std::shared_ptr<MMBannerAd>>& ads) {
    if (ads.empty()) {
        eng::Log::Info("[Pub_Mi] banner ads is empty");
        return;
    }
    _bannerAd.store(ads.front());
}

// Here an error does clear the field, so IsBannerAdsReady turns false until a later request
// succeeds. The next load waits for a caller.
void MiAdsHelper::OnBannerAdLoadError(const std::shared_ptr<MMAdError>& error) {
    eng::Log::Info("[Pub_Mi] Load ad failed " + MessageOf(error));
    _bannerAd.store(nullptr);
}

// With no banner held it returns without a log line or a new request, unlike the other two show
// methods. A successful show does not ask for the next banner either.
void MiAdsHelper::ShowBannerAd() {
    auto banner = _bannerAd.load();
    if (!banner) return;
    auto proxy = std::make_shared<AdBannerActionListener>();
    _adBannerActionListener.store(proxy);
    proxy->OnAdShow.Add([] { eng::Log::Info("[Pub_Mi] banner ad show"); });
    proxy->OnAdClicked.Add([] { eng::Log::Info("[Pub_Mi] banner ad clicked"); });
    proxy->OnAdDismissed.Add([] { eng::Log::Info("[Pub_Mi] banner ad dismissed"); });
    proxy->OnAdRenderFail.Add([](int32_t code, std::string message) {
        eng::Log::Info("[Pub_Mi] Load ad failed errorCode: " + std::to_string(code) +
                       " errMessage: " + message);
    });
    banner->Show(proxy);
}

// --- release ---

void MiAdsHelper::DestoryMiAds() {
    // The fields are read when the runnable runs, so it destroys the ads held at that moment,
    // which may be newer than those held at this call.
    PubUtils::RunOnAndroidMainThread(Value(NewRunnable([] { MiAdsHelper::Instance().DestoryAds(); })));
}

void MiAdsHelper::DestoryAds() {
    // A field that never received an ad is null and is skipped, so this also works before the
    // first load.
    if (auto ad = _rewardVideoAd.load()) ad->Destroy();
    if (auto banner = _bannerAd.load()) banner->Destroy();
    if (auto inter = _fullScreenInterstitialAd.load()) inter->Destroy();
}

}  // namespace xiaomi
