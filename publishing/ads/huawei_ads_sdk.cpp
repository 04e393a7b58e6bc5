/*
 * Carries ad requests to Java and turns Java's callbacks back into C++ events. A request goes out
 * through the one cached service class, taking along the Java side of the caller's listener; the
 * answer comes in through that listener's method table, which unpacks the arguments and raises the
 * matching event. Ad and reward objects arrive wrapped in their datamodel types, and a loaded
 * RewardAd goes back to ShowRewardAd the same way. The cached class is the only state that
 * requests share.
 */
#include "publishing/ads/huawei_ads_sdk.h"

#include "publishing/core/sdk_android.h"

namespace huawei {

using eng::java::Args;
using eng::java::Value;

namespace {
// An argument that is not an object becomes a null pointer, and the event is still raised, so
// handlers must test the pointer. Only object-ness is checked, not the Java class.
template <class T>
std::shared_ptr<T> Wrap(const Value& v) {
    return v.IsObject() ? std::make_shared<T>(v) : nullptr;
}
// A null listener still fills its place with an empty Value, which keeps the argument count the
// same: loadRewardAd gets three arguments either way.
Value JavaOf(const std::shared_ptr<JavaListenerProxy>& p) {
    return p ? Value(p->Java()) : Value();
}
// Asked anew for every request, so nothing here holds on to an old activity. A failed lookup
// throws before the service method is called.
Value Activity() {
    return PubUtils::GetCurrentActivity().OrThrow();
}
}  // namespace

namespace datamodel {
std::string InterstitialAd::getAdId() const {
    return _ad.Call("getAdId").OrThrow().AsString();
}
bool InterstitialAd::isLoaded() const {
    return _ad.Call("isLoaded").OrThrow().AsBool();
}
bool InterstitialAd::isLoading() const {
    return _ad.Call("isLoading").OrThrow().AsBool();
}
void InterstitialAd::setAdId(const std::string& id) {
    _ad.Call("setAdId", id).OrThrow();
}
void InterstitialAd::show() {
    _ad.Call("show").OrThrow();
}
void InterstitialAd::show(const Value& activity) {
    _ad.Call("show", activity).OrThrow();
}
void InterstitialAd::setVideoConfiguration(const Value& c) {
    _ad.Call("setVideoConfiguration", c).OrThrow();
}

// Returns the bare Java object; the caller wraps it in a Reward to read its name and amount.
Value RewardAd::getReward() const {
    return _ad.Call("getReward").OrThrow();
}
bool RewardAd::isLoaded() const {
    return _ad.Call("isLoaded").OrThrow().AsBool();
}
std::string RewardAd::getData() const {
    return _ad.Call("getData").OrThrow().AsString();
}
std::string RewardAd::getUserId() const {
    return _ad.Call("getUserId").OrThrow().AsString();
}
void RewardAd::setVideoConfiguration(const Value& c) {
    _ad.Call("setVideoConfiguration", c).OrThrow();
}

std::string Reward::getName() const {
    return _reward.Call("getName").OrThrow().AsString();
}
int32_t Reward::getAmount() const {
    return _reward.Call("getAmount").OrThrow().AsInt();
}

// The name is the Java field's own name, as in BANNER_SIZE_360_57, and the result is what
// LoadBannerAd takes as its size. A name that can't be read throws.
Value BannerAdSize::getBannerSize(const std::string& name) const {
    return _sizeClass.GetStatic(name).OrThrow();
}
}  // namespace datamodel

namespace listener {
// The keys must match the Java interface's method names exactly. The lambdas capture a plain this,
// so they do not themselves keep the listener alive.
JavaListenerProxy::Methods AdListener::JavaMethods() {
    return {{"onAdLoaded",
             [this](const Args& a) { OnAdLoaded.Raise(Wrap<datamodel::InterstitialAd>(JavaArg(a, 0))); }},
            {"onAdClicked", [this](const Args&) { OnAdClicked.Raise(); }},
            {"onAdClosed", [this](const Args&) { OnAdClosed.Raise(); }},
            {"onAdFailed", [this](const Args& a) { OnAdFailed.Raise(JavaArg(a, 0).AsInt()); }},
            {"onAdImpression", [this](const Args&) { OnAdImpression.Raise(); }},
            {"onAdLeave", [this](const Args&) { OnAdLeave.Raise(); }},
            {"onAdOpened", [this](const Args&) { OnAdOpened.Raise(); }}};
}
JavaListenerProxy::Methods RewardAdLoadListener::JavaMethods() {
    return {{"onRewardAdFailedToLoad",
             [this](const Args& a) { OnRewardAdFailedToLoad.Raise(JavaArg(a, 0).AsInt()); }},
            {"onRewardedLoaded",
             [this](const Args& a) { OnRewardedLoaded.Raise(Wrap<datamodel::RewardAd>(JavaArg(a, 0))); }}};
}
// Closing and rewarding are separate events and nothing here orders them, so a handler must not
// take a close for a reward.
JavaListenerProxy::Methods RewardAdStatusListener::JavaMethods() {
    return {
        {"onRewardAdClosed", [this](const Args&) { OnRewardAdClosed.Raise(); }},
        {"onRewardAdFailedToShow",
         [this](const Args& a) { OnRewardAdFailedToShow.Raise(JavaArg(a, 0).AsInt()); }},
        {"onRewardAdOpened", [this](const Args&) { OnRewardAdOpened.Raise(); }},
        {"onRewarded", [this](const Args& a) { OnRewarded.Raise(Wrap<datamodel::Reward>(JavaArg(a, 0))); }}};
}
JavaListenerProxy::Methods SplashAdDisplayListener::JavaMethods() {
    return {{"onAdShowed", [this](const Args&) { OnAdShowed.Raise(); }},
            {"onAdClick", [this](const Args&) { OnAdClick.Raise(); }}};
}
// Unlike the other load listeners, onAdLoaded passes no ad object on.
JavaListenerProxy::Methods SplashAdLoadListener::JavaMethods() {
    return {{"onAdFailedToLoad", [this](const Args& a) { OnAdFailedToLoad.Raise(JavaArg(a, 0).AsInt()); }},
            {"onAdLoaded", [this](const Args&) { OnAdLoaded.Raise(); }},
            {"onAdDismissed", [this](const Args&) { OnAdDismissed.Raise(); }}};
}
}  // namespace listener

// The lock covers both the test and the creation, so two threads making the first call get the
// same class. The reference stays good after the lock is released because the pointer is never
// replaced once set.
const eng::java::Class& HuaweiAdsSDK::GetHuaweiAdsClass() {
    std::lock_guard lock(m_);
    if (!_huaweiAdsClass) _huaweiAdsClass = std::make_unique<eng::java::Class>(kServiceClass);
    return *_huaweiAdsClass;
}

// OrThrow covers only the call itself; a load that fails later is reported through the listener's
// OnAdFailed.
void HuaweiAdsSDK::LoadInterstitialAd(const std::string& unitId,
                                      const std::shared_ptr<listener::AdListener>& l) {
    GetHuaweiAdsClass().CallStatic("loadInterstitialAd", Activity(), unitId, JavaOf(l)).OrThrow();
}

void HuaweiAdsSDK::LoadRewardAd(const std::string& unitId,
                                const std::shared_ptr<listener::RewardAdLoadListener>& l) {
    GetHuaweiAdsClass().CallStatic("loadRewardAd", Activity(), unitId, JavaOf(l)).OrThrow();
}

void HuaweiAdsSDK::ShowRewardAd(const datamodel::RewardAd& ad,
                                const std::shared_ptr<listener::RewardAdStatusListener>& l) {
    GetHuaweiAdsClass().CallStatic("showRewardAd", Activity(), ad.java(), JavaOf(l)).OrThrow();
}

// Arguments are matched by position, so their order here has to follow the Java method's.
void HuaweiAdsSDK::LoadBannerAd(const std::string& unitId, const Value& size, int32_t colour,
                                const Value& frameLayout, int32_t refreshTime,
                                const std::shared_ptr<listener::AdListener>& l) {
    GetHuaweiAdsClass()
        .CallStatic("loadBannerAd", Activity(), unitId, size, colour, frameLayout, refreshTime, JavaOf(l))
        .OrThrow();
}

// After JavaOf both listeners are plain Values, so the compiler would not notice if display and
// load were swapped in the call.
void HuaweiAdsSDK::StartLoadSplashAd(const std::string& unitId, int32_t orientation, bool video,
                                     const std::shared_ptr<listener::SplashAdDisplayListener>& display,
                                     const std::shared_ptr<listener::SplashAdLoadListener>& load) {
    GetHuaweiAdsClass()
        .CallStatic("loadSplashAd", Activity(), unitId, orientation, video, JavaOf(display), JavaOf(load))
        .OrThrow();
}

}  // namespace huawei
