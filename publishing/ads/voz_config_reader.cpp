// The remote ads configuration's reading, apart from its download: the
// cipher, the JSON reader and the conversion to table rows (no coroutine
// here, so the fuzz target builds this file alone).
#include <cctype>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "engine/json_int.h"
#include "publishing/ads/voz_game_config.h"

namespace {
using nlohmann::json;
using Failure = VozGameConfig::Failure;

// Throws in every case; being marked noreturn, it lets Int end with this call instead of a return
// value. The text names the bad member, as in "AdsConfig: adsPlatformList needs a list".
[[noreturn]] void Shape(const std::string& what) {
    throw VozGameConfig::Error(Failure::Shape, "AdsConfig: " + what);
}

// Compares without regard to ASCII letter case, so "SCENEKEY" equals "sceneKey". The cast to
// unsigned char is needed because tolower is undefined for negative values, which bytes above 127
// can be in a plain char.
bool SameName(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The member of that name in any letter case (the last one wins, as a
// reader that assigns members in order does); null when absent or null.
const json* Member(const json& obj, const char* name) {
    const json* found = nullptr;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (SameName(it.key(), name)) found = &*it;
    // A null counts as absent even when another spelling had a value: {"ID": "a", "id": null}
    // gives no id. The pointer leads into the document and is valid only while that lives
    // unchanged.
    return found && !found->is_null() ? found : nullptr;
}

// Absent and null give nullopt, while an empty text stays a value. Numbers and other types are
// rejected, not converted.
std::optional<std::string> OptText(const json& obj, const char* name) {
    const json* v = Member(obj, name);
    if (!v) return std::nullopt;
    if (!v->is_string()) Shape(std::string(name) + " needs a text");
    return v->get<std::string>();
}
// For fields where a missing text and an empty one mean the same.
std::string Text(const json& obj, const char* name) {
    return OptText(obj, name).value_or("");
}

// Absent or null gives 0. Whole numbers written as floats are accepted: 3.0 gives 3, while 3.5 and
// 2147483648.0 end at Shape.
int32_t Int(const json& obj, const char* name) {
    const json* v = Member(obj, name);
    if (!v) return 0;
    // Both limits fit into a double exactly, so the range test below has no rounding error.
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (const auto x = eng::JsonIntOf<int32_t>(*v)) return *x;
    if (v->is_number_float()) {
        double d = v->get<double>();
        // The range is tested before the cast, because converting a double outside the int32_t
        // range is undefined.
        if (std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi) return static_cast<int32_t>(d);
    }
    Shape(std::string(name) + " needs a 32-bit integer");
}

// Null tells the caller to leave that section out; a value of another type is an error.
const json* Obj(const json& obj, const char* name) {
    const json* v = Member(obj, name);
    if (v && !v->is_object()) Shape(std::string(name) + " needs an object");
    return v;
}

// Keeps "no list" (nullopt) apart from an empty list, a difference ConvertToPlatformAdsSettings
// relies on. A single element that is not an object, null included, rejects the whole
// configuration, since the error leaves through ParseAdsConfig.
template <class Item, class Fill>
std::optional<std::vector<Item>> List(const json& obj, const char* name, Fill fill) {
    const json* v = Member(obj, name);
    if (!v) return std::nullopt;
    if (!v->is_array()) Shape(std::string(name) + " needs a list");
    std::vector<Item> out;
    out.reserve(v->size());
    for (const json& e : *v) {
        if (!e.is_object()) Shape(std::string(name) + " needs objects");
        out.push_back(fill(e));
    }
    return out;
}

// Drops blanks, tabs and line breaks anywhere in the text: "AQID\r\nBA==" becomes "AQIDBA==".
// Other characters go on to the decoder.
std::string WithoutWhitespace(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

// 32 bytes is the key size of AES-256 and 16 bytes the AES block size, which the IV must match.
// The sizes count bytes, not characters. Empty values are tested first to get their own message.
void CheckCipherSettings(const std::string& key, const std::string& iv) {
    if (key.empty()) throw VozGameConfig::Error(Failure::Decipher, "Value cannot be null. (Parameter 'Key')");
    if (iv.empty()) throw VozGameConfig::Error(Failure::Decipher, "Value cannot be null. (Parameter 'IV')");
    if (key.size() != 32) throw VozGameConfig::Error(Failure::Decipher, "Key needs 32 bytes");
    if (iv.size() != 16) throw VozGameConfig::Error(Failure::Decipher, "IV needs 16 bytes");
}
}  // namespace

const char* VozGameConfig::FailureName(Failure f) {
    switch (f) {
        case Failure::None:
            return "";
        case Failure::NoId:
            return "no-id";
        case Failure::Http:
            return "http";
        case Failure::Base64:
            return "base64";
        case Failure::Decipher:
            return "decipher";
        case Failure::Json:
            return "json";
        case Failure::Shape:
            return "shape";
    }
    // Reached only by a value outside the enumerators. With no default case above, compilers can
    // warn when a new Failure lacks a name.
    return "";
}

// The settings are checked before the text is decoded, so a wrong key length is reported even when
// the Base64 is bad too. Decoding and deciphering have separate try blocks because both throw
// CryptoError, and the caller must learn which stage failed.
std::string VozGameConfig::DecryptAes(const std::string& cipherText, const std::string& key,
                                      const std::string& iv) {
    if (cipherText.empty()) throw Error(Failure::Base64, "Value cannot be null. (Parameter 'cipherText')");
    CheckCipherSettings(key, iv);
    std::string bytes;
    try {
        // A file's line breaks are not part of the Base64 text.
        bytes = crypto::Base64Decode(WithoutWhitespace(cipherText));
    } catch (const crypto::CryptoError& e) {
        throw Error(Failure::Base64, e.what());
    }
    try {
        return crypto::AesCbcDecrypt(bytes, key, iv);
    } catch (const crypto::CryptoError& e) {
        throw Error(Failure::Decipher, e.what());
    }
}

// The reverse of DecryptAes, with the same key and IV rules. A CryptoError thrown by the cipher is
// passed on unchanged here, not turned into an Error.
std::string VozGameConfig::EncryptAes(const std::string& plainText, const std::string& key,
                                      const std::string& iv) {
    if (plainText.empty()) throw Error(Failure::Decipher, "Value cannot be null. (Parameter 'plainText')");
    CheckCipherSettings(key, iv);
    return crypto::Base64Encode(crypto::AesCbcEncrypt(plainText, key, iv));
}

// Only the parse itself can yield Failure::Json; valid JSON of the wrong form, such as a list at
// the top, yields Failure::Shape. All values are copied out, so the result does not depend on the
// parsed document.
VozGameConfig::AdsConfig VozGameConfig::ParseAdsConfig(const std::string& text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw Error(Failure::Json, e.what());
    }
    if (!j.is_object()) Shape("needs a JSON object");
    AdsConfig c;
    c.id = Text(j, "id");
    // The outer lambda runs once for each platform and the inner ones once for each item. An item
    // without a scene key or unit id is kept with empty texts.
    c.adsPlatformList = List<AdsPlatform>(j, "adsPlatformList", [](const json& p) {
        AdsPlatform a;
        a.platformName = OptText(p, "platformName");
        a.rewardItemList = List<RewardItem>(p, "rewardItemList", [](const json& i) {
            return RewardItem{Text(i, "sceneKey"), Text(i, "rewardId")};
        });
        a.bannerItemList = List<BannerItem>(p, "bannerItemList", [](const json& i) {
            return BannerItem{Text(i, "sceneKey"), Text(i, "bannerId")};
        });
        a.interstitialItemList = List<InterstitialItem>(p, "interstitialItemList", [](const json& i) {
            return InterstitialItem{Text(i, "sceneKey"), Text(i, "interstitialId")};
        });
        return a;
    });
    if (const json* t = Obj(j, "tradplusConfig"))
        c.tradplusConfig = TradplusConfig{Text(*t, "iosAppId"), Text(*t, "officialAppId"),
                                          Text(*t, "huaweiAppId"), Text(*t, "gromoreAppId")};
    if (const json* t = Obj(j, "tobidConfig"))
        c.tobidConfig = TobidConfig{Text(*t, "iosAppId"), Text(*t, "tobidAppId")};
    // A section that is present may still lack fields: {"acquisitionShow": 3} gives 3 and 0.
    if (const json* o = Obj(j, "oceanConfig"))
        c.oceanConfig = OceanConfig{Int(*o, "acquisitionShow"), Int(*o, "acquisitionEcpm")};
    return c;
}

// The kind of the thrown Error tells the stage: Base64 or Decipher from the first step, Json or
// Shape from the second.
VozGameConfig::AdsConfig VozGameConfig::Decode(const std::string& body, const std::string& key,
                                               const std::string& iv) {
    return ParseAdsConfig(DecryptAes(body, key, iv));
}

// Unlike member names, these texts must match in letter case: "vivo" gives Vivo, but "Vivo" falls
// through to Official, as do unknown and absent names.
PlatformName VozGameConfig::PlatformOfText(const std::optional<std::string>& text) {
    static const std::pair<const char*, PlatformName> kTexts[] = {
        {"official", PlatformName::Official}, {"tobid", PlatformName::ToBid},
        {"xiaomi", PlatformName::Xiaomi},     {"huawei", PlatformName::Huawei},
        {"honor", PlatformName::Honor},       {"vivo", PlatformName::Vivo},
        {"oppo", PlatformName::Oppo},         {"qq", PlatformName::QQ},
        {"ios", PlatformName::IOS},
    };
    if (text)
        for (const auto& [t, p] : kTexts)
            if (*text == t) return p;
    return PlatformName::Official;
}

// An absent list and an empty one both give no rows. Order and repeated scene keys are kept.
std::vector<::RewardAds> VozGameConfig::ConvertRewardAds(
    const std::optional<std::vector<RewardItem>>& items) {
    std::vector<::RewardAds> out;
    if (items)
        for (const auto& i : *items) out.emplace_back(i.sceneKey, i.rewardId);
    return out;
}
std::vector<::BannerAds> VozGameConfig::ConvertBannerAds(
    const std::optional<std::vector<BannerItem>>& items) {
    std::vector<::BannerAds> out;
    if (items)
        for (const auto& i : *items) out.emplace_back(i.sceneKey, i.bannerId);
    return out;
}
std::vector<::InterstitialAds> VozGameConfig::ConvertInterstitialAds(
    const std::optional<std::vector<InterstitialItem>>& items) {
    std::vector<::InterstitialAds> out;
    if (items)
        for (const auto& i : *items) out.emplace_back(i.sceneKey, i.interstitialId);
    return out;
}

// The platform list is required here and not in ParseAdsConfig, so a configuration without it
// parses but cannot be converted. An empty list is accepted and gives no rows. Rows follow the
// order of the list and are not merged: two unknown platform names give two Official rows.
std::vector<PlatformAds> VozGameConfig::ConvertToPlatformAdsSettings(const AdsConfig& config) {
    if (!config.adsPlatformList) Shape("no adsPlatformList");
    std::vector<PlatformAds> rows;
    for (const AdsPlatform& p : *config.adsPlatformList) {
        PlatformAds row;
        row.platformName = PlatformOfText(p.platformName);
        row.rewardAdsList = ConvertRewardAds(p.rewardItemList);
        row.bannerAdsList = ConvertBannerAds(p.bannerItemList);
        row.InterstitialAdsList = ConvertInterstitialAds(p.interstitialItemList);
        rows.push_back(std::move(row));
    }
    return rows;
}
