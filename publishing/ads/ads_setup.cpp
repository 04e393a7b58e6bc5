/*
 * Applies a remote ad configuration before the ad maps are filled and gathers the outcome in one
 * report. The ad-unit table is replaced first, the publishing settings follow, and the maps are
 * then built from whichever table resulted. An empty id skips both remote steps but not the maps.
 * The report is written here only when filling the maps throws; otherwise that is left to the
 * caller.
 */
#include "publishing/ads/ads_setup.h"

#include "engine/event_log.h"
#include "engine/log.h"
#include "platform/platform_config.h"
#include "publishing/ads/platform_ads_settings.h"
#include "publishing/ads/voz_game_config.h"
#include "publishing/core/publish_settings.h"

namespace {
// The part of the whole configuration that the publishing settings take.
eng::Task<std::optional<VozAdsConfig>> SettingsPart(
    eng::Task<std::optional<VozGameConfig::AdsConfig>> whole) {
    std::optional<VozGameConfig::AdsConfig> config = co_await whole;
    if (!config) co_return std::nullopt;
    // A copy of the settings part goes out, since config itself ends with this coroutine.
    co_return static_cast<const VozAdsConfig&>(*config);
}
}  // namespace

nlohmann::json AdsSetupReport::ToJson() const {
    // The fields are an ordered_json, a different type from the result, so they are converted by
    // way of their text.
    return nlohmann::json{{"id", id},
                          {"table", tableReplaced ? "replaced" : "kept"},
                          {"settings", settingsApplied ? "applied" : "kept"},
                          {"attempts", attempts},
                          {"reason", reason},
                          {"fields", nlohmann::json::parse(fields.dump())}};
}

void AdsSetupReport::Write() const {
    eng::EventLog::Add("ads-config", ToJson());
}

std::string RemoteAdsConfigId() {
    // Read in any case: the settings are loaded before the remote values
    // join them.
    std::string stored = PublishSettings::VozConfigID();
    // An empty id given here wins over a stored one, which switches the remote steps off.
    auto given = platform::PlatformConfig::Get().adsConfig.id;
    return given ? *given : stored;
}

eng::Task<AdsSetupReport> RunRemoteAdsConfig() {
    AdsSetupReport report;
    report.id = RemoteAdsConfigId();
    if (report.id.empty()) {
        report.reason = VozGameConfig::FailureName(VozGameConfig::Failure::NoId);
        co_return report;
    }
    eng::Log::Info("[Pub] start use tos ads config");
    report.tableReplaced = co_await PlatformAdsSettings::UseVozAdsConfig(report.id);
    VozGameConfig& voz = VozGameConfig::Instance();
    // The address stays valid across the await because report lives in this coroutine's frame.
    co_await PublishSettings::UseVozAdsConfig(SettingsPart(voz.GetVozAdsConfig(report.id)), &report.fields);
    // Read after the second await, so the report describes the state that both steps left.
    report.settingsApplied = voz.HasConfig();
    report.attempts = voz.attempts();
    report.reason = VozGameConfig::FailureName(voz.lastFailure());
    co_return report;
}

eng::Task<AdsSetupReport> RunAdsTableSteps() {
    AdsSetupReport report = co_await RunRemoteAdsConfig();
    try {
        PlatformAdsSettings::SetAdsDataByPlatform();
    } catch (...) {
        // Written before the rethrow, because the caller does not receive the report in this case.
        report.Write();
        throw;
    }
    co_return report;
}
