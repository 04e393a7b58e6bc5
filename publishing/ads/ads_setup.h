#pragma once
// The first steps of a facade's ad start, shared by the facades: with a
// remote configuration id, the replacement of the ad-unit table's rows and
// then the publishing settings' step, each awaited; then the facade fills the
// maps (PlatformAdsSettings::SetAdsDataByPlatform), starts its adapter and
// writes the outcome to the event log as one "ads-config" line.
//
//   AdsSetupReport report = co_await RunAdsTableSteps();
//   StartTheAdapter();
//   report.Write();
#include <nlohmann/json.hpp>
#include <string>

#include "engine/task.h"

struct AdsSetupReport {
    std::string id;  // the configuration id asked for ("" when none)
    bool tableReplaced = false;
    bool settingsApplied = false;
    int attempts = 0;                                                  // downloads tried
    std::string reason;                                                // of the last failure, "" for none
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();  // settings set, by name

    nlohmann::json ToJson() const;
    // Adds the "ads-config" line to the event log.
    void Write() const;
};

// The configuration id: platform.json's "adsConfig"."id" when given (also
// an empty one), else the publishing settings' VozConfigID.
std::string RemoteAdsConfigId();

// Runs the two remote-configuration steps when the id is not empty. A failed
// download leaves the stored table and settings; this never fails for it.
eng::Task<AdsSetupReport> RunRemoteAdsConfig();

// RunRemoteAdsConfig, then the maps from the table. When the table cannot be
// read the report is written and the error goes on: the start ends there and
// the game runs without ads, but the outcome of the remote steps is told.
eng::Task<AdsSetupReport> RunAdsTableSteps();
