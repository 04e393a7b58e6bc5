#pragma once
// Stand-ins of the analytics plug-ins. Each writes what it would send as one
// JSON line to "trackers.jsonl" in the platform folder:
//   {"frame": N, "tracker": "...", "op": "...", "name": "...", "props": {...}}
// so that what the game reports can be read after a run. Trackers by the
// publishing layer's class names: "UMGameAgent" (game analytics, events
// only), "VolcSDK" (app log), "GravitySDK" (user acquisition),
// "ThinkingData" (event tracker), "Bugly" (crash reporter).
//
// The app-log SDK and the advertising-id call are reached through the Java
// bridge, as on the device: "com.bytedance.applog.AppLog", "...InitConfig",
// "...UriConfig", "org.json.JSONObject" and "com.umeng.commonsdk.UMConfigure"
// ("getOaid" answers on a Java thread with an id made from the device id).
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {

class TrackerJournal {
  public:
    static constexpr const char* kFileName = "trackers.jsonl";
    // Appends one line (any thread).
    static void Write(const std::string& tracker, const std::string& op, const std::string& name,
                      const nlohmann::ordered_json& props = nlohmann::ordered_json::object());
    // What was written since the last reset (tests).
    static std::vector<nlohmann::ordered_json> Entries();
    static void Reset();
};

// The game-analytics tracker.
struct GameAnalytics {
    static void Init(const std::string& appKey, const std::string& channel, bool log);
    static void OnEvent(const std::string& name);
    static void OnEvent(const std::string& name, const std::string& label);
    static void OnEvent(const std::string& name, const nlohmann::ordered_json& props);
};

struct CrashReporter {
    static void Init(const std::string& appKey, bool debug);
};

// The user-acquisition tracker.
struct Gravity {
    static void Start(const std::string& accessToken, const std::string& clientId, bool debug,
                      const std::string& channel);
    static void EnableAutoTrack(int mask);
    // Answers on a Java thread: onSuccess with the reply, or onFailed.
    static void Initialize(const std::string& clientId, const std::string& nickname, int versionCode,
                           const std::string& openId, bool syncAttribution,
                           std::function<void(const nlohmann::ordered_json&)> onSuccess,
                           std::function<void(const std::string&)> onFailed);
    static void Track(const std::string& name, const nlohmann::ordered_json& props);
    static void User(const std::string& op, const nlohmann::ordered_json& props);
    // One shown ad and its revenue (eCPM in yuan).
    static void AdShow(const std::string& unionType, const std::string& placementId,
                       const std::string& sourceId, const std::string& adType, const std::string& adnType,
                       double ecpm);
    static void Register();
    static void Flush();
    static void Bind(const std::string& accountId, const std::string& distinctId);
    // Tests: the next initialisation fails with this message ("" succeeds).
    static void FailNextInitialize(const std::string& message);

    // A purchase: written as op "pay" (name: the order number); returns the
    // trace id of the pay event.
    static std::string TrackPay(int64_t amount, const std::string& currency, const std::string& orderId,
                                const std::string& reason, const std::string& method);
    // The dry-run report of a traced pay event (op "dryRun"); answers on a
    // Java thread with onTrackPay (value, company, properties).
    struct DryRunAnswer {
        std::function<void(const std::string&)> onFailed;
        std::function<void()> onEmpty;
        std::function<void(double, const std::string&, const nlohmann::ordered_json&)> onTrackPay;
        std::function<void(const std::string&, const nlohmann::ordered_json&)> onTrackKeyActive;
    };
    static void QueryDryRun(const std::string& traceId, const nlohmann::ordered_json& props,
                            DryRunAnswer answer);
};

// The event tracker.
struct ThinkingData {
    static void Init(const nlohmann::ordered_json& config);
    static void Login(const std::string& accountId);
    static std::string DistinctId();
    static void Track(const std::string& name, const nlohmann::ordered_json& props);
    static void User(const std::string& op, const nlohmann::ordered_json& props);
    static void EnableAutoTrack(int mask);
};

// Registers the Java classes of the app-log SDK and the advertising-id call.
void InstallTrackerClasses();

}  // namespace platform
