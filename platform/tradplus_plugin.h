#pragma once
// The TradPlus mediation ad plug-in as the game sees it: loads, ready tests
// and shows per ad unit, and events (PluginEvent) that the plug-in raises on
// the thread of its Android callbacks with the unit id and its ad-info and
// error maps. The plug-in is outside this program; `TradplusStandIn` plays
// it (the default of the slot), scripted by tests.
//
// Also the stand-in of the GroMore start's two Java classes (behind the Java
// bridge): "com.gm.mediation.adapters.InitManager" ("getInstance",
// "initSDKwithMixCSJ") and "com.tradplus.ads.toutiao.ToutiaoInitManager"
// ("getInstance", "sendResult").
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/plugin_event.h"

namespace platform::tradplus {

// Ad-info and error maps: text keys, values of any kind.
using InfoMap = nlohmann::ordered_json;

struct RewardLoadSettings {
    bool simpleListener = false;
    bool autoReloadCallback = true;
    InfoMap localParams = InfoMap::object();
};
struct InterstitialLoadSettings {
    bool autoReloadCallback = true;
    InfoMap localParams = InfoMap::object();
};
enum class BannerAnchor { TopLeft, TopCenter, BottomCenter };
struct BannerLoadSettings {
    bool autoShow = true;
    float x = 0, y = 0, width = 0, height = 0;
    BannerAnchor anchor = BannerAnchor::TopLeft;
    std::string nativeLayoutClass;
};
// What the download events carry besides the unit and the ad info.
struct Download {
    int64_t totalBytes = 0, currBytes = 0;
    std::string fileName, appName;
};

using UnitEvent = PluginEvent<const std::string&, const InfoMap&>;
using UnitErrorEvent = PluginEvent<const std::string&, const InfoMap&, const InfoMap&>;
using DownloadEvent = PluginEvent<const std::string&, const InfoMap&, const Download&>;

struct Events {
    PluginEvent<bool> initFinish;
    // Rewarded videos.
    UnitEvent rewardLoaded;
    UnitEvent rewardLoadFailed;  // (unit, error)
    UnitEvent rewardImpression, rewardClicked, rewardStartLoad, rewardBiddingStart;
    UnitErrorEvent rewardOneLayerLoadFailed, rewardBiddingEnd;
    UnitEvent rewardOneLayerStartLoad, rewardOneLayerLoaded;
    UnitEvent rewardPlayStart, rewardPlayEnd;
    PluginEvent<const std::string&, bool> rewardAllLoaded;
    UnitEvent rewardPlayAgainImpression, rewardPlayAgainReward, rewardPlayAgainClicked;
    UnitEvent rewardPlayAgainPlayStart, rewardPlayAgainPlayEnd;
    DownloadEvent downloadStart;
    PluginEvent<const std::string&, const InfoMap&, const Download&, int> downloadUpdate;
    DownloadEvent downloadFinish, downloadFailed, downloadPause, installed;
    UnitEvent reward, rewardClosed;
    UnitErrorEvent rewardShowFailed;
    // Interstitials.
    UnitEvent interstitialImpression, interstitialClosed;
    UnitErrorEvent interstitialShowFailed;
    // Banners.
    UnitEvent bannerLoaded, bannerImpression, bannerClosed;
};

class TradplusPlugin {
  public:
    virtual ~TradplusPlugin() = default;
    virtual Events& events() = 0;
    virtual void SetCustomMap(const std::map<std::string, std::string>& map) = 0;
    // Starts the SDK; `initFinish` follows once.
    virtual void InitSdk(const std::string& appId) = 0;

    virtual void LoadRewardVideo(const std::string& unit, const RewardLoadSettings& settings) = 0;
    virtual bool RewardVideoReady(const std::string& unit) = 0;
    virtual void EntryRewardVideoScenario(const std::string& unit, const std::string& sceneId) = 0;
    virtual void ShowRewardVideo(const std::string& unit, const std::string& sceneId) = 0;

    virtual void LoadInterstitial(const std::string& unit, const InterstitialLoadSettings& settings) = 0;
    virtual bool InterstitialReady(const std::string& unit) = 0;
    virtual void EntryInterstitialScenario(const std::string& unit, const std::string& sceneId) = 0;
    virtual void ShowInterstitial(const std::string& unit, const std::string& sceneId) = 0;

    virtual void LoadBanner(const std::string& unit, const std::string& sceneId,
                            const BannerLoadSettings& settings) = 0;
    virtual bool BannerReady(const std::string& unit) = 0;
    virtual void ShowBanner(const std::string& unit, const std::string& sceneId) = 0;
    virtual void DestroyBanner(const std::string& unit) = 0;
};

std::shared_ptr<TradplusPlugin> GetTradplusPlugin();
// Null puts the stand-in back.
void SetTradplusPlugin(std::shared_ptr<TradplusPlugin> plugin);

// The stand-in. The SDK start answers `initFinish` (true unless scripted
// otherwise) and loads answer loaded or load failed, each on a Java thread
// in the next drain of the main-thread queue. A show of a ready unit raises
// its impression at once from a Java thread with the unit's ad info; a show
// of one that is not ready (or scripted to fail) raises the show failure. Rewards, closes and any
// other event come when a test raises them.
class TradplusStandIn final : public TradplusPlugin {
  public:
    enum class Kind { Reward, Interstitial, Banner };

    TradplusStandIn();
    Events& events() override { return events_; }
    void SetCustomMap(const std::map<std::string, std::string>& map) override;
    void InitSdk(const std::string& appId) override;
    void LoadRewardVideo(const std::string& unit, const RewardLoadSettings& settings) override;
    bool RewardVideoReady(const std::string& unit) override;
    void EntryRewardVideoScenario(const std::string& unit, const std::string& sceneId) override;
    void ShowRewardVideo(const std::string& unit, const std::string& sceneId) override;
    void LoadInterstitial(const std::string& unit, const InterstitialLoadSettings& settings) override;
    bool InterstitialReady(const std::string& unit) override;
    void EntryInterstitialScenario(const std::string& unit, const std::string& sceneId) override;
    void ShowInterstitial(const std::string& unit, const std::string& sceneId) override;
    void LoadBanner(const std::string& unit, const std::string& sceneId,
                    const BannerLoadSettings& settings) override;
    bool BannerReady(const std::string& unit) override;
    void ShowBanner(const std::string& unit, const std::string& sceneId) override;
    void DestroyBanner(const std::string& unit) override;

    // --- the script ---
    void SetInitSucceeds(bool ok);
    void SetFill(const std::string& unit, bool fill);
    // Shows of the unit fail (the show failure in place of the impression).
    void SetShowFails(const std::string& unit, bool fails);
    // The ad info the unit's events carry (default: "ecpmcny" "1.5",
    // "adUnitId" the unit, "adSourceId" "src-1", "adSourceName" "StandInNet").
    void SetAdInfo(const std::string& unit, const InfoMap& info);
    InfoMap AdInfoOf(const std::string& unit) const;
    // Runs `raise` with the events on a Java thread of its own.
    void Raise(const std::function<void(Events&)>& raise);

    // --- what it was asked, in order: "custom channel=X", "init ID",
    // "load reward U", "entry reward U S", "show reward U S", "load banner U
    // S", "show banner U S", "destroy banner U", ... ---
    std::vector<std::string> Calls() const;
    // The settings of the unit's latest load of the kind.
    RewardLoadSettings LastRewardSettings(const std::string& unit) const;
    InterstitialLoadSettings LastInterstitialSettings(const std::string& unit) const;
    BannerLoadSettings LastBannerSettings(const std::string& unit) const;

    struct Shared;

  private:
    Events events_;
    std::shared_ptr<Shared> s_;
    void Load(Kind kind, const std::string& unit);
};

// The GroMore start's Java classes. Registered once per process.
struct GroMoreStandIn {
    static constexpr const char* kInitManager = "com.gm.mediation.adapters.InitManager";
    static constexpr const char* kToutiaoInitManager = "com.tradplus.ads.toutiao.ToutiaoInitManager";
    static void Install();
    // "initSDKwithMixCSJ <context class> <id>", "sendResult <id> <true|false>", in order.
    static std::vector<std::string> Calls();
    static void Reset();
};

}  // namespace platform::tradplus
