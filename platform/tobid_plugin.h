#pragma once
// The ToBid mediation ad plug-in as the game sees it: one ad object per
// placement (rewarded video, interstitial, banner), each with one listener
// that the plug-in calls on its own thread. The plug-in itself is outside
// this program; `ToBidStandIn` plays it (the default of the slot), scripted
// by tests.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::tobid {

// The plug-in's network enumeration (the networks behind the mediation).
enum class NetworkId { Unknown, StandIn };
const char* NetworkIdName(NetworkId id);

// What a shown ad reports.
struct AdInfo {
    int32_t eCPM = 0;  // hundredths
    NetworkId networkId = NetworkId::Unknown;
    std::string networkName;
    std::string json;
    std::string loadId;
};
struct RewardInfo {
    bool isReward = false;
    std::string transId;
    std::string userId;
};
struct Error {
    int32_t code = 0;
    std::string message;
};
// Screen pixels, origin top left.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};
struct AdRequest {
    std::string placementId;
};

class RewardVideoListener {
  public:
    virtual ~RewardVideoListener() = default;
    virtual void OnVideoAdLoadSuccess(const std::string& placementId) = 0;
    virtual void OnVideoAdLoadError(const std::string& placementId, const Error& error) = 0;
    virtual void OnVideoAdPlayStart(const std::string& placementId, const AdInfo& info) = 0;
    virtual void OnVideoAdPlayEnd(const std::string& placementId) = 0;
    virtual void OnVideoAdPlayError(const std::string& placementId, const Error& error) = 0;
    virtual void OnVideoAdClicked(const std::string& placementId) = 0;
    virtual void OnVideoAdRewarded(const std::string& placementId, const RewardInfo& reward) = 0;
    virtual void OnVideoAdSkipped(const std::string& placementId) = 0;
    virtual void OnVideoAdClosed(const std::string& placementId) = 0;
};
class InterstitialListener {
  public:
    virtual ~InterstitialListener() = default;
    virtual void OnInterstitialAdLoadSuccess(const std::string& placementId) = 0;
    virtual void OnInterstitialAdLoadError(const std::string& placementId, const Error& error) = 0;
    virtual void OnInterstitialAdPlayStart(const std::string& placementId, const AdInfo& info) = 0;
    virtual void OnInterstitialAdPlayEnd(const std::string& placementId) = 0;
    virtual void OnInterstitialAdPlayError(const std::string& placementId, const Error& error) = 0;
    virtual void OnInterstitialAdClicked(const std::string& placementId) = 0;
    virtual void OnInterstitialAdClosed(const std::string& placementId) = 0;
};
class BannerListener {
  public:
    virtual ~BannerListener() = default;
    virtual void OnBannerAdLoadSuccess(const std::string& placementId) = 0;
    virtual void OnBannerAdLoadError(const std::string& placementId, const Error& error) = 0;
    virtual void OnBannerAdShown(const std::string& placementId, const AdInfo& info) = 0;
    virtual void OnBannerAdClicked(const std::string& placementId) = 0;
    virtual void OnBannerAdClosed(const std::string& placementId) = 0;
};

template <class Listener>
class Ad {
  public:
    virtual ~Ad() = default;
    virtual const std::string& PlacementId() const = 0;
    // In place of the listener set before.
    virtual void SetListener(std::shared_ptr<Listener> listener) = 0;
    virtual void LoadAd() = 0;
    virtual bool IsReady() = 0;
};
class RewardVideoAd : public Ad<RewardVideoListener> {
  public:
    virtual void Show() = 0;
};
class InterstitialAd : public Ad<InterstitialListener> {
  public:
    virtual void Show() = 0;
};
class BannerAd : public Ad<BannerListener> {
  public:
    virtual void Show(const Rect& rect) = 0;
    virtual void Hide() = 0;
    // The object cannot be used again afterwards.
    virtual void Destroy() = 0;
};

class ToBidPlugin {
  public:
    virtual ~ToBidPlugin() = default;
    virtual void SetCustomGroup(const std::map<std::string, std::string>& group) = 0;
    virtual void Init(const std::string& appId) = 0;
    // The bidding information of every auction, as JSON text.
    virtual void SetBiddingInfoCallback(std::function<void(const std::string& info)> callback) = 0;
    virtual std::shared_ptr<RewardVideoAd> NewRewardVideoAd(const AdRequest& request) = 0;
    virtual std::shared_ptr<InterstitialAd> NewInterstitialAd(const AdRequest& request) = 0;
    virtual std::shared_ptr<BannerAd> NewBannerAd(const AdRequest& request) = 0;
};

std::shared_ptr<ToBidPlugin> GetToBidPlugin();
// Null puts the stand-in back.
void SetToBidPlugin(std::shared_ptr<ToBidPlugin> plugin);

// The stand-in. Loads fill (unless a placement is set not to) and answer on
// a Java thread of their own in the next drain of the main-thread queue; a
// show of a ready ad reports its start with `adInfo` at once, from a Java
// thread; a show of an ad that is not ready reports a play error. What
// follows a show (reward, skip, close, errors) comes when a test raises it.
class ToBidStandIn final : public ToBidPlugin {
  public:
    enum class Kind { Reward, Interstitial, Banner };

    void SetCustomGroup(const std::map<std::string, std::string>& group) override;
    void Init(const std::string& appId) override;
    void SetBiddingInfoCallback(std::function<void(const std::string& info)> callback) override;
    std::shared_ptr<RewardVideoAd> NewRewardVideoAd(const AdRequest& request) override;
    std::shared_ptr<InterstitialAd> NewInterstitialAd(const AdRequest& request) override;
    std::shared_ptr<BannerAd> NewBannerAd(const AdRequest& request) override;

    // --- the script ---
    void SetFill(const std::string& placementId, bool fill);
    // What a show of the placement reports (the default: eCPM 150, the
    // stand-in network, "StandInNet").
    void SetAdInfo(const std::string& placementId, const AdInfo& info);
    // Takes a placement's loaded ad away (it expired): IsReady answers false.
    void Expire(Kind kind, const std::string& placementId);
    // Calls the listener of the placement's newest object of the kind, on a
    // Java thread; false when there is none.
    bool RaiseRewarded(const std::string& placementId, bool isReward = true);
    bool RaiseSkipped(const std::string& placementId);
    bool RaiseClosed(Kind kind, const std::string& placementId);
    // A video error; for a banner, a load error.
    bool RaisePlayError(Kind kind, const std::string& placementId);
    bool RaiseBiddingInfo(const std::string& info);

    // --- what it was asked, in order: "group channel=iOS", "init ID",
    // "bidding-callback", "new reward P", "load reward P", "show reward P",
    // "show banner P x,y,w,h", "hide banner P", "destroy banner P" ---
    std::vector<std::string> Calls() const;
    // Objects made for the placement (all kinds).
    int ObjectsMade(Kind kind, const std::string& placementId) const;

    struct Shared;
    ToBidStandIn();

  private:
    std::shared_ptr<Shared> s_;
};

}  // namespace platform::tobid
