/*
 * Fans each event and user property out to the trackers and starts those that need the device's
 * advertising id. GetOaid asks for the id; its answer stores it under a lock and queues
 * OnOaidOnMainThread, which runs InitSDK when a token is set and then VeskTDInit. PubDataTrack's
 * methods catch and log what goes wrong, while GravitySDK and VolcSDK let exceptions through to
 * their callers. VolcSDK reaches its Java object through AppLog, which creates it on first use.
 */
#include "publishing/core/pub_data_track.h"

#include <charconv>
#include <stdexcept>

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "platform/trackers.h"
#include "publishing/core/publish_settings.h"
#include "publishing/core/sdk_android.h"

namespace {
using eng::java::Value;

// Held for each read and write of the id below, because the Java listener and the main thread both
// touch it.
std::mutex gOaidMutex;
std::string gOaid;
bool gOaidSet = false;

// A property value as text (the game-analytics tracker takes texts only).
std::string TextOf(const TrackProps& v) {
    // Throwing here stops an event while its texts are still being built, so no tracker has
    // received it yet.
    if (v.is_null()) throw std::invalid_argument("Value cannot be null.");
    // Strings are taken out directly because dump would put JSON quotes around them. A number such
    // as 3 goes through dump and becomes the text 3.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    return v.dump();
}

// Looks at top-level values only; a null inside a nested object passes. The throw names the first
// offending key.
void CheckNoNull(const TrackProps& p) {
    for (auto& [k, v] : p.items())
        if (v.is_null()) throw std::invalid_argument("Value cannot be null. (Parameter '" + k + "')");
}
}  // namespace

// --- PubDataTrack --------------------------------------------------------------------------

void PubDataTrack::SendTrackEvent(const std::string& eventName, const std::optional<TrackProps>& properties) {
    // All trackers share this one try block, so a failure in one is logged and ends the call
    // before the trackers after it are reached.
    try {
        // An absent map, a non-object and an empty object all count as no properties for the first
        // two trackers.
        const bool hasMap = properties && properties->is_object() && !properties->empty();
        if (hasMap) {
            TrackProps texts = TrackProps::object();
            for (auto& [k, v] : properties->items()) texts[k] = TextOf(v);
            // A single property is folded into one label of key, space and value. For example,
            // level with 3 is sent as the label "level 3"; two or more go as a map of texts.
            if (texts.size() == 1) {
                auto it = texts.begin();
                platform::GameAnalytics::OnEvent(eventName, it.key() + " " + it.value().get<std::string>());
            } else {
                platform::GameAnalytics::OnEvent(eventName, texts);
            }
            // The original properties are passed on, not the texts, so numbers and booleans keep
            // their types here.
            VolcSDK::Instance().SendVolcEvent(eventName, properties);
        } else {
            platform::GameAnalytics::OnEvent(eventName);
            VolcSDK::Instance().SendVolcEvent(eventName, std::nullopt);
        }
        GravitySDK::Instance().ReportEvent(eventName, properties);
        if (!PublishSettings::ThinkingDataAppId().empty())
            platform::ThinkingData::Track(eventName, properties ? *properties : TrackProps::object());
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub_DataTrack] SendTrackEvent Exception :") + e.what());
    }
}

// Shared body of the three user operations. Any op other than UserSet or UserSetOnce is treated as
// an add, so a new operation needs its own branch in all three chains below.
void PubDataTrack::User(const char* op, const std::optional<TrackProps>& properties) {
    if (!properties) return;
    const std::string name = op;
    try {
        // Checked before the first tracker is called, so that a null value reaches none of them.
        CheckNoNull(*properties);
        if (name == "UserSet")
            GravitySDK::Instance().UserSet(*properties);
        else if (name == "UserSetOnce")
            GravitySDK::Instance().UserSetOnce(*properties);
        else
            GravitySDK::Instance().UserAdd(*properties);
        // The event tracker is started only when this app id is set, so the same test guards each
        // use of it.
        if (!PublishSettings::ThinkingDataAppId().empty())
            platform::ThinkingData::User(name == "UserSet"       ? "userSet"
                                         : name == "UserSetOnce" ? "userSetOnce"
                                                                 : "userAdd",
                                         *properties);
        if (name == "UserSet")
            VolcSDK::Instance().UserSet(*properties);
        else if (name == "UserSetOnce")
            VolcSDK::Instance().UserSetOnce(*properties);
        else
            VolcSDK::Instance().UserAdd(*properties);
    } catch (const std::exception& e) {
        eng::Log::Error("[Pub_DataTrack] " + name + " Exception :" + e.what());
    }
}

void PubDataTrack::UserSet(const std::optional<TrackProps>& p) {
    User("UserSet", p);
}
void PubDataTrack::UserSetOnce(const std::optional<TrackProps>& p) {
    User("UserSetOnce", p);
}
void PubDataTrack::UserAdd(const std::optional<TrackProps>& p) {
    User("UserAdd", p);
}

// Needs the account id already known. Does nothing without an app id, and a failure is logged
// rather than thrown.
void PubDataTrack::VeskTDInit(const std::string& accountId) {
    try {
        if (PublishSettings::ThinkingDataAppId().empty()) return;
        platform::ThinkingData::Init({{"log", true}, {"mode", "normal"}, {"timeZone", "Asia/Shanghai"}});
        // Login comes after Init and before DistinctId is read, so the id bound to the account
        // below is the one in force after the login.
        platform::ThinkingData::Login(accountId);
        platform::Gravity::Bind(accountId, platform::ThinkingData::DistinctId());
        platform::ThinkingData::EnableAutoTrack(35);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub_DataTrack] VeskTDInit Exception :") + e.what());
    }
}

// --- GravitySDK ----------------------------------------------------------------------------

std::string GravitySDK::Oaid() {
    // The text is returned as a copy made under the lock, so callers can use it after another
    // thread has set a new id.
    std::lock_guard lock(gOaidMutex);
    return gOaid;
}
void GravitySDK::SetOaid(const std::string& id) {
    std::lock_guard lock(gOaidMutex);
    gOaid = id;
    gOaidSet = true;
}

// Returns before the id is known; what depends on it is started from the listener. A failed
// getOaid call throws to the caller.
void GravitySDK::GetOaid() {
    using namespace eng::java;
    Value activity = Class(kPlayerClass).GetStatic("currentActivity");
    auto listener = NewProxy("com.umeng.commonsdk.listener.OnGetOaidListener",
                             {{"onGetOaid",
                               {[](const Args& a) {
                                    // On the tracker's Java thread.
                                    std::string id = a.empty() ? "" : a[0].AsString();
                                    // Stored before the main-thread step is queued. That step runs
                                    // StartSDK, which would fall back to another id if it still
                                    // found this one empty.
                                    SetOaid(id);
                                    eng::Log::Info("[Pub_Gravity] Get Oaid :" + id);
                                    eng::MainThreadDispatcher::Enqueue(&GravitySDK::OnOaidOnMainThread);
                                    PubDataTrack::Instance().UserSetOnce(
                                        TrackProps{{"OAID", id}, {"channel", SDKAndroid::getChannelId()}});
                                    return Value();
                                },
                                RunOn::CallingThread}}});
    Class("com.umeng.commonsdk.UMConfigure").CallStatic("getOaid", activity, listener).OrThrow();
}

// The nested start order matters: InitSDK settles the client id and starts Gravity, and VeskTDInit
// then binds the account to it.
void GravitySDK::OnOaidOnMainThread() {
    if (!PublishSettings::GravityToken().empty()) GravitySDK::Instance().InitSDK("vivo");
    PubDataTrack::Instance().VeskTDInit(eng::PlayerPrefs::GetString("VeskExternalUserID", ""));
}

void GravitySDK::StartSDK(const std::string& channel) {
    eng::GameObject::Create("GravityEngine");
    std::string token = PublishSettings::GravityToken();
    // The client id is chosen in steps: the advertising id, else the device identifier, else a
    // generated text. SetOaid keeps the choice, so InitSDK passes the same id to Initialize.
    if (Oaid().empty()) {
        std::string id = eng::Application::deviceUniqueIdentifier();
        if (id.empty()) {
            // A fresh GUID text.
            static uint64_t n = 0;
            char buf[40];
            std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012llx",
                          static_cast<unsigned>(eng::Time::frameCount()),
                          static_cast<unsigned long long>(++n));
            id = buf;
        }
        SetOaid(id);
    }
    // The access token is the tracker's secret: never logged.
    eng::Log::Info("[Pub_Gravity] Start SDK clientId:" + Oaid() + " channel:" + channel);
    // Debug mode is read here, so SetDebugMode has an effect only when called before the start.
    platform::Gravity::Start(token, Oaid(), isDebugMode, channel);
    platform::Gravity::EnableAutoTrack(kAutoTrackMask);
}

// Each part adds two decimal digits: "1.2.3" goes 1, 102, 10203, and "2.15" gives 215. Parts must
// stay below 100 for codes to sort like versions, since "1.100" gives 200, the same as "2.0".
int GravitySDK::ConvertVersionToCode(const std::string& version) {
    int code = 0;
    size_t start = 0;
    while (true) {
        size_t dot = version.find('.', start);
        std::string part = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        size_t used = 0;
        int v = std::stoi(part, &used);
        // stoi stops at the first character that is not a digit, so "2b" would read as 2;
        // comparing the length used rejects it. An empty part, as in "1..2", makes stoi itself
        // throw.
        if (used != part.size()) throw std::invalid_argument("not a number: " + part);
        code = code * 100 + v;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return code;
}

void GravitySDK::InitSDK(const std::string& channel) {
    // Must come first, as it guarantees the non-empty client id that Initialize is given below.
    StartSDK(channel);
    std::string nickname = eng::PlayerPrefs::GetString("VeskExternalUserID", "");
    int code = ConvertVersionToCode(eng::Application::version());
    eng::Log::Info("[Pub_Gravity] Initialize clientId:" + Oaid() + " nickname:" + nickname +
                   " version:" + std::to_string(code));
    // The result arrives through the callbacks. Success is queued to the main thread, where the
    // stored registration flag is read and written; failure is only logged.
    platform::Gravity::Initialize(
        Oaid(), nickname, code, "", false,
        [](const TrackProps&) { eng::MainThreadDispatcher::Enqueue(&GravitySDK::OnInitializedOnMainThread); },
        [](const std::string& message) {
            eng::Log::Info("[Pub_Gravity] initialize failed with message " + message);
        });
}

void GravitySDK::OnInitializedOnMainThread() {
    eng::Log::Info("[Pub_Gravity] initialize success");
    // The stored flag limits registration to once per set of saved preferences. It is saved
    // straight after Register, so that later starts skip this block and go on to Flush.
    if (eng::PlayerPrefs::GetString(GRAVITY_REGISTER, "").empty()) {
        platform::Gravity::Register();
        eng::PlayerPrefs::SetString(GRAVITY_REGISTER, "true");
        eng::PlayerPrefs::Save();
        eng::Log::Info("[Pub_Gravity] Track App Register");
    }
    platform::Gravity::Flush();
    eng::Log::Info("[Pub_Gravity] initialize call end");
}

void GravitySDK::ReportEvent(const std::string& eventName, const std::optional<TrackProps>& properties) {
    eng::Log::Info("[Pub_Gravity] Track eventName:" + eventName +
                   " properties:" + (properties ? "Dictionary`2" : "null"));
    // An absent map is sent as an empty object, so the tracker is handed an object either way.
    platform::Gravity::Track(eventName, properties ? *properties : TrackProps::object());
}
void GravitySDK::AdEvent(const std::string& unionType, const std::string& placementId,
                         const std::string& sourceId, const std::string& adType, const std::string& adnType,
                         float ecpm) {
    eng::Log::Info("[Pub_Gravity] Track AdEvent placementId:" + placementId + " sourceId:" + sourceId +
                   " adType:" + adType + " adnType:" + adnType + " ecpm:" + FloatText(ecpm));
    // The revenue goes through FloatValue so that widening to double adds no stray digits.
    platform::Gravity::AdShow(unionType, placementId, sourceId, adType, adnType, FloatValue(ecpm));
}
void GravitySDK::UserSet(const TrackProps& p) {
    platform::Gravity::User("userSet", p);
}
void GravitySDK::UserSetOnce(const TrackProps& p) {
    platform::Gravity::User("userSetOnce", p);
}
void GravitySDK::UserAdd(const TrackProps& p) {
    platform::Gravity::User("userAdd", p);
}

// --- VolcSDK -------------------------------------------------------------------------------

const Value& VolcSDK::AppLog() {
    // Created on first use and kept, so the settings made in Init and later events share one
    // instance.
    if (!_applogInstance.IsObject())
        _applogInstance = eng::java::Class("com.bytedance.applog.AppLog").CallStatic("newInstance").OrThrow();
    return _applogInstance;
}

// Builds the whole configuration first and hands it over in the final init call. A failed step
// that ends in OrThrow leaves by exception, and the steps after it are not run.
void VolcSDK::Init(const std::string& appId, const std::string& channel) {
    using namespace eng::java;
    eng::Log::Info("[Pub_Volc] Ready Init Volc");
    Value config = New("com.bytedance.applog.InitConfig", appId, channel).OrThrow();
    // Reads the reportUrl field, so a different endpoint must be set before Init.
    Value uri =
        Class("com.bytedance.applog.UriConfig").CallStatic("createByDomain", reportUrl, nullptr).OrThrow();
    config.Call("setUriConfig", uri).OrThrow();
    config.Call("setAutoStart", true).OrThrow();
    config.Call("setLogEnable", true).OrThrow();
    config.Call("setAutoTrackEnabled", true).OrThrow();
    AppLog().Call("setEncryptAndCompress", true).OrThrow();
    // Set before init with the stored account id, which is an empty text when none has been saved.
    AppLog().Call("setUserUniqueID", eng::PlayerPrefs::GetString("VeskExternalUserID", "")).OrThrow();
    Value context = Class(kPlayerClass).GetStatic("currentActivity").Call("getApplicationContext");
    AppLog().Call("init", context, config).OrThrow();
}

// The properties cross into Java as JSON text, which JSONObject parses again; method names the
// profile call to make.
void VolcSDK::Profile(const char* method, const TrackProps& p) {
    Value json = eng::java::New("org.json.JSONObject", p.dump()).OrThrow();
    AppLog().Call(method, json).OrThrow();
}
void VolcSDK::UserSet(const TrackProps& p) {
    Profile("profileSet", p);
}
void VolcSDK::UserSetOnce(const TrackProps& p) {
    Profile("profileSetOnce", p);
}
void VolcSDK::UserAdd(const TrackProps& p) {
    Profile("profileIncrement", p);
}

void VolcSDK::SendVolcEvent(const std::string& eventName, const std::optional<TrackProps>& properties) {
    if (properties) {
        // Repeats the null check because this method is public and can be called without going
        // through PubDataTrack.
        CheckNoNull(*properties);
        Value json = eng::java::New("org.json.JSONObject", properties->dump()).OrThrow();
        AppLog().Call("onEventV3", eventName, json).OrThrow();
    } else {
        AppLog().Call("onEventV3", eventName).OrThrow();
    }
}

// --- Utility -------------------------------------------------------------------------------

std::optional<std::string> Utility::JSONStringFromDictionary(const std::optional<TrackProps>& map) {
    if (!map) return std::nullopt;
    try {
        // dump throws for text that is not valid UTF-8; the caller then gets nullopt.
        return map->dump();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<TrackProps> Utility::dictionaryFromJSONString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value. It fails the is_object
    // test just as a valid array or number does, so all of these return nullopt.
    TrackProps j = TrackProps::parse(*text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
}

std::string FloatText(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buf, r.ptr);
}
// For 0.1f a plain widening gives about 0.10000000149; going through the text "0.1" gives the
// double nearest to 0.1.
double FloatValue(float v) {
    std::string text = FloatText(v);
    // Starts from the widened value, which stays in place if the text cannot be parsed.
    double d = v;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}
