/*
 * Parses the ad-unit table from JSON, holds the one process-wide copy behind a mutex, and turns
 * one platform's rows into scene-to-unit maps for lookups. Data runs from the stored resource or
 * ReplacePlatformAds into rows, then through ConvertAdsToMapDataByPlatform into the maps that the
 * getters hand out. A fill has to come before the lookups: they load nothing and give "" until
 * then. Changing the rows leaves the maps as they are until the next fill. The mutex is not
 * recursive, so code that holds it must use Instance() and not the public getters.
 */
#include "publishing/ads/platform_ads_settings.h"

#include <array>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/singleton.h"
#include "engine/json_int.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace {
using nlohmann::json;

// Indexed by the enum's value, so the order must follow PlatformName: kNames[5] is "Vivo" and
// PlatformName::Vivo is 5. A new platform needs an entry in both, or its name reads as "" and its
// number is refused.
constexpr std::array<const char*, 10> kNames = {"Official", "ToBid", "Xiaomi", "Huawei", "Honor",
                                                "Vivo",     "Oppo",  "QQ",     "_233",   "IOS"};

struct Held {
    std::mutex m;
    std::unique_ptr<PlatformAdsSettings> table;
};
// The function-local statics are built once, on first use, even when several threads call. The
// same first call registers the reset hook, so a singleton reset also drops the table.
Held& H() {
    static Held h;
    static const bool hooked = [] {
        SingletonRegistry::AddResetHook([] { PlatformAdsSettings::Reset(); });
        return true;
    }();
    (void)hooked;
    return h;
}

// Works on the snapshot it is given, so it needs no lock. An empty unit falls through like a
// missing key: with default = "a" and shop = "", both "shop" and an unknown scene give "a".
std::string Lookup(const std::shared_ptr<const AdUnitMap>& map, const std::string& scene) {
    if (!map) return "";
    auto it = map->find(scene);
    if (it != map->end() && !it->second.empty()) return it->second;
    it = map->find(PlatformAdsSettings::kDefaultScene);
    if (it != map->end() && !it->second.empty()) return it->second;
    return "";
}

// A text member of a pair object; absent or null reads as "".
std::string TextOf(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return "";
    // A number or boolean throws with the key's name instead of being turned into text, so a unit
    // written as 123 fails the whole parse.
    if (!it->is_string())
        throw std::runtime_error(std::string("PlatformAdsSettings: ") + key + " needs a text");
    return it->get<std::string>();
}

// The pointer refers into `row` and is valid only while that JSON value lives unchanged. Null
// stands for a missing or null list, which the callers take as empty.
const json* ListOf(const json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return nullptr;
    if (!it->is_array())
        throw std::runtime_error(std::string("PlatformAdsSettings: ") + key + " needs a list");
    return &*it;
}

// Pair needs a (scene, id) constructor. Pairs with an empty scene or id are kept here; the fill
// skips them later.
template <class Pair>
std::vector<Pair> PairsOf(const json& row, const char* listKey, const char* idKey) {
    std::vector<Pair> out;
    const json* list = ListOf(row, listKey);
    if (!list) return out;
    for (const json& p : *list) {
        if (!p.is_object())
            throw std::runtime_error(std::string("PlatformAdsSettings: ") + listKey + " item");
        out.emplace_back(TextOf(p, "scene"), TextOf(p, idKey));
    }
    return out;
}

// A missing name means Official, a wrong one throws. 5 gives Vivo, while 10, 5.0, "5" and "vivo"
// are refused: numbers must be integers from 0 to 9, and names must match exactly, case included.
PlatformName PlatformOf(const json& row) {
    auto it = row.find("platformName");
    if (it == row.end() || it->is_null()) return PlatformName::Official;
    if (it->is_number_integer()) {
        if (const auto v = eng::JsonIntIn(*it, 0, static_cast<int64_t>(kNames.size()) - 1))
            return static_cast<PlatformName>(*v);
    } else if (it->is_string()) {
        if (auto p = PlatformNameFromText(it->get<std::string>())) return *p;
    }
    throw std::runtime_error("PlatformAdsSettings: unknown platformName " + it->dump());
}
}  // namespace

std::string PlatformNameText(PlatformName p) {
    // A cast can put any int32_t into the enum, hence both bounds are checked before indexing.
    auto i = static_cast<int32_t>(p);
    return i >= 0 && i < static_cast<int32_t>(kNames.size()) ? kNames[static_cast<size_t>(i)] : "";
}

std::optional<PlatformName> PlatformNameFromText(const std::string& text) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (text == kNames[i]) return static_cast<PlatformName>(i);
    return std::nullopt;
}

// The units stay empty, so a fill skips these pairs and they do not reach the maps.
PlatformAds::PlatformAds(PlatformName platform)
    : platformName(platform),
      rewardAdsList{::RewardAds(PlatformAdsSettings::kDefaultScene)},
      bannerAdsList{::BannerAds(PlatformAdsSettings::kDefaultScene)},
      InterstitialAdsList{::InterstitialAds(PlatformAdsSettings::kDefaultScene)} {}

// The maps start empty but not null, because the fill dereferences them to copy their content.
PlatformAdsSettings::PlatformAdsSettings()
    : platformAds{PlatformAds(PlatformName::Official)},
      _bannerAds(std::make_shared<AdUnitMap>()),
      _rewardAds(std::make_shared<AdUnitMap>()),
      _interstitialAds(std::make_shared<AdUnitMap>()) {}

PlatformAdsSettings PlatformAdsSettings::FromJson(const std::string& text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("PlatformAdsSettings: ") + e.what());
    }
    if (!j.is_object()) throw std::runtime_error("PlatformAdsSettings: not a JSON object");
    PlatformAdsSettings s;
    // The constructor puts in an Official row; without the clear it would stand before the parsed
    // rows.
    s.platformAds.clear();
    const json* rows = ListOf(j, "platformAds");
    if (!rows) return s;
    for (const json& r : *rows) {
        if (!r.is_object()) throw std::runtime_error("PlatformAdsSettings: a row needs an object");
        PlatformAds row;
        row.platformName = PlatformOf(r);
        // The leading :: names the global structs, since inside this class RewardAds, BannerAds
        // and InterstitialAds are the static getters.
        row.rewardAdsList = PairsOf<::RewardAds>(r, "rewardAdsList", "rewardId");
        row.bannerAdsList = PairsOf<::BannerAds>(r, "bannerAdsList", "bannerId");
        row.InterstitialAdsList = PairsOf<::InterstitialAds>(r, "InterstitialAdsList", "interstitialId");
        s.platformAds.push_back(std::move(row));
    }
    return s;
}

// Called with the lock held.
PlatformAdsSettings& PlatformAdsSettings::Instance() {
    auto& h = H();
    // The table is stored only after a full parse, so a failed load leaves it null and the next
    // call tries again. Callers get kMissing for a missing and for an unreadable resource; the
    // detail goes only to the log.
    if (!h.table) {
        auto asset = eng::Resources::Load<eng::TextAsset>(kResourceName);
        if (!asset) throw std::runtime_error(kMissing);
        try {
            h.table = std::make_unique<PlatformAdsSettings>(FromJson(asset->text()));
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("[Pub] PlatformAdsSettings unreadable: ") + e.what());
            throw std::runtime_error(kMissing);
        }
    }
    return *h.table;
}

// Copies the shared pointer under the lock, so a fill cannot swap it mid-copy. The caller then
// reads the map without locking, and its copy keeps the map alive even after a Reset.
std::shared_ptr<const AdUnitMap> PlatformAdsSettings::RewardAds() {
    std::lock_guard lock(H().m);
    return H().table ? H().table->_rewardAds : nullptr;
}
std::shared_ptr<const AdUnitMap> PlatformAdsSettings::BannerAds() {
    std::lock_guard lock(H().m);
    return H().table ? H().table->_bannerAds : nullptr;
}
std::shared_ptr<const AdUnitMap> PlatformAdsSettings::InterstitialAds() {
    std::lock_guard lock(H().m);
    return H().table ? H().table->_interstitialAds : nullptr;
}

// Lists only scenes with a unit of their own: one that would resolve through "default" is left
// out, while "default" itself is listed if it has a unit.
std::vector<std::string> PlatformAdsSettings::ScenesWithUnits(const std::shared_ptr<const AdUnitMap>& map) {
    std::vector<std::string> scenes;
    if (map)
        for (const auto& [scene, unit] : *map)
            if (!unit.empty()) scenes.push_back(scene);
    return scenes;
}

std::string PlatformAdsSettings::GetRewardId(const std::string& scene) {
    return Lookup(RewardAds(), scene);
}
std::string PlatformAdsSettings::GetBannerId(const std::string& scene) {
    return Lookup(BannerAds(), scene);
}
std::string PlatformAdsSettings::GetInterstitialId(const std::string& scene) {
    return Lookup(InterstitialAds(), scene);
}

void PlatformAdsSettings::SetAdsDataByPlatform() {
    ConvertAdsToMapDataByPlatform(kBuildPlatform);
}

// Instance() may load and parse the resource while the lock is held, so map readers on other
// threads wait. If it throws, the maps are untouched. The copies start from the current maps, so a
// scene no longer in the rows keeps its old unit: a fill with shop = "a", then one with only menu
// = "b", leaves both.
void PlatformAdsSettings::ConvertAdsToMapDataByPlatform(PlatformName platform) {
    std::lock_guard lock(H().m);
    PlatformAdsSettings& t = Instance();
    // Filled into copies and swapped in whole: readers on SDK threads keep
    // the snapshot they took.
    AdUnitMap banners = *t._bannerAds, rewards = *t._rewardAds, interstitials = *t._interstitialAds;
    for (const PlatformAds& row : t.platformAds) {
        // Several rows may match: with default = "a" in the first and default = "b" in the second,
        // "b" wins.
        if (row.platformName != platform) continue;
        for (const auto& p : row.bannerAdsList)
            if (!p.scene.empty() && !p.bannerId.empty()) banners[p.scene] = p.bannerId;
        for (const auto& p : row.rewardAdsList) {
            if (p.scene.empty() || p.rewardId.empty()) continue;
            rewards[p.scene] = p.rewardId;
            eng::Log::Info("Vivo rewardAd id is:" + p.rewardId);
        }
        for (const auto& p : row.InterstitialAdsList)
            if (!p.scene.empty() && !p.interstitialId.empty()) interstitials[p.scene] = p.interstitialId;
    }
    t._bannerAds = std::make_shared<const AdUnitMap>(std::move(banners));
    t._rewardAds = std::make_shared<const AdUnitMap>(std::move(rewards));
    t._interstitialAds = std::make_shared<const AdUnitMap>(std::move(interstitials));
}

void PlatformAdsSettings::ReplacePlatformAds(std::vector<PlatformAds> rows) {
    std::lock_guard lock(H().m);
    if (!H().table) H().table = std::make_unique<PlatformAdsSettings>();
    H().table->platformAds = std::move(rows);
}

bool PlatformAdsSettings::IsLoaded() {
    std::lock_guard lock(H().m);
    return H().table != nullptr;
}

std::optional<std::vector<PlatformAds>> PlatformAdsSettings::HeldRows() {
    std::lock_guard lock(H().m);
    if (!H().table) return std::nullopt;
    // Copied while locked; a reference would outlive the lock and dangle after a Reset.
    return H().table->platformAds;
}

void PlatformAdsSettings::Reset() {
    std::lock_guard lock(H().m);
    // Snapshots already handed out live on through their shared pointers. The next fill loads the
    // resource again unless ReplacePlatformAds comes first.
    H().table.reset();
}
