/*
 * Records what the game reports to its analytics trackers in a journal. Calls to the tracker
 * structs and to the Java classes registered at the end meet in TrackerJournal::Write, which adds
 * one JSON entry to a list in memory and the same line to a file. Initialize and QueryDryRun write
 * their entry first and then run the callback on a Java thread. One mutex covers the list, the
 * file append and the scripted failure, and it has to be free when a callback runs, since
 * callbacks may report again.
 */
#include "platform/trackers.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/application.h"
#include "engine/dispatch.h"
#include "engine/java_bridge.h"
#include "engine/log.h"
#include "engine/own_files.h"
#include "engine/time.h"
#include "platform/platform_config.h"

namespace platform {
namespace {
using eng::java::Args;
using eng::java::ObjectRef;
using eng::java::Value;
using nlohmann::ordered_json;

// Guards gEntries, gFailInit and the append to the journal file. It is not recursive: code that
// holds it must not call TrackerJournal.
std::mutex gMutex;
// Grows until Reset, in the same order as the lines are appended.
std::vector<ordered_json> gEntries;
// Message the next Gravity::Initialize fails with; empty means it succeeds.
std::string gFailInit;

// The false argument turns parse exceptions off, so malformed text gives a discarded value. That
// is no object either, so "{bad" and "[1,2]" both end as {}.
ordered_json ParseObject(const std::string& text) {
    ordered_json j = ordered_json::parse(text, nullptr, false);
    return j.is_object() ? j : ordered_json::object();
}

// The app-log instance keeps its JSON objects as text in its state.
ordered_json JsonOf(const Value& v) {
    // Without an object the properties count as empty, so the event is still written. The "json"
    // text read below is what the JSONObject constructor stored.
    ObjectRef o = v.AsObject();
    if (!o) return ordered_json::object();
    return ParseObject(o->Get("json").AsString());
}
}  // namespace

void TrackerJournal::Write(const std::string& tracker, const std::string& op, const std::string& name,
                           const ordered_json& props) {
    ordered_json line = {{"frame", eng::Time::frameCount()},
                         {"tracker", tracker},
                         {"op", op},
                         {"name", name},
                         {"props", props.is_null() ? ordered_json::object() : props}};
    const std::string path =
        (std::filesystem::path(eng::Application::platformDataPath()) / kFileName).string();
    // Held over both the push and the append, so lines from two threads cannot mix and the file
    // keeps the order of gEntries.
    std::lock_guard lock(gMutex);
    gEntries.push_back(line);
    std::string error;
    // dump() without an indent escapes line breaks inside strings, so an entry stays on one line.
    // A failed append is only logged: the entry remains in gEntries and the caller is not told.
    if (!eng::files::AppendFile(path, line.dump() + "\n", &error))
        eng::Log::Warning("the trackers' journal could not be written: " + error);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on writing.
std::vector<ordered_json> TrackerJournal::Entries() {
    std::lock_guard lock(gMutex);
    return gEntries;
}

// Also drops a scripted failure that was not used, so it cannot reach the next test. The file
// keeps its earlier lines.
void TrackerJournal::Reset() {
    std::lock_guard lock(gMutex);
    gEntries.clear();
    gFailInit.clear();
}

// Writes only whether a key was given: an empty appKey gives "hasKey": false.
void GameAnalytics::Init(const std::string& appKey, const std::string& channel, bool log) {
    TrackerJournal::Write("UMGameAgent", "init", "",
                          {{"channel", channel}, {"log", log}, {"hasKey", !appKey.empty()}});
}
void GameAnalytics::OnEvent(const std::string& name) {
    TrackerJournal::Write("UMGameAgent", "event", name);
}
void GameAnalytics::OnEvent(const std::string& name, const std::string& label) {
    TrackerJournal::Write("UMGameAgent", "event", name, {{"label", label}});
}
void GameAnalytics::OnEvent(const std::string& name, const ordered_json& props) {
    TrackerJournal::Write("UMGameAgent", "event", name, props);
}

// The entry leaves the key out altogether, without the hasKey flag that GameAnalytics::Init
// writes.
void CrashReporter::Init(const std::string& appKey, bool debug) {
    TrackerJournal::Write("Bugly", "init", "", {{"debug", debug}});
}

void Gravity::Start(const std::string& accessToken, const std::string& clientId, bool debug,
                    const std::string& channel) {
    // The access token is a secret of the tracker: not written.
    TrackerJournal::Write("GravitySDK", "start", "",
                          {{"clientId", clientId}, {"debug", debug}, {"channel", channel}});
}
void Gravity::EnableAutoTrack(int mask) {
    TrackerJournal::Write("GravitySDK", "autoTrack", "", {{"mask", mask}});
}
// The entry is written before the outcome is picked, so a failing attempt looks the same in the
// journal as a successful one. openId and syncAttribution appear neither there nor in the answer.
void Gravity::Initialize(const std::string& clientId, const std::string& nickname, int versionCode,
                         const std::string& openId, bool syncAttribution,
                         std::function<void(const ordered_json&)> onSuccess,
                         std::function<void(const std::string&)> onFailed) {
    TrackerJournal::Write("GravitySDK", "initialize", "",
                          {{"clientId", clientId}, {"nickname", nickname}, {"version", versionCode}});
    std::string fail;
    {
        // Takes the message and clears it in one step, so one FailNextInitialize fails one call.
        // The lock ends with this block because a callback that tracks an event locks gMutex again
        // in Write and would hang.
        std::lock_guard lock(gMutex);
        fail = std::exchange(gFailInit, {});
    }
    // The lambda uses fail and the parameters by reference, so RunOnJavaThread has to finish it
    // before returning.
    eng::java::RunOnJavaThread([&] {
        if (!fail.empty()) {
            if (onFailed) onFailed(fail);
        } else if (onSuccess) {
            onSuccess(ordered_json{{"clientId", clientId}});
        }
    });
}
void Gravity::Track(const std::string& name, const ordered_json& props) {
    TrackerJournal::Write("GravitySDK", "event", name, props);
}
void Gravity::User(const std::string& op, const ordered_json& props) {
    TrackerJournal::Write("GravitySDK", op, "", props);
}
void Gravity::AdShow(const std::string& unionType, const std::string& placementId,
                     const std::string& sourceId, const std::string& adType, const std::string& adnType,
                     double ecpm) {
    TrackerJournal::Write("GravitySDK", "adShow", "",
                          ordered_json{{"unionType", unionType},
                                       {"placementId", placementId},
                                       {"sourceId", sourceId},
                                       {"adType", adType},
                                       {"adnType", adnType},
                                       {"ecpm", ecpm}});
}
void Gravity::Register() {
    TrackerJournal::Write("GravitySDK", "register", "");
}
void Gravity::Flush() {
    TrackerJournal::Write("GravitySDK", "flush", "");
}
void Gravity::Bind(const std::string& accountId, const std::string& distinctId) {
    TrackerJournal::Write("GravitySDK", "bind", "", {{"accountId", accountId}, {"distinctId", distinctId}});
}
// A second call before the next Initialize replaces the message, and "" takes a failure back.
void Gravity::FailNextInitialize(const std::string& message) {
    std::lock_guard lock(gMutex);
    gFailInit = message;
}
// The id depends on the order number alone: order "A7" gives "trace-A7", and so does a second
// payment with that number.
std::string Gravity::TrackPay(int64_t amount, const std::string& currency, const std::string& orderId,
                              const std::string& reason, const std::string& method) {
    TrackerJournal::Write(
        "GravitySDK", "pay", orderId,
        {{"amount", amount}, {"currency", currency}, {"reason", reason}, {"method", method}});
    return "trace-" + orderId;
}
void Gravity::QueryDryRun(const std::string& traceId, const ordered_json& props, DryRunAnswer answer) {
    // The trace id goes into a copy: the entry has it among its props, while onTrackPay gets the
    // caller's props unchanged. Null props become an object at the assignment; an array would
    // throw there.
    ordered_json line = props;
    line["traceId"] = traceId;
    TrackerJournal::Write("GravitySDK", "dryRun", traceId, line);
    eng::java::RunOnJavaThread([&] {
        if (answer.onTrackPay) answer.onTrackPay(0, "stand-in", props);
    });
}

void ThinkingData::Init(const ordered_json& config) {
    TrackerJournal::Write("ThinkingData", "init", "", config);
}
void ThinkingData::Login(const std::string& accountId) {
    TrackerJournal::Write("ThinkingData", "login", "", {{"accountId", accountId}});
}
// Derived afresh on each call and not journalled: device id "d1" gives "td-d1".
std::string ThinkingData::DistinctId() {
    return "td-" + PlatformConfig::Get().deviceId;
}
void ThinkingData::Track(const std::string& name, const ordered_json& props) {
    TrackerJournal::Write("ThinkingData", "event", name, props);
}
void ThinkingData::User(const std::string& op, const ordered_json& props) {
    TrackerJournal::Write("ThinkingData", op, "", props);
}
void ThinkingData::EnableAutoTrack(int mask) {
    TrackerJournal::Write("ThinkingData", "autoTrack", "", {{"mask", mask}});
}

void InstallTrackerClasses() {
    using eng::java::ClassDef;
    using eng::java::Registry;
    // The app-log class stands for the whole set, so a second call returns here and registers
    // nothing twice.
    if (Registry::Has("com.bytedance.applog.AppLog")) return;

    ClassDef json;
    json.name = "org.json.JSONObject";
    json.constructor = [](const ObjectRef& self, const Args& a) {
        std::string text = a.empty() ? "{}" : a[0].AsString();
        // Parsed without exceptions so that the failure can be raised as a Java one below, which
        // also catches valid JSON that is no object, such as "[1]".
        ordered_json j = ordered_json::parse(text, nullptr, false);
        if (!j.is_object()) throw eng::java::JavaException("org.json.JSONException: not an object");
        self->Set("json", j.dump());
    };
    Registry::Register(std::move(json));

    ClassDef cfg;
    cfg.name = "com.bytedance.applog.InitConfig";
    // Missing arguments are stored as "". AppLog's init reads both fields back under these names.
    cfg.constructor = [](const ObjectRef& self, const Args& a) {
        self->Set("appId", a.size() > 0 ? a[0] : Value(""));
        self->Set("channel", a.size() > 1 ? a[1] : Value(""));
    };
    // Each setter stores its first argument in a field named after the setter itself. The name is
    // captured by value because the lambda outlives the loop pass.
    for (const char* setter : {"setUriConfig", "setAutoStart", "setLogEnable", "setAutoTrackEnabled",
                               "setImeiEnable", "setEnablePlay"})
        cfg.methods[setter] = [setter](const ObjectRef& self, const Args& a) {
            self->Set(setter, a.empty() ? Value() : a[0]);
            return Value();
        };
    Registry::Register(std::move(cfg));

    ClassDef uri;
    uri.name = "com.bytedance.applog.UriConfig";
    uri.staticMethods["createByDomain"] = [](const Args& a) {
        // Builds the instance directly, since this class is given no constructor.
        auto o = std::make_shared<eng::java::Instance>("com.bytedance.applog.UriConfig");
        o->Set("domain", a.empty() ? Value("") : a[0]);
        return Value(o);
    };
    Registry::Register(std::move(uri));

    ClassDef applog;
    applog.name = "com.bytedance.applog.AppLog";
    applog.staticMethods["newInstance"] = [](const Args&) {
        return eng::java::New("com.bytedance.applog.AppLog");
    };
    applog.methods["setEncryptAndCompress"] = [](const ObjectRef&, const Args&) { return Value(); };
    // Kept on the instance and written by init, so it has to be set before init to appear in that
    // entry.
    applog.methods["setUserUniqueID"] = [](const ObjectRef& self, const Args& a) {
        self->Set("userUniqueId", a.empty() ? Value("") : a[0]);
        return Value();
    };
    applog.methods["init"] = [](const ObjectRef& self, const Args& a) {
        // The configuration is the second argument; the first is ignored. Without a configuration,
        // appId and channel are written as "".
        ObjectRef c = a.size() > 1 ? a[1].AsObject() : nullptr;
        TrackerJournal::Write("VolcSDK", "init", "",
                              {{"appId", c ? c->Get("appId").AsString() : ""},
                               {"channel", c ? c->Get("channel").AsString() : ""},
                               {"userUniqueId", self->Get("userUniqueId").AsString()}});
        return Value();
    };
    applog.methods["onEventV3"] = [](const ObjectRef&, const Args& a) {
        TrackerJournal::Write("VolcSDK", "event", a.empty() ? "" : a[0].AsString(),
                              a.size() > 1 ? JsonOf(a[1]) : ordered_json::object());
        return Value();
    };
    // Pairs each SDK method with the op it is journalled under, so profileIncrement appears as
    // "userAdd".
    for (auto [method, op] : {std::pair{"profileSet", "userSet"}, std::pair{"profileSetOnce", "userSetOnce"},
                              std::pair{"profileIncrement", "userAdd"}}) {
        std::string o = op;
        applog.methods[method] = [o](const ObjectRef&, const Args& a) {
            TrackerJournal::Write("VolcSDK", o, "", a.empty() ? ordered_json::object() : JsonOf(a[0]));
            return Value();
        };
    }
    Registry::Register(std::move(applog));

    ClassDef um;
    um.name = "com.umeng.commonsdk.UMConfigure";
    um.staticMethods["getOaid"] = [](const Args& a) {
        ObjectRef listener = a.size() > 1 ? a[1].AsObject() : nullptr;
        if (!listener) return Value::Fail("java.lang.NullPointerException: listener");
        std::string oaid = "oaid-" + PlatformConfig::Get().deviceId;
        // The id is looked up in the background and arrives later.
        eng::MainThreadDispatcher::Enqueue([listener, oaid] {
            eng::java::RunOnJavaThread([listener, oaid] { Value(listener).Call("onGetOaid", oaid); });
        });
        return Value();
    };
    Registry::Register(std::move(um));
}

}  // namespace platform
