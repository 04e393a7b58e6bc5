#include "publishing/ads/honor_ads_helper.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/core/sdk_android.h"

namespace honor {

using eng::java::Args;
using eng::java::Value;

namespace {
Value Activity() {
    return PubUtils::GetCurrentActivity().OrThrow();
}
Value JavaOf(const std::shared_ptr<JavaListenerProxy>& p) {
    return p ? Value(p->Java()) : Value();
}
template <class T>
std::shared_ptr<T> Wrap(const Value& v) {
    return v.IsObject() ? std::make_shared<T>(v) : nullptr;
}
std::optional<std::string> UnitOf(const std::shared_ptr<const AdUnitMap>& map, const std::string& sceneKey,
                                  const char* emptyLine) {
    auto it = map ? map->find(sceneKey) : AdUnitMap::const_iterator{};
    if (!map || it == map->end()) {
        eng::Log::Error("[Pub_Honor] the scene key does not exist");
        return std::nullopt;
    }
    if (it->second.empty()) {
        eng::Log::Error(emptyLine);
        return std::nullopt;
    }
    return it->second;
}
}  // namespace

// --- data models ---

namespace datamodel {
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
JavaListenerProxy::Methods HnRewardAdLoadListener::JavaMethods() {
    return {{"onLoadSuccess",
             [this](const Args& a) { OnLoadSuccess.Raise(Wrap<datamodel::RewardExpressAd>(JavaArg(a, 0))); }},
            {"onFailed",
             [this](const Args& a) { OnFailed.Raise(JavaArg(a, 0).AsString(), JavaArg(a, 1).AsString()); }}};
}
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
                 OnFeedItemClick.Raise(JavaArg(a, 0).AsInt(), JavaArg(a, 1), JavaArg(a, 2));
             }},
            {"onCancel", [this](const Args&) { OnCancel.Raise(); }},
            {"onShow", [this](const Args&) { OnShow.Raise(); }}};
}
}  // namespace listener

// --- start ---

void HonorAdsHelper::InitListener() {
    std::lock_guard lock(m_);
    _rewardAdLoadListener = std::make_shared<listener::HnRewardAdLoadListener>();
    _statusListener = std::make_shared<listener::HnRewardAdStatusListener>();
    _adLoadListener = std::make_shared<listener::HnBannerAdLoadListener>();
    _dislikeItemClickListener = std::make_shared<listener::HnDislikeItemClickListener>();
}

void HonorAdsHelper::InitHonorAds(const std::string& appId, const std::string& appKey) {
    eng::Log::Info("[Pub_Honor] ads init");
    InitListener();
    auto rewardListener = std::make_shared<listener::HnRewardListener>();
    Value config = eng::java::New("com.hihonor.adsdk.base.init.HnAdConfig$Builder")
                       .Call("setAppId", appId)
                       .Call("setAppKey", appKey)
                       .Call("setSupportMultiProcess", true)
                       .Call("setRewardListener", rewardListener->Java())
                       .Call("build")
                       .OrThrow();
    auto ads = std::make_unique<eng::java::Class>("com.hihonor.adsdk.base.HnAds");
    ads->CallStatic("get").Call("init", PubUtils::GetApplicationContext().OrThrow(), config).OrThrow();
    {
        std::lock_guard lock(m_);
        _adsClass = std::move(ads);
    }
    LoadRewardAds("default");
}

void HonorAdsHelper::EnableHonor() {
    std::shared_ptr<listener::HnRewardAdLoadListener> load;
    std::shared_ptr<listener::HnRewardAdStatusListener> status;
    std::shared_ptr<listener::HnBannerAdLoadListener> banner;
    std::shared_ptr<listener::HnDislikeItemClickListener> dislike;
    {
        std::lock_guard lock(m_);
        load = _rewardAdLoadListener;
        status = _statusListener;
        banner = _adLoadListener;
        dislike = _dislikeItemClickListener;
    }
    if (!load) return;  // InitHonorAds makes them
    std::vector<uint64_t> ids = {
        load->OnLoadSuccess.Add([](std::shared_ptr<datamodel::RewardExpressAd> ad) {
            HonorAdsHelper::Instance().OnLoadSuccess(ad);
        }),
        load->OnFailed.Add(
            [](std::string code, std::string msg) { HonorAdsHelper::Instance().OnFailed(code, msg); }),
        status->OnRewardAdOpened.Add([] { eng::Log::Info("[Pub_Honor] reward ad opened "); }),
        status->OnRewardAdClosed.Add([] { HonorAdsHelper::Instance().OnRewardAdClosed(); }),
        status->OnVideoError.Add([](int32_t code) {
            eng::Log::Error("[Pub_Honor] reward ad error, errCode= " + std::to_string(code));
        }),
        banner->OnLoadSuccess.Add([](std::shared_ptr<datamodel::BannerExpressAd> ad) {
            HonorAdsHelper::Instance().OnBannerLoadSuccess(ad);
        }),
        banner->OnFailed.Add([](std::string code, std::string msg) {
            eng::Log::Error("[Pub_Honor] error loading banner ad, code= " + code + ", errorMsg= " + msg);
        }),
        dislike->OnFeedItemClick.Add(
            [](int32_t, Value, Value) { HonorAdsHelper::Instance().OnFeedItemClick(); }),
    };
    std::lock_guard lock(m_);
    handlers_ = std::move(ids);
}

std::shared_ptr<listener::HnRewardAdStatusListener> HonorAdsHelper::statusListener() const {
    std::lock_guard lock(m_);
    return _statusListener;
}
std::string HonorAdsHelper::SceneKey() const {
    std::lock_guard lock(m_);
    return _rewardSceneKey;
}

// --- rewarded video ---

void HonorAdsHelper::LoadRewardAds(const std::string& sceneKey) {
    eng::Log::Info("[Pub_Honor] start load reward ads");
    auto unit = UnitOf(PlatformAdsSettings::RewardAds(), sceneKey, "[Pub_Honor] the reward id is empty");
    if (!unit) return;
    std::shared_ptr<listener::HnRewardAdLoadListener> load;
    {
        std::lock_guard lock(m_);
        _rewardSceneKey = sceneKey;
        load = _rewardAdLoadListener;
    }
    Value slot = eng::java::New("com.hihonor.adsdk.base.AdSlot$Builder")
                     .Call("setSlotId", *unit)
                     .Call("setPreCacheVideo", true)
                     .Call("build")
                     .OrThrow();
    eng::java::New("com.hihonor.adsdk.reward.RewardAdLoad$Builder")
        .Call("setAdSlot", slot)
        .Call("setRewardAdLoadListener", JavaOf(load))
        .Call("build")
        .Call("loadAd")
        .OrThrow();
}

void HonorAdsHelper::OnLoadSuccess(const std::shared_ptr<datamodel::RewardExpressAd>& ad) {
    eng::Log::Info("[Pub_Honor] reward ads loaded success");
    _rewardExpressAd.store(ad);
}

void HonorAdsHelper::OnFailed(const std::string& code, const std::string& message) {
    eng::Log::Error("[Pub_Honor] error loading reward ad, code= " + code + ", errorMsg= " + message);
    DelayLoadRewardAds(SceneKey());
}

void HonorAdsHelper::OnRewardAdClosed() {
    eng::Log::Info("[Pub_Honor] reward ad closed");
    LoadRewardAds(SceneKey());
}

void HonorAdsHelper::DelayLoadRewardAds(const std::string& sceneKey) {
    retries_.After(kRetrySeconds, [sceneKey] { HonorAdsHelper::Instance().LoadRewardAds(sceneKey); });
}

void HonorAdsHelper::ShowRewardAd(std::function<void()> finishAc, bool isCallBackMainThread) {
    auto ad = _rewardExpressAd.load();
    if (!ad) {
        eng::Log::Info("not ready");
        DelayLoadRewardAds(SceneKey());
        return;
    }
    eng::Log::Info("[Pub_Honor] ready and show reward ads");
    auto status = statusListener();
    if (status) {
        // Hooks of earlier shows that were never rewarded stay and run first.
        std::weak_ptr<listener::HnRewardAdStatusListener> weak = status;
        auto id = std::make_shared<std::atomic<uint64_t>>(0);
        id->store(status->OnRewarded.Add(
            [weak, id, finishAc, isCallBackMainThread](std::shared_ptr<datamodel::RewardItem> item) {
                pubads::RunFinishAction(finishAc, isCallBackMainThread);
                eng::Log::Warning("RewardVideoUI OnReward ------ RewardItem:" +
                                  nlohmann::json(item ? "honor::datamodel::RewardItem" : "null").dump());
                if (auto s = weak.lock()) s->OnRewarded.Remove(id->load());
            }));
    }
    ad->show(Activity(), status);
}

// --- banner ---

void HonorAdsHelper::LoadBannerAds(const std::string& sceneKey) {
    eng::Log::Info("[Pub_Honor] start load banner ads");
    auto unit = UnitOf(PlatformAdsSettings::BannerAds(), sceneKey, "[Pub_Honor] the banner id is empty");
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
    _bannerExpressAd.store(ad);
    ShowBannerAds();
}

void HonorAdsHelper::ShowBannerAds() {
    eng::Log::Info("[Pub_Honor] ready and show banner ads");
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
    banner->setDislikeClickListener(dislike);
    Activity()
        .Call("runOnUiThread", NewRunnable([banner] {
                  HonorAdsHelper::Instance().AddContainerView(banner->getExpressAdView());
              }))
        .OrThrow();
}

void HonorAdsHelper::AddContainerView(const Value& bannerView) {
    Value activity = Activity();
    Value gravity = eng::java::Class("android.view.Gravity").GetStatic("BOTTOM").OrThrow();
    Value params =
        eng::java::New("android.widget.FrameLayout$LayoutParams", int32_t{-1}, int32_t{-2}, gravity)
            .OrThrow();
    if (!_bannerContainer.IsObject()) {
        Value frame = eng::java::New("android.widget.FrameLayout", activity).OrThrow();
        frame.Call("setLayoutParams", params).OrThrow();
        frame.Call("setVisibility", int32_t{0}).OrThrow();
        std::lock_guard lock(m_);
        _bannerContainer = frame;
    }
    _bannerContainer.Call("removeAllViews").OrThrow();
    if (bannerView.IsObject())
        _bannerContainer.Call("addView", bannerView).OrThrow();
    else
        eng::Log::Error("[Pub_Honor] can't add null view");
    if (!_rootView.IsObject()) {
        Value id = activity.Call("getResources").Call("getIdentifier", "content", "id", "android").OrThrow();
        _rootView = activity.Call("findViewById", id).OrThrow();
    }
    if (!_rootView.IsObject()) {
        eng::Log::Error("[Pub_Honor] Failed to find the root view");
        return;
    }
    eng::Log::Info("[Pub_Honor] Root view found, adding banner container");
    if (!_containerAttached) {
        _rootView.Call("addView", _bannerContainer).OrThrow();
        _containerAttached = true;
    }
}

void HonorAdsHelper::OnFeedItemClick() {
    eng::Log::Info("[Pub_Honor] click banner ads feed item ");
    if (!_bannerExpressAd.load()) return;
    // The banner stays held: readiness keeps answering true.
    Value container = bannerContainer();
    Activity()
        .Call("runOnUiThread", NewRunnable([container] {
                  if (container.IsObject()) container.Call("removeAllViews");
              }))
        .OrThrow();
}

eng::java::Value HonorAdsHelper::bannerContainer() const {
    std::lock_guard lock(m_);
    return _bannerContainer;
}

// --- shutdown ---

void HonorAdsHelper::DestroyHonor() {
    if (auto ad = _rewardExpressAd.load()) ad->release();
    Value container = bannerContainer();
    if (container.IsObject())
        Activity()
            .Call("runOnUiThread", NewRunnable([container] { container.Call("removeAllViews"); }))
            .OrThrow();
    if (auto banner = _bannerExpressAd.load()) banner->release();
    std::shared_ptr<listener::HnRewardAdLoadListener> load;
    std::shared_ptr<listener::HnRewardAdStatusListener> status;
    std::shared_ptr<listener::HnBannerAdLoadListener> banner;
    std::shared_ptr<listener::HnDislikeItemClickListener> dislike;
    std::vector<uint64_t> ids;
    {
        std::lock_guard lock(m_);
        ids.swap(handlers_);
        load = _rewardAdLoadListener;
        status = _statusListener;
        banner = _adLoadListener;
        dislike = _dislikeItemClickListener;
    }
    if (ids.size() != 8) return;
    load->OnLoadSuccess.Remove(ids[0]);
    load->OnFailed.Remove(ids[1]);
    status->OnRewardAdOpened.Remove(ids[2]);
    status->OnRewardAdClosed.Remove(ids[3]);
    status->OnVideoError.Remove(ids[4]);
    banner->OnLoadSuccess.Remove(ids[5]);
    banner->OnFailed.Remove(ids[6]);
    dislike->OnFeedItemClick.Remove(ids[7]);
}

}  // namespace honor
