// Fuzzes the remote ads configuration's reader, a downloaded reply all the
// way to table rows (Base64, AES-CBC, JSON, rows), and the ad-unit table's
// own reader. The first byte picks the path: even, the rest is the reply
// body as downloaded; odd, the rest is the plain text, enciphered here with
// the key so that the JSON reading is reached with any text. Every bad
// input must end in VozGameConfig::Error (or the table's runtime_error),
// never in another exception or a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "publishing/ads/platform_ads_settings.h"
#include "publishing/ads/voz_game_config.h"

namespace {
const std::string kKey = "fuzzKey+0123456789/abcdefghijklm";
const std::string kIV = "fuzzIV0123456789";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string body = rest;
    if (data[0] & 1) {
        if (rest.empty()) return 0;
        body = VozGameConfig::EncryptAes(rest, kKey, kIV);
        // The round trip gives the text back.
        if (VozGameConfig::DecryptAes(body, kKey, kIV) != rest) std::abort();
    }
    try {
        VozGameConfig::AdsConfig config = VozGameConfig::Decode(body, kKey, kIV);
        std::vector<PlatformAds> rows = VozGameConfig::ConvertToPlatformAdsSettings(config);
        if (!config.adsPlatformList || rows.size() != config.adsPlatformList->size()) std::abort();
    } catch (const VozGameConfig::Error&) {
    }
    if (data[0] & 2) {
        try {
            (void)PlatformAdsSettings::FromJson(rest);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
