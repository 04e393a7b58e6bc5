/*
 * Translates between C++ and the Java objects of the ad SDK. Configs, loaders and loaded ads each
 * hold a Java object and forward calls to it, while errors and rewards are read into plain fields
 * once, at construction. A request goes from an MMAdConfig through a loader's Load together with a
 * listener proxy; the answer returns as a Java call that the proxy's JavaMethods table matches by
 * name, converts and raises as a typed event. OrThrow turns a failed Java call into an exception
 * at the point where it happens.
 */
#include "publishing/ads/mi_ads_models.h"

#include <stdexcept>

#include "publishing/core/sdk_android.h"

namespace xiaomi {

using eng::java::Args;
using eng::java::Value;

namespace {
// For types that stay tied to their Java object, such as loaded ads: the new C++ object holds the
// reference and calls through it later. A value that is no object, such as a Java null, gives a
// null pointer, which handlers must expect.
template <class T>
std::shared_ptr<T> Wrap(const Value& v) {
    return v.IsObject() ? std::make_shared<T>(v.AsObject()) : nullptr;
}
// For types that only carry data (MMAdError, MMAdReward): the constructor reads the fields at
// once, so the result can be used without further Java calls. Gives null under the same condition
// as Wrap.
template <class T>
std::shared_ptr<T> Copy(const Value& v) {
    return v.IsObject() ? std::make_shared<T>(v) : nullptr;
}
// Takes the common base, so one helper serves the listener types of all ads and loaders. A null
// listener becomes an empty Value instead of being dereferenced.
Value JavaOf(const std::shared_ptr<JavaListenerProxy>& p) {
    return p ? Value(p->Java()) : Value();
}
// Called first in each Load, because the config is dereferenced right after it. A null config
// therefore throws before anything reaches Java.
void NeedConfig(const datamodel::MMAdConfig* config) {
    if (!config) throw std::invalid_argument("Value cannot be null. (Parameter 'adConfig')");
}
}  // namespace

namespace datamodel {

// The handle is moved into a local, so it is let go when the constructor ends, also when a read
// throws. A field that cannot be read means no error object at all, never a half-filled one.
MMAdError::MMAdError(Value java) {
    Value held = std::move(java);
    ErrorCode = held.Get("errorCode").OrThrow().AsInt();
    ExternalErrorCode = held.Get("externalErrorCode").OrThrow().AsString();
    ErrorMessage = held.Get("errorMessage").OrThrow().AsString();
}

// Reads the record in the same all-or-nothing way as MMAdError. Its error code and message are
// copied even when IsValid is true; judging them is left to the handler.
MMAdReward::MMAdReward(Value java) {
    Value held = std::move(java);
    IsValid = held.Get("isValid").OrThrow().AsBool();
    RewardCount = held.Get("rewardCount").OrThrow().AsInt();
    RewardName = held.Get("rewardName").OrThrow().AsString();
    ErrorCode = held.Get("errorCode").OrThrow().AsInt();
    ErrorMsg = held.Get("errorMsg").OrThrow().AsString();
}

// --- MMAdConfig ---

MMAdConfig::MMAdConfig() : _joMMAdConfig(eng::java::New(Constants::MMAdConfig).OrThrow()) {}

// Reads the field from the Java object on each call. No C++ copy is kept, so a getter also sees
// what the Java side has changed.
int32_t MMAdConfig::Int(const char* f) const {
    return _joMMAdConfig.Get(f).OrThrow().AsInt();
}
bool MMAdConfig::Bool(const char* f) const {
    return _joMMAdConfig.Get(f).OrThrow().AsBool();
}
std::string MMAdConfig::Text(const char* f) const {
    return _joMMAdConfig.Get(f).OrThrow().AsString();
}
// Writes straight to a Java field, so `f` must be the exact Java field name; a failed write throws
// here and not later in Load.
void MMAdConfig::Put(const char* f, Value v) {
    _joMMAdConfig.Set(f, std::move(v)).OrThrow();
}

MMAdConfig::Orientation MMAdConfig::ReadOrientation(const char* f) const {
    // Compares the enum constant's name and not its position, so the order of the constants on the
    // Java side does not matter. A constant named ORIENTATION_VERTICAL gives the C++ value of that
    // name; an unknown name throws instead of falling back to a default.
    std::string name = _joMMAdConfig.Get(f).Call("name").OrThrow().AsString();
    if (name == "ORIENTATION_HORIZONTAL") return Orientation::ORIENTATION_HORIZONTAL;
    if (name == "ORIENTATION_VERTICAL") return Orientation::ORIENTATION_VERTICAL;
    throw std::invalid_argument("Requested value '" + name + "' was not found.");
}

// The Java field holds an enum object, so the constant is fetched from its class by name and that
// object is stored, not a number or a string.
void MMAdConfig::WriteOrientation(const char* f, const char* constant) {
    Put(f, eng::java::Class(Constants::Orientation).GetStatic(constant).OrThrow());
}

// Tests for vertical, so any other value is written as horizontal.
void MMAdConfig::SetVideoOrientation(Orientation v) {
    WriteOrientation("videoOrientation", v == Orientation::ORIENTATION_VERTICAL ? "ORIENTATION_VERTICAL"
                                                                                : "ORIENTATION_HORIZONTAL");
}

// Tests for horizontal, so any other value is written as vertical, the opposite fallback to
// SetVideoOrientation. For the two named values both setters write the matching constant.
void MMAdConfig::SetInterstitialOrientation(Orientation v) {
    WriteOrientation("interstitialOrientation", v == Orientation::ORIENTATION_HORIZONTAL
                                                    ? "ORIENTATION_HORIZONTAL"
                                                    : "ORIENTATION_VERTICAL");
}

// Activities and containers go in through the Java object's setter methods, not through Put, so
// the string here is a method name and not a field name.
void MMAdConfig::SetRewardVideoActivity(const Value& activity) {
    _joMMAdConfig.Call("setRewardVideoActivity", activity).OrThrow();
}
void MMAdConfig::SetInsertActivity(const Value& activity) {
    _joMMAdConfig.Call("setInsertActivity", activity).OrThrow();
}
void MMAdConfig::SetBannerActivity(const Value& activity) {
    _joMMAdConfig.Call("setBannerActivity", activity).OrThrow();
}
void MMAdConfig::SetSplashActivity(const Value& activity) {
    _joMMAdConfig.Call("setSplashActivity", activity).OrThrow();
}
// The view passed in is the parent for the banner, so it has to be made before the config is given
// to a loader.
void MMAdConfig::SetBannerContainer(const Value& view) {
    _joMMAdConfig.Call("setBannerContainer", view).OrThrow();
}
void MMAdConfig::SetSplashContainer(const Value& view) {
    _joMMAdConfig.Call("setSplashContainer", view).OrThrow();
}

// --- loaded ads ---

void MMRewardVideoAd::SetInteractionListener(
    const std::shared_ptr<listener::RewardVideoAdInteractionListener>& l) {
    // Passing null is possible on this side and sends an empty Value to Java. Set the listener
    // before ShowAd, as events raised earlier do not reach it.
    _joMMRewardVideoAd.Call("setInteractionListener", JavaOf(l)).OrThrow();
}
void MMRewardVideoAd::ShowAd(const Value& activity) {
    _joMMRewardVideoAd.Call("showAd", activity).OrThrow();
}
// Asks the Java ad on each call, so it works only while that object can still answer; a failure
// throws.
std::string MMRewardVideoAd::GetAdType() const {
    return _joMMRewardVideoAd.Call("getAdType").OrThrow().AsString();
}
int32_t MMRewardVideoAd::GetInteractionType() const {
    return _joMMRewardVideoAd.Call("getInteractionType").OrThrow().AsInt();
}
void MMRewardVideoAd::Destroy() {
    _joMMRewardVideoAd.Call("destroy").OrThrow();
}

void MMFullScreenInterstitialAd::SetInteractionListener(
    const std::shared_ptr<listener::FullScreenInterstitialAdInteractionListener>& l) {
    _joMMFullScreenInterstitialAd.Call("setInteractionListener", JavaOf(l)).OrThrow();
}
void MMFullScreenInterstitialAd::ShowAd(const Value& activity) {
    _joMMFullScreenInterstitialAd.Call("showAd", activity).OrThrow();
}
std::string MMFullScreenInterstitialAd::GetAdType() const {
    return _joMMFullScreenInterstitialAd.Call("getAdType").OrThrow().AsString();
}
int32_t MMFullScreenInterstitialAd::GetInteractionType() const {
    return _joMMFullScreenInterstitialAd.Call("getInteractionType").OrThrow().AsInt();
}
// The Java method here is named onDestroy, while the video and banner ads are released through
// destroy. A wrong name would fail only at run time, since methods are looked up by string.
void MMFullScreenInterstitialAd::Destroy() {
    _joMMFullScreenInterstitialAd.Call("onDestroy").OrThrow();
}

// The listener travels with the show call itself, and no activity is passed: a banner gets its
// activity and container through the config when it is loaded.
void MMBannerAd::Show(const std::shared_ptr<listener::AdBannerActionListener>& l) {
    _joMMBannerAd.Call("show", JavaOf(l)).OrThrow();
}
std::string MMBannerAd::GetAdType() const {
    return _joMMBannerAd.Call("getAdType").OrThrow().AsString();
}
void MMBannerAd::Destroy() {
    _joMMBannerAd.Call("destroy").OrThrow();
}

// --- loaders ---

MMAdRewardVideo::MMAdRewardVideo(const Value& context, const std::string& tagId)
    : _joMMAdRewardVideo(eng::java::New(Constants::MMAdRewardVideo, context, tagId).OrThrow()) {}
// Uses the application context when the caller gives none; throws when there is none, before the
// Java loader is created.
MMAdRewardVideo::MMAdRewardVideo(const std::string& tagId)
    : MMAdRewardVideo(PubUtils::GetApplicationContext().OrThrow(), tagId) {}
void MMAdRewardVideo::OnCreate() {
    _joMMAdRewardVideo.Call("onCreate").OrThrow();
}
// Returns without a result: the ad or the error comes through the listener's events. Add the
// handlers before this call, or a quick answer finds none.
void MMAdRewardVideo::Load(const MMAdConfig* config,
                           const std::shared_ptr<listener::RewardVideoAdListener>& l) {
    NeedConfig(config);
    _joMMAdRewardVideo.Call("load", config->GetJavaMMAdConfig(), JavaOf(l)).OrThrow();
}

MMAdFullScreenInterstitial::MMAdFullScreenInterstitial(const Value& context, const std::string& tagId)
    : _joMMAdFullScreenInterstitial(
          eng::java::New(Constants::MMAdFullScreenInterstitial, context, tagId).OrThrow()) {}
MMAdFullScreenInterstitial::MMAdFullScreenInterstitial(const std::string& tagId)
    : MMAdFullScreenInterstitial(PubUtils::GetApplicationContext().OrThrow(), tagId) {}
void MMAdFullScreenInterstitial::OnCreate() {
    _joMMAdFullScreenInterstitial.Call("onCreate").OrThrow();
}
void MMAdFullScreenInterstitial::Load(const MMAdConfig* config,
                                      const std::shared_ptr<listener::FullScreenInterstitialAdListener>& l) {
    NeedConfig(config);
    _joMMAdFullScreenInterstitial.Call("load", config->GetJavaMMAdConfig(), JavaOf(l)).OrThrow();
}

MMAdBanner::MMAdBanner(const Value& context, const std::string& tagId)
    : _joMMAdBanner(eng::java::New(Constants::MMAdBanner, context, tagId).OrThrow()) {}
// Defaults to the current activity, unlike the video and interstitial loaders, which default to
// the application context. It therefore throws when no activity is available.
MMAdBanner::MMAdBanner(const std::string& tagId)
    : MMAdBanner(PubUtils::GetCurrentActivity().OrThrow(), tagId) {}
void MMAdBanner::OnCreate() {
    _joMMAdBanner.Call("onCreate").OrThrow();
}
void MMAdBanner::Load(const MMAdConfig* config, const std::shared_ptr<listener::BannerAdListener>& l) {
    NeedConfig(config);
    _joMMAdBanner.Call("load", config->GetJavaMMAdConfig(), JavaOf(l)).OrThrow();
}

MMAdSplash::MMAdSplash(const Value& context, const std::string& tagId)
    : _joMMAdSplash(eng::java::New(Constants::MMAdSplash, context, tagId).OrThrow()) {}
// Like the banner loader, falls back to the current activity and not to the application context.
MMAdSplash::MMAdSplash(const std::string& tagId)
    : MMAdSplash(PubUtils::GetCurrentActivity().OrThrow(), tagId) {}
void MMAdSplash::OnCreate() {
    _joMMAdSplash.Call("onCreate").OrThrow();
}
void MMAdSplash::Load(const MMAdConfig* config,
                      const std::shared_ptr<listener::SplashAdInteractionListener>& l) {
    NeedConfig(config);
    _joMMAdSplash.Call("load", config->GetJavaMMAdConfig(), JavaOf(l)).OrThrow();
}

}  // namespace datamodel

// --- listener proxies ---

namespace listener {

// Each entry pairs a Java method name with the code that raises its event, so the names must match
// the Java interface exactly. The lambdas hold a plain `this`, so the table must not be used after
// the listener is gone.
JavaListenerProxy::Methods MediationConfigInitListener::JavaMethods() {
    return {{"onSuccess", [this](const Args&) { OnSuccess.Raise(); }},
            {"onFailed", [this](const Args& a) { OnFailed.Raise(JavaArg(a, 0).AsInt()); }}};
}

// The loaded ad is wrapped because it will be shown later, while the error is copied because only
// its values are needed. Conversion comes before the raise, so if it throws no handler runs.
JavaListenerProxy::Methods RewardVideoAdListener::JavaMethods() {
    return {{"onRewardVideoAdLoaded",
             [this](const Args& a) { OnRewardVideoAdLoaded.Raise(Wrap<MMRewardVideoAd>(JavaArg(a, 0))); }},
            {"onRewardVideoAdLoadError",
             [this](const Args& a) { OnRewardVideoAdLoadError.Raise(Copy<MMAdError>(JavaArg(a, 0))); }}};
}

JavaListenerProxy::Methods RewardVideoAdInteractionListener::JavaMethods() {
    // Each event wraps argument 0 in a new C++ object. The ad a handler receives is thus never the
    // same pointer as the one the adapter holds, even when both stand for one Java ad. The lambda
    // is copied into each entry because this local ends with the method.
    auto ad = [](const Args& a) { return Wrap<MMRewardVideoAd>(JavaArg(a, 0)); };
    return {
        {"onAdShown", [this, ad](const Args& a) { OnAdShown.Raise(ad(a)); }},
        {"onAdClicked", [this, ad](const Args& a) { OnAdClicked.Raise(ad(a)); }},
        {"onAdError", [this, ad](const Args& a) { OnAdError.Raise(ad(a), Copy<MMAdError>(JavaArg(a, 1))); }},
        {"onAdVideoComplete", [this, ad](const Args& a) { OnAdVideoComplete.Raise(ad(a)); }},
        {"onAdClosed", [this, ad](const Args& a) { OnAdClosed.Raise(ad(a)); }},
        {"onAdReward",
         [this, ad](const Args& a) { OnAdReward.Raise(ad(a), Copy<MMAdReward>(JavaArg(a, 1))); }},
        {"onAdVideoSkipped", [this, ad](const Args& a) { OnAdVideoSkipped.Raise(ad(a)); }}};
}

JavaListenerProxy::Methods FullScreenInterstitialAdListener::JavaMethods() {
    return {{"onFullScreenInterstitialAdLoaded",
             [this](const Args& a) {
                 // A callback without an ad object still raises the loaded event, with a null
                 // pointer; the handler decides what an empty load means.
                 OnFullScreenInterstitialAdLoaded.Raise(Wrap<MMFullScreenInterstitialAd>(JavaArg(a, 0)));
             }},
            {"onFullScreenInterstitialAdLoadError", [this](const Args& a) {
                 OnFullScreenInterstitialAdLoadError.Raise(Copy<MMAdError>(JavaArg(a, 0)));
             }}};
}

JavaListenerProxy::Methods FullScreenInterstitialAdInteractionListener::JavaMethods() {
    auto ad = [](const Args& a) { return Wrap<MMFullScreenInterstitialAd>(JavaArg(a, 0)); };
    return {{"onAdShown", [this, ad](const Args& a) { OnAdShown.Raise(ad(a)); }},
            {"onAdClicked", [this, ad](const Args& a) { OnAdClicked.Raise(ad(a)); }},
            {"onAdVideoComplete", [this, ad](const Args& a) { OnAdVideoComplete.Raise(ad(a)); }},
            {"onAdClosed", [this, ad](const Args& a) { OnAdClosed.Raise(ad(a)); }},
            {"onAdVideoSkipped", [this, ad](const Args& a) { OnAdVideoSkipped.Raise(ad(a)); }},
            {"onAdRenderFail", [this, ad](const Args& a) {
                 // The ad comes first in this callback, so the code is argument 1 and the message
                 // argument 2.
                 OnAdRenderFail.Raise(ad(a), JavaArg(a, 1).AsInt(), JavaArg(a, 2).AsString());
             }}};
}

JavaListenerProxy::Methods BannerAdListener::JavaMethods() {
    return {{"onBannerAdLoaded",
             [this](const Args& a) {
                 std::vector<std::shared_ptr<MMBannerAd>> ads;
                 Value list = JavaArg(a, 0);
                 // A null list skips the loop and raises the event with an empty vector, so
                 // handlers see one kind of "nothing loaded" and need no null check for the list.
                 if (list.IsObject()) {
                     int32_t n = list.Call("size").OrThrow().AsInt();
                     // Walks the Java list by index; a list of two gives get(0) and get(1). An
                     // element that is no object is kept as a null pointer, so positions and count
                     // match the Java list.
                     for (int32_t i = 0; i < n; ++i)
                         ads.push_back(Wrap<MMBannerAd>(list.Call("get", i).OrThrow()));
                 }
                 OnBannerAdLoaded.Raise(ads);
             }},
            {"onBannerAdLoadError",
             [this](const Args& a) { OnBannerAdLoadError.Raise(Copy<MMAdError>(JavaArg(a, 0))); }}};
}

JavaListenerProxy::Methods AdBannerActionListener::JavaMethods() {
    return {{"onAdShow", [this](const Args&) { OnAdShow.Raise(); }},
            {"onAdClicked", [this](const Args&) { OnAdClicked.Raise(); }},
            {"onAdDismissed", [this](const Args&) { OnAdDismissed.Raise(); }},
            {"onAdRenderFail", [this](const Args& a) {
                 // This callback carries no ad, so the code is argument 0 and the message argument
                 // 1, one place earlier than in the interstitial's onAdRenderFail.
                 OnAdRenderFail.Raise(JavaArg(a, 0).AsInt(), JavaArg(a, 1).AsString());
             }}};
}

// Only onError carries data; the other callbacks ignore their arguments. The error may be null, as
// with the load errors.
JavaListenerProxy::Methods SplashAdInteractionListener::JavaMethods() {
    return {{"onAdSkip", [this](const Args&) { OnAdSkip.Raise(); }},
            {"onAdShow", [this](const Args&) { OnAdShow.Raise(); }},
            {"onAdClicked", [this](const Args&) { OnAdClicked.Raise(); }},
            {"onAdDismissed", [this](const Args&) { OnAdDismissed.Raise(); }},
            {"onError", [this](const Args& a) { OnError.Raise(Copy<MMAdError>(JavaArg(a, 0))); }}};
}

}  // namespace listener
}  // namespace xiaomi
