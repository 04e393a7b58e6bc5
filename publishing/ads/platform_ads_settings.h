#pragma once
// The ad-unit table: per ad platform, which ad unit serves which scene key
// for rewarded videos, banners and interstitials. Stored as the resource
// "PlatformAdsSettings" (content/other/PlatformAdsSettings.json, a JSON
// object with the field names below), loaded on first use and kept for the
// process. At start the rows of one platform are reduced to three maps
// (scene key -> unit id) that the adapters read directly or through the
// lookups with their "default" fallback. The remote ads configuration may
// replace the stored rows as a whole before the maps are filled.
//
// Main thread, except the map getters and lookups, which SDK callback
// threads also call: the maps are immutable snapshots swapped whole under a
// lock, so a reader never sees one half filled.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/task.h"

enum class PlatformName : int32_t {
    Official = 0,
    ToBid = 1,
    Xiaomi = 2,
    Huawei = 3,
    Honor = 4,
    Vivo = 5,
    Oppo = 6,
    QQ = 7,
    _233 = 8,
    IOS = 9,
};
// "Official", "ToBid", ..., "_233", "IOS"; "" for a value out of range.
std::string PlatformNameText(PlatformName p);
// The value of a name as PlatformNameText writes it, or none.
std::optional<PlatformName> PlatformNameFromText(const std::string& text);

struct RewardAds {
    std::string scene;
    std::string rewardId;
    RewardAds() = default;
    explicit RewardAds(std::string scene) : scene(std::move(scene)) {}
    RewardAds(std::string scene, std::string id) : scene(std::move(scene)), rewardId(std::move(id)) {}
    bool operator==(const RewardAds&) const = default;
};
struct BannerAds {
    std::string scene;
    std::string bannerId;
    BannerAds() = default;
    explicit BannerAds(std::string scene) : scene(std::move(scene)) {}
    BannerAds(std::string scene, std::string id) : scene(std::move(scene)), bannerId(std::move(id)) {}
    bool operator==(const BannerAds&) const = default;
};
struct InterstitialAds {
    std::string scene;
    std::string interstitialId;
    InterstitialAds() = default;
    explicit InterstitialAds(std::string scene) : scene(std::move(scene)) {}
    InterstitialAds(std::string scene, std::string id)
        : scene(std::move(scene)), interstitialId(std::move(id)) {}
    bool operator==(const InterstitialAds&) const = default;
};

// One row of the table.
struct PlatformAds {
    PlatformName platformName = PlatformName::Official;
    std::vector<RewardAds> rewardAdsList;
    std::vector<BannerAds> bannerAdsList;
    std::vector<InterstitialAds> InterstitialAdsList;

    PlatformAds() = default;
    // A row for `platform` with one "default" pair of an empty unit in
    // each list.
    explicit PlatformAds(PlatformName platform);
    bool operator==(const PlatformAds&) const = default;
};

// Scene key -> unit id, keys compared exactly.
using AdUnitMap = std::map<std::string, std::string>;

class PlatformAdsSettings {
  public:
    static constexpr const char* kResourceName = "PlatformAdsSettings";
    static constexpr const char* kMissing = "请确保Platform Ads 配置文件存在并正确配置相关信息后继续";
    static constexpr const char* kDefaultScene = "default";
    // The ad platform this build is made for.
    static constexpr PlatformName kBuildPlatform = PlatformName::Vivo;

    // The stored rows.
    std::vector<PlatformAds> platformAds;

    // An empty table: one Official row.
    PlatformAdsSettings();

    // The three maps of the held table, as the channel adapters read them;
    // null ("absent") while no table is held. Empty until a fill. Any thread.
    static std::shared_ptr<const AdUnitMap> RewardAds();
    static std::shared_ptr<const AdUnitMap> BannerAds();
    static std::shared_ptr<const AdUnitMap> InterstitialAds();

    // The unit of a scene key; else the unit of "default"; else "". A pair
    // with an empty unit counts as none. Any thread.
    static std::string GetRewardId(const std::string& scene);
    static std::string GetBannerId(const std::string& scene);
    static std::string GetInterstitialId(const std::string& scene);

    // The scene keys of a map that have a unit, in key order (none for an
    // absent map): what the mediation adapters preload.
    static std::vector<std::string> ScenesWithUnits(const std::shared_ptr<const AdUnitMap>& map);

    // Fills the maps from the rows of the build's platform. Loads the table
    // first when none is held: throws std::runtime_error(kMissing) when the
    // resource is missing or unreadable.
    static void SetAdsDataByPlatform();
    // The fill for one platform (the builds for other channels pass theirs):
    // the matching rows in order, banners, then rewards, then interstitials;
    // pairs with an empty scene or unit are skipped, later pairs replace
    // earlier ones, and the maps are not emptied first.
    static void ConvertAdsToMapDataByPlatform(PlatformName platform);

    // Replaces the table's rows by the rows of the remote ads configuration
    // `configId` (downloaded once per run); without them leaves the table
    // as it is, and a later use loads the stored resource as usual. Yields
    // whether the rows were replaced.
    static eng::Task<bool> UseVozAdsConfig(std::string configId);
    // Holds `rows` as the table's rows, making an empty table (in place of
    // the stored resource, which then is not loaded) when none is held.
    static void ReplacePlatformAds(std::vector<PlatformAds> rows);

    // Whether a table is held (loaded or made).
    static bool IsLoaded();
    // A copy of the held table's rows (none while no table is held).
    static std::optional<std::vector<PlatformAds>> HeldRows();

    // Parses the resource's text; throws std::runtime_error on a bad one.
    // Platforms are written by name ("Vivo") or by number (5).
    static PlatformAdsSettings FromJson(const std::string& text);
    // Forgets the held table (tests; also on every singleton reset).
    static void Reset();

  private:
    // The held table, loaded on first use.
    static PlatformAdsSettings& Instance();
    std::shared_ptr<const AdUnitMap> _bannerAds, _rewardAds, _interstitialAds;
};

// Has a mediation adapter preload every scene that has a unit: rewarded,
// then interstitial, then banner.
template <class Adapter>
void FetchEveryScene(Adapter& adapter) {
    for (const auto& scene : PlatformAdsSettings::ScenesWithUnits(PlatformAdsSettings::RewardAds()))
        adapter.HandleRewardedAdsFetch(scene);
    for (const auto& scene : PlatformAdsSettings::ScenesWithUnits(PlatformAdsSettings::InterstitialAds()))
        adapter.HandleInterstitialAdsFetch(scene);
    for (const auto& scene : PlatformAdsSettings::ScenesWithUnits(PlatformAdsSettings::BannerAds()))
        adapter.HandleBannerAdsFetch(scene);
}
