#pragma once
// The analytics fan-out: every event and user property of the game goes
// through PubDataTrack to the trackers the build carries: the game-analytics
// tracker (events only), the app-log tracker (VolcSDK), the user-acquisition
// tracker (GravitySDK) and the event tracker (on when ThinkingDataAppId is
// set). Also the trackers' start: the advertising-id request and what
// follows its answer. PubDataTrack never lets a failure reach its caller.
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/singleton.h"
#include "engine/java_bridge.h"

// Properties: text keys to texts, integers, floats or booleans, in order.
// Absent (std::nullopt) stands for a null map.
using TrackProps = nlohmann::ordered_json;

class PubDataTrack : public Singleton<PubDataTrack> {
  public:
    void SendTrackEvent(const std::string& eventName,
                        const std::optional<TrackProps>& properties = std::nullopt);
    void UserSet(const std::optional<TrackProps>& properties);
    void UserSetOnce(const std::optional<TrackProps>& properties);
    void UserAdd(const std::optional<TrackProps>& properties);
    // Starts the event tracker for the account.
    void VeskTDInit(const std::string& accountId);

  private:
    friend class Singleton<PubDataTrack>;
    PubDataTrack() = default;
    void User(const char* op, const std::optional<TrackProps>& properties);
};

class GravitySDK : public Singleton<GravitySDK> {
  public:
    static constexpr const char* GRAVITY_REGISTER = "GRAVITY_REGISTER";
    static constexpr int kAutoTrackMask = 227;

    // The tracker's client id. Written on the advertising id's Java thread,
    // read on the main thread: behind a lock.
    static std::string Oaid();
    static void SetOaid(const std::string& id);

    // Asks for the device advertising id; the answer arrives on a Java thread.
    void GetOaid();
    void InitSDK(const std::string& channel);
    void StartSDK(const std::string& channel);
    // "1.2.3" gives 10203; throws std::invalid_argument for a part that is
    // not a number.
    static int ConvertVersionToCode(const std::string& version);
    void SetDebugMode() { isDebugMode = true; }
    void ReportEvent(const std::string& eventName, const std::optional<TrackProps>& properties);
    // One shown ad and its revenue (eCPM in yuan) to the user-acquisition
    // tracker. Any thread.
    void AdEvent(const std::string& unionType, const std::string& placementId, const std::string& sourceId,
                 const std::string& adType, const std::string& adnType, float ecpm);
    void UserSet(const TrackProps& p);
    void UserSetOnce(const TrackProps& p);
    void UserAdd(const TrackProps& p);

    bool isDebugMode = false;

  private:
    friend class Singleton<GravitySDK>;
    GravitySDK() = default;
    // What the advertising id's answer starts on the main thread.
    static void OnOaidOnMainThread();
    static void OnInitializedOnMainThread();
};

class VolcSDK : public Singleton<VolcSDK> {
  public:
    // The app-log collector endpoint (a setting of this implementation).
    static constexpr const char* kReportUrl = "https://applog.qorv-stand-in.invalid";
    void Init(const std::string& appId, const std::string& channel);
    void UserSet(const TrackProps& p);
    void UserSetOnce(const TrackProps& p);
    void UserAdd(const TrackProps& p);
    void SendVolcEvent(const std::string& eventName, const std::optional<TrackProps>& properties);

    std::string reportUrl = kReportUrl;

  private:
    friend class Singleton<VolcSDK>;
    VolcSDK() = default;
    void Profile(const char* method, const TrackProps& p);
    const eng::java::Value& AppLog();
    eng::java::Value _applogInstance;
};

// A float as its shortest text that reads back the same ("1.5", "500"), and
// as the double of that text, so that a property holds 0.01 and not the
// float's binary neighbour.
std::string FloatText(float v);
double FloatValue(float v);

// Map and JSON text conversions of the app-log wrappers; never throw.
struct Utility {
    static std::optional<std::string> JSONStringFromDictionary(const std::optional<TrackProps>& map);
    static std::optional<TrackProps> dictionaryFromJSONString(const std::optional<std::string>& text);
};
