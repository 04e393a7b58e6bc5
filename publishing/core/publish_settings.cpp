/*
 * Holds the one set of publishing settings, loaded from a JSON resource on first use and overlaid
 * with remote ad values when they arrive. Instance parses the resource through FromJson and keeps
 * the result; ApplyVozAdsConfig changes that same object in place. Both work under one mutex, and
 * Reset drops the object so that the next use loads it again without the remote values.
 */
#include "publishing/core/publish_settings.h"

#include <ctime>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/singleton.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace {
// Owns the settings; empty until the first successful load and again after Reset.
std::unique_ptr<PublishSettings>& Held() {
    static std::unique_ptr<PublishSettings> p;
    return p;
}
// Recursive because ApplyVozAdsConfig calls Instance while already holding it; a plain mutex would
// deadlock there.
std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
}
// The constructor registers the hook, so a single static object of this type registers it once.
struct ResetOnce {
    ResetOnce() {
        SingletonRegistry::AddResetHook([] { PublishSettings::Reset(); });
    }
};

// A missing or null key keeps the default already in out. A value of the wrong type throws, which
// makes the whole FromJson call fail.
template <class T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    out = it->get<T>();
}
}  // namespace

PublishSettings::PublishSettings() {
    // The day the settings were made, as the authoring tool stamps it.
    std::time_t t =
        static_cast<std::time_t>(eng::Time::NowUnixSeconds() + eng::Time::LocalUtcOffsetSeconds());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    noAdStartDate = buf;
}

// Starts from the defaults and overwrites the keys present. Text that is not JSON, or whose top
// level is not an object, throws.
PublishSettings PublishSettings::FromJson(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::runtime_error("PublishSettings: not a JSON object");
    PublishSettings s;
    Read(j, "miAppId", s.miAppId);
    Read(j, "miAppKey", s.miAppKey);
    Read(j, "miAppName", s.miAppName);
    Read(j, "vivoAppId", s.vivoAppId);
    Read(j, "vivoMediaID", s.vivoMediaID);
    Read(j, "oppoAppId", s.oppoAppId);
    Read(j, "oppoAppKey", s.oppoAppKey);
    Read(j, "oppoAppSecret", s.oppoAppSecret);
    Read(j, "honorAppId", s.honorAppId);
    Read(j, "honorCpId", s.honorCpId);
    Read(j, "honorMediaId", s.honorMediaId);
    Read(j, "honorAppKey", s.honorAppKey);
    Read(j, "umengAndroidAppKey", s.umengAndroidAppKey);
    Read(j, "umengIosAppkey", s.umengIosAppkey);
    Read(j, "volcAndroidAppKey", s.volcAndroidAppKey);
    Read(j, "volcIosAppkey", s.volcIosAppkey);
    Read(j, "volcOceanAndroidAppId", s.volcOceanAndroidAppId);
    Read(j, "volcOceanIosAppId", s.volcOceanIosAppId);
    Read(j, "gravityAndroidToken", s.gravityAndroidToken);
    Read(j, "gravityIosToken", s.gravityIosToken);
    Read(j, "thinkingDataAppId", s.thinkingDataAppId);
    Read(j, "buglyAndroidAppKey", s.buglyAndroidAppKey);
    Read(j, "buglyIosAppkey", s.buglyIosAppkey);
    Read(j, "tpIOSAppId", s.tpIOSAppId);
    Read(j, "tpHuaweiAppId", s.tpHuaweiAppId);
    Read(j, "tpOfficialAppId", s.tpOfficialAppId);
    Read(j, "tpGroMoreAppId", s.tpGroMoreAppId);
    Read(j, "tobidAppId", s.tobidAppId);
    Read(j, "tobidIOSAppId", s.tobidIOSAppId);
    Read(j, "storeClientId", s.storeClientId);
    Read(j, "storeClientToken", s.storeClientToken);
    Read(j, "storeServerUrl", s.storeServerUrl);
    Read(j, "qqAppId", s.qqAppId);
    Read(j, "wxAppId", s.wxAppId);
    Read(j, "offerId", s.offerId);
    Read(j, "_233AppId", s._233AppId);
    Read(j, "_233AppKey", s._233AppKey);
    Read(j, "_233AppName", s._233AppName);
    Read(j, "iapStatelessUrl", s.iapStatelessUrl);
    Read(j, "iapWechatAppId", s.iapWechatAppId);
    Read(j, "iapWechatPartnerId", s.iapWechatPartnerId);
    Read(j, "privacyContent", s.privacyContent);
    Read(j, "vozConifgId", s.vozConifgId);
    Read(j, "noAdStartDate", s.noAdStartDate);
    Read(j, "storeIsCN", s.storeIsCN);
    Read(j, "_233interstitialPosId", s._233interstitialPosId);
    Read(j, "_233videoPosId", s._233videoPosId);
    Read(j, "_233bannerPosId", s._233bannerPosId);
    Read(j, "showSplash", s.showSplash);
    // Read through an int so that only the four listed ages reach the enum; a value such as 10
    // leaves the default in place.
    int age = static_cast<int>(s.ageLimit);
    Read(j, "ageLimit", age);
    if (age == 8 || age == 12 || age == 16 || age == 18) s.ageLimit = static_cast<GameAgeLimit>(age);
    Read(j, "acquisitionShow", s.acquisitionShow);
    Read(j, "acquisitionEcpm", s.acquisitionEcpm);
    Read(j, "noAdMonthNum", s.noAdMonthNum);
    return s;
}

// The returned reference is valid until Reset destroys the object. The lock covers the lookup and
// load, not the caller's later reads.
PublishSettings& PublishSettings::Instance() {
    static ResetOnce hook;
    std::lock_guard lock(Mutex());
    if (!Held()) {
        auto asset = eng::Resources::Load<eng::TextAsset>(kFileName);
        if (!asset) throw std::runtime_error(kMissing);
        try {
            // Assigned only after parsing succeeds, so a failed load leaves nothing held and the
            // next call tries again.
            Held() = std::make_unique<PublishSettings>(FromJson(asset->text()));
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("[Pub] PublishSettings unreadable: ") + e.what());
            // An unreadable resource ends in the same error as a missing one; the log line above
            // keeps the actual cause.
            throw std::runtime_error(kMissing);
        }
    }
    return *Held();
}

// Returns just the values taken from the remote config, under their field names, so the caller can
// see what was applied.
nlohmann::ordered_json PublishSettings::ApplyVozAdsConfig(const VozAdsConfig& r) {
    std::lock_guard lock(Mutex());
    if (!Held()) {
        // The stored settings first, so that the remote values join them
        // rather than replace them all; empty ones only without a resource.
        try {
            Instance();
        } catch (const std::exception&) {
            Held() = std::make_unique<PublishSettings>();
        }
    }
    PublishSettings& s = *Held();
    nlohmann::ordered_json set = nlohmann::ordered_json::object();
    auto take = [&set](const char* name, std::string& field, const std::string& remote) {
        // An empty remote text means no override. With an empty iosAppId and an officialAppId of
        // "7", only tpOfficialAppId changes and appears in the result.
        if (remote.empty()) return;
        field = remote;
        set[name] = remote;
    };
    if (r.tradplusConfig) {
        take("tpIOSAppId", s.tpIOSAppId, r.tradplusConfig->iosAppId);
        take("tpOfficialAppId", s.tpOfficialAppId, r.tradplusConfig->officialAppId);
        take("tpHuaweiAppId", s.tpHuaweiAppId, r.tradplusConfig->huaweiAppId);
        take("tpGroMoreAppId", s.tpGroMoreAppId, r.tradplusConfig->gromoreAppId);
    }
    if (r.tobidConfig) {
        take("tobidIOSAppId", s.tobidIOSAppId, r.tobidConfig->iosAppId);
        take("tobidAppId", s.tobidAppId, r.tobidConfig->tobidAppId);
    }
    if (r.oceanConfig) {
        // Numbers count as given only above zero, so a remote 0 keeps the stored value.
        if (r.oceanConfig->acquisitionShow > 0) {
            s.acquisitionShow = r.oceanConfig->acquisitionShow;
            set["acquisitionShow"] = s.acquisitionShow;
        }
        if (r.oceanConfig->acquisitionEcpm > 0) {
            s.acquisitionEcpm = static_cast<float>(r.oceanConfig->acquisitionEcpm);
            set["acquisitionEcpm"] = s.acquisitionEcpm;
        }
    }
    return set;
}

// The applied pointer may be null; otherwise its target must outlive the task, as it is written
// after the wait. It is left untouched when no config arrives.
eng::Task<void> PublishSettings::UseVozAdsConfig(eng::Task<std::optional<VozAdsConfig>> remote,
                                                 nlohmann::ordered_json* applied) {
    std::optional<VozAdsConfig> config;
    try {
        config = co_await remote;
    } catch (const std::exception&) {
        // A failed fetch is treated like an absent config, so the settings stay as they are.
        config.reset();
    }
    if (!config) {
        eng::Log::Info("[Pub_Voz] PublishSettings Use Ads Config Failed");
        co_return;
    }
    nlohmann::ordered_json set = ApplyVozAdsConfig(*config);
    if (applied) *applied = std::move(set);
    eng::Log::Info("[Pub_Voz] PublishSettings Use Ads Config Successfully");
}

// References obtained from Instance earlier must not be used after this.
void PublishSettings::Reset() {
    std::lock_guard lock(Mutex());
    Held().reset();
}
