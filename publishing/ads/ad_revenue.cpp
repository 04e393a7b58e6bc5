/*
 * Sends one shown ad's revenue to the tracker, the event and the user's totals, passing the amount
 * on unchecked; the tracker gets it narrowed to float, the other two as double.
 */
#include "publishing/ads/ad_revenue.h"

#include "publishing/core/pub_data_track.h"

void ReportAdRevenue(const AdRevenue& r) {
    GravitySDK::Instance().AdEvent("self", r.placementId, r.sourceId, r.trackerAdType, r.adnType,
                                   static_cast<float>(r.ecpm));
    TrackProps props = TrackProps::object();
    if (r.scene) props["scene"] = *r.scene;
    props["ecpm"] = r.ecpm;
    props["placementId"] = r.placementId;
    props["sourceId"] = r.sourceId;
    props["adType"] = r.eventAdType;
    props["adnType"] = r.adnType;
    PubDataTrack::Instance().SendTrackEvent("ADS_REVENUE", props);
    // With eventAdType "intersititial" and ecpm 12.5, this adds 12.5 to "totalEcpm" and
    // "intersititialEcpm", and 1 to "totalIpu" and "intersititialIpu".
    PubDataTrack::Instance().UserAdd(TrackProps{{"totalEcpm", r.ecpm},
                                                {"totalIpu", 1},
                                                {r.eventAdType + "Ecpm", r.ecpm},
                                                {r.eventAdType + "Ipu", 1}});
}
