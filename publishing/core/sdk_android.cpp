/*
 * Connects the game's start, login, exit and ad calls to the vivo channel's Java SDK and to the
 * trackers. Init must run first: it stores the activity and the SDK class name that the agreement,
 * login and exit calls use, then starts analytics, crash reports and ads. Answers come back
 * through Java proxies whose handlers log them and, where the game is to end, queue the quit for
 * the main thread. Ad calls go to the shared VivoAdsHelper, some with tracking events. PubUtils
 * holds Android helpers and reads the current time from a web reply.
 */
#include "publishing/core/sdk_android.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "platform/trackers.h"
#include "publishing/ads/ads_setup.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/ads/vivo_ads_helper.h"
#include "publishing/core/pub_data_track.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/qorv_http_client.h"

namespace {
using eng::java::Args;
using eng::java::Value;

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

TrackProps SceneProps(const std::string& scene) {
    return TrackProps{{SDKAndroid::PropertyKeyScene, scene}};
}

// Quits on the main thread, once the queue is drained there.
void QueueQuit() {
    // SDK callbacks run on the thread the Java side calls from, so the quit is handed over to the
    // main thread instead of being made there.
    eng::MainThreadDispatcher::Enqueue([] {
        eng::Log::Info("This is executed from the main thread");
        eng::Application::Quit(0);
    });
}
}  // namespace

// Needs the name Init stores; a call before that throws here instead of reaching Java with no
// class.
eng::java::Class SDKAndroid::Union() const {
    if (!sdkClass.IsString())
        throw std::runtime_error("Object reference not set to an instance of an object (sdkClass)");
    return eng::java::Class(sdkClass.AsString());
}

// Calling it again keeps the activity and class already found, but starts the trackers and ads
// once more. A throw on the way, such as a Java error while getting the activity, ends it before
// the ads start.
void SDKAndroid::Init() {
    if (startCloudLogin) startCloudLogin();
    GravitySDK::Instance().GetOaid();
    if (!activity.IsObject()) {
        eng::Log::Info(std::string("[Pub] player class : ") + eng::java::kPlayerClass);
        activity = PubUtils::GetCurrentActivity().OrThrow();
        eng::Log::Info("activity : " +
                       (activity.IsObject() ? activity.AsObject()->className() : std::string()));
        application = activity.Call("getApplication").OrThrow();
    }
    if (!sdkClass.IsString()) {
        // Checked now so that a package without the SDK fails at start and names the class, not at
        // the first login or exit.
        if (!eng::java::Class(kUnionClass).Exists())
            throw eng::java::JavaException("ClassNotFoundException: " + std::string(kUnionClass));
        sdkClass = Value(kUnionClass);
        eng::Log::Info("sdkClass : " + std::string(kUnionClass));
    }
    eng::Log::Info("[Pub] start UMGameAgent, channel: vivo");
    platform::GameAnalytics::Init(PublishSettings::UmengAppKey(), "vivo", kDebugBuild);
    if (!PublishSettings::BuglyAppKey().empty())
        platform::CrashReporter::Init(PublishSettings::BuglyAppKey(), kDebugBuild);
    // Not awaited: with no remote configuration the whole ad start is done
    // before this returns.
    InitAds();
}

void SDKAndroid::OnCheckUpdate() {
    eng::Log::Info("[Pub] invoke OnCheckUpdate");
}

void SDKAndroid::OnUserAgreed() {
    eng::Log::Info("[Pub] invoke onPrivacyAgreed");
    Union().CallStatic("onPrivacyAgreed", activity).OrThrow();
}

void SDKAndroid::OnStartLogin() {
    eng::Log::Info("[Pub] invoke OnStartLogin");
    // Registered before login so that its outcome has a listener whenever it comes. A Java failure
    // in either call throws, and VolcSDK is then not started.
    Union().CallStatic("registerAccountCallback", activity, NewVivoLoginCallback()).OrThrow();
    Union().CallStatic("login", activity).OrThrow();
    VolcSDK::Instance().Init(PublishSettings::VolcAppKey(), "vivo");
}

void SDKAndroid::OnAppExit() {
    eng::Log::Error("[Pub] invoke OnAppExit");
    // Only asks: the game quits when onExitConfirm comes back, and goes on after onExitCancel.
    Union().CallStatic("exit", activity, NewVivoExitCallback()).OrThrow();
}

// --- callbacks -------------------------------------------------------------------------------

void PubVivoLoginCallback::onVivoAccountLogin(const std::string& userName, const std::string& openId,
                                              const std::string&) {
    // The auth token is a secret of the channel: neither kept nor logged.
    eng::Log::Error("[Pub] invoke onVivoAccountLogin, openid: " + openId + " username: " + userName);
}
void PubVivoLoginCallback::onVivoAccountLogout(int32_t) {
    eng::Log::Error("[Pub] invoke onVivoAccountLogout");
}
void PubVivoLoginCallback::onVivoAccountLoginCancel() {
    eng::Log::Error("[Pub] invoke onVivoAccountLoginCancel");
    QueueQuit();
}
void PubVivoExitCallback::onExitCancel() {
    eng::Log::Error("[Pub] invoke onExitCancel");
}
void PubVivoExitCallback::onExitConfirm() {
    eng::Log::Error("[Pub] invoke onExitConfirm");
    QueueQuit();
}

// Method names must match the Java interface to the letter, since handlers are found by name and
// read their arguments by position.
eng::java::ObjectRef NewVivoLoginCallback() {
    using eng::java::RunOn;
    return eng::java::NewProxy("com.vivo.unionsdk.open.VivoAccountCallback",
                               {{"onVivoAccountLogin",
                                 {[](const Args& a) {
                                      // Missing arguments become "" here, so a shorter argument
                                      // list cannot index past the end of `a`.
                                      PubVivoLoginCallback::onVivoAccountLogin(
                                          a.size() > 0 ? a[0].AsString() : "",
                                          a.size() > 1 ? a[1].AsString() : "",
                                          a.size() > 2 ? a[2].AsString() : "");
                                      return Value();
                                  },
                                  RunOn::CallingThread}},
                                {"onVivoAccountLogout",
                                 {[](const Args& a) {
                                      PubVivoLoginCallback::onVivoAccountLogout(a.empty() ? 0 : a[0].AsInt());
                                      return Value();
                                  },
                                  RunOn::CallingThread}},
                                {"onVivoAccountLoginCancel",
                                 {[](const Args&) {
                                      PubVivoLoginCallback::onVivoAccountLoginCancel();
                                      return Value();
                                  },
                                  RunOn::CallingThread}}});
}

eng::java::ObjectRef NewVivoExitCallback() {
    using eng::java::RunOn;
    return eng::java::NewProxy("com.vivo.unionsdk.open.VivoExitCallback",
                               {{"onExitConfirm",
                                 {[](const Args&) {
                                      PubVivoExitCallback::onExitConfirm();
                                      return Value();
                                  },
                                  RunOn::CallingThread}},
                                {"onExitCancel",
                                 {[](const Args&) {
                                      PubVivoExitCallback::onExitCancel();
                                      return Value();
                                  },
                                  RunOn::CallingThread}}});
}

// --- ads ---------------------------------------------------------------------------------------

eng::Task<void> SDKAndroid::InitAds() {
    eng::Log::Info("[Pub] start init ads");
    AdsSetupReport report = co_await RunAdsTableSteps();
    // Runs only once the table steps are done; if they throw, neither this nor the flag below is
    // reached, so a true adsStarted_ means both went through.
    VivoAdsHelper::Instance().InitVivoAds();
    adsStarted_ = true;
    report.Write();
}

// There is one answer for all scenes, as the scene is not passed on.
bool SDKAndroid::IsRewardedAdsReady(const std::string&) {
    eng::Log::Info("IsRewardedAdsReady");
    return VivoAdsHelper::Instance().IsRewardVideoAdReady();
}

// The click event goes out before the ad is asked for, so it counts even when no ad appears; the
// reward event waits for the helper's callback. That callback owns copies of `finish` and `scene`,
// as it may run after this returns.
void SDKAndroid::HandleAdsShow(std::function<void()> finish, bool isCallBackMainThread,
                               const std::string& scene, std::function<void()>) {
    eng::Log::Info("HandleAdsShow");
    PubDataTrack::Instance().SendTrackEvent(EventAdsClick, SceneProps(scene));
    VivoAdsHelper::Instance().ShowRewardVideoAd(
        [finish, scene] {
            // Sent ahead of `finish`, so an exception there cannot lose the event.
            PubDataTrack::Instance().SendTrackEvent(EventAdsReward, SceneProps(scene));
            if (finish) finish();
        },
        isCallBackMainThread);
}

void SDKAndroid::HandleEntryAdScenario(const std::string& scene) {
    eng::Log::Info("HandleEntryAdScenario");
    PubDataTrack::Instance().SendTrackEvent(EventAdsEnter, SceneProps(scene));
}
void SDKAndroid::HandleAdsFetch(const std::string& scene) {
    eng::Log::Info("HandleAdsFetch");
    VivoAdsHelper::Instance().LoadRewardVideoAd(scene);
}
void SDKAndroid::HandleBannerAdsFetch(const std::string& scene) {
    eng::Log::Info("HandleBannerAdsFetch");
    VivoAdsHelper::Instance().LoadBannerAd(scene);
}
void SDKAndroid::HandleBannerAdsShow() {
    eng::Log::Info("HandleBannerAdsShow");
    VivoAdsHelper::Instance().ShowBannerAd();
}
void SDKAndroid::HandleBannerAdsClose() {
    eng::Log::Info("HandleBannerAdsClose");
}
bool SDKAndroid::IsBannerAdsReady() {
    return VivoAdsHelper::Instance().IsBannerAdReady();
}
void SDKAndroid::HandleInterstitialAdsFetch(const std::string&) {
    eng::Log::Info("HandleInterstitialAdsFetch");
}
void SDKAndroid::HandleInterstitialAdsShow(const std::string&, std::function<void()>, bool) {
    eng::Log::Info("HandleInterstitialAdsShow");
}

// --- PubUtils ------------------------------------------------------------------------------------

Value PubUtils::GetCurrentActivity() {
    return eng::java::Class(eng::java::kPlayerClass).GetStatic("currentActivity");
}
Value PubUtils::GetApplicationContext() {
    return GetCurrentActivity().Call("getApplicationContext");
}

// Posts through one Handler on Android's main looper, made on first use and shared. If making it
// throws, `handler` stays unset and the next call tries again. A value that is no object is
// ignored.
void PubUtils::RunOnAndroidMainThread(const Value& runnable) {
    if (!runnable.IsObject()) return;
    static std::mutex m;
    static Value handler;
    Value h;
    {
        std::lock_guard lock(m);
        if (!handler.IsObject()) {
            Value looper = eng::java::Class("android.os.Looper").CallStatic("getMainLooper").OrThrow();
            handler = eng::java::New("android.os.Handler", looper).OrThrow();
        }
        // The copy lets the post happen outside the lock, so a slow Java call holds up no other
        // thread.
        h = handler;
    }
    h.Call("post", runnable);
}

// Accepts just the form "Mon, 01 Jan 2024 00:00:10 GMT", which gives 1704067210. The weekday must
// be there but is not compared with the date. Widths of 3 leave room for the terminator in the
// 4-byte buffers.
int64_t PubUtils::ParseHttpDate(const std::string& text) {
    char wday[4] = {}, mon[4] = {}, zone[4] = {};
    int day, year, h, m, s, used = 0;
    // Comparing `used` with the length refuses trailing text: "GMTX" fills `zone` with "GMT" but
    // ends one character short.
    if (std::sscanf(text.c_str(), "%3s, %2d %3s %4d %2d:%2d:%2d %3s%n", wday, &day, mon, &year, &h, &m, &s,
                    zone, &used) != 8 ||
        static_cast<size_t>(used) != text.size() || std::strcmp(zone, "GMT") != 0)
        throw std::runtime_error("String '" + text + "' was not recognized as a valid DateTime.");
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int mi = -1;
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(mon, months[i]) == 0) mi = i;
    // A second of 60 is let through for leap seconds; timegm carries it into the next minute.
    if (mi < 0 || day < 1 || day > 31 || h > 23 || m > 59 || s > 60)
        throw std::runtime_error("String '" + text + "' was not recognized as a valid DateTime.");
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mi;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    return static_cast<int64_t>(timegm(&tm));
}

// Takes the time from the Date header of one GET, not from the device clock. A missing header
// reads as "" and fails to parse; like the other failures it is logged and thrown on, so the
// caller must handle it.
eng::Task<int64_t> PubUtils::GetRealTime() {
    try {
        QorvHttpClient client;
        std::shared_ptr<QorvWebRequest> done;
        try {
            done = co_await client.GetRaw(realTimeUrl, std::nullopt, std::nullopt, 3);
        } catch (const QorvHttpError& e) {
            // With no transport error the throw came from a status of 400 or more, hence
            // "ProtocolError". The new exception drops status and body, and the outer catch logs
            // it again.
            const char* result = e.transport == eng::HttpError::None ? "ProtocolError" : "ConnectionError";
            eng::Log::Error(std::string("[Pub] Get Real Time Failed :") + result);
            throw std::runtime_error("Get Publishing Qorv RealTime Url Error");
        }
        int64_t seconds = ParseHttpDate(done->GetResponseHeader("Date"));
        eng::Log::Info("[Pub] Get Real Time Success :" + std::to_string(seconds));
        co_return seconds;
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub] Get Real Time Error :") + e.what());
        throw;
    }
}
