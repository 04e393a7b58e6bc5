// The mediation plug-in's ad-info map as an impression reports it: any bytes
// read as JSON (the map) and as the eCPM text, tracked as each ad kind.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/application.h"
#include "engine/log.h"
#include "fuzz/fuzz_support.h"
#include "platform/trackers.h"
#include "publishing/ads/tradplus_ads_helper.h"

using tradplussdk::TradplusAdsHelper;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Log::SetStderr(false);
    eng::Log::Clear();
    eng::Application::SetPlatformDataPath(fuzz::ScratchDir());
    std::string text(reinterpret_cast<const char*>(data), size);
    float ecpm = TradplusAdsHelper::ParseEcpm(text);
    if (ecpm != ecpm) __builtin_trap();  // never NaN
    auto info = nlohmann::ordered_json::parse(text, nullptr, false);
    if (info.is_discarded())
        info = nlohmann::ordered_json{
            {"ecpmcny", text}, {"adUnitId", "u"}, {"adSourceId", "s"}, {"adSourceName", "n"}};
    for (auto kind : {TradplusAdsHelper::Impression::Reward, TradplusAdsHelper::Impression::Interstitial,
                      TradplusAdsHelper::Impression::Banner})
        TradplusAdsHelper::TrackImpression(kind, info, "scene");
    // The trackers' journal would grow by every input.
    platform::TrackerJournal::Reset();
    std::error_code ec;
    std::filesystem::remove(fuzz::ScratchDir() + "/" + platform::TrackerJournal::kFileName, ec);
    return 0;
}
