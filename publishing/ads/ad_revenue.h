#pragma once
// One shown ad's revenue as the mediation adapters report it, in this order:
// to the user-acquisition tracker (GravitySDK::AdEvent, union type "self"),
// as the event "ADS_REVENUE", and into the user's running totals
// ("totalEcpm", "totalIpu" and the kind's own pair). Any thread.
#include <optional>
#include <string>

struct AdRevenue {
    // The show's scene key: the event's first property when given.
    std::optional<std::string> scene;
    // eCPM in yuan.
    double ecpm = 0;
    std::string placementId;
    std::string sourceId;
    std::string adnType;
    // The ad type told to the user-acquisition tracker ("interstitial") and
    // the one the event and the user pair carry ("intersititial", the name
    // the analytics already hold).
    std::string trackerAdType;
    std::string eventAdType;
};

void ReportAdRevenue(const AdRevenue& revenue);
