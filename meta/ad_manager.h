#pragma once
// The one door through which every screen asks for a rewarded video. A
// screen passes the action that grants its reward and its ad scene; the front
// asks the publishing facade whether a video is ready, has it shown, and runs
// the action when the facade reports the reward as earned. Without a ready
// video the player gets the "ads not ready" toast and nothing is granted.
//
// The publishing facades install themselves (SetAndroidFacade, SetIOSFacade)
// and the tracker installs `trackEvent`; until they do, no video is ever ready
// and tracking events go nowhere.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "engine/callback.h"

// What the front needs of a publishing facade.
class RewardedAdsFacade {
  public:
    virtual ~RewardedAdsFacade() = default;
    // Whether a video can be shown now (the facade may ignore the scene).
    virtual bool IsRewardedAdsReady(const std::string& scene) = 0;
    // Shows the video; `done` runs when the channel reports the reward, on
    // the main thread when `mainThread` is set.
    virtual void HandleAdsShow(eng::Action done, bool mainThread, const std::string& scene) = 0;
};

class AdManager : public Singleton<AdManager> {
  public:
    // --- ad scenes (the keys of the ad-unit table) ---
    static inline const std::string SceneSetHero = "SetHero";
    static inline const std::string SceneBattleEnd = "BattleEnd";
    static inline const std::string SceneBossR = "BossR";
    static inline const std::string SceneHeroMovie = "HeroMovie";
    static inline const std::string SceneMovie1 = "Movie1";
    static inline const std::string SceneMovie2 = "Movie2";
    static inline const std::string SceneEndAd = "EndAd";
    static inline const std::string SceneFuhuo = "Fuhuo";
    static inline const std::string SceneTrain = "Train";
    static inline const std::string SceneHerokzChoice = "HerokzChoice";
    static inline const std::string SceneSetSkill = "SetSkill";
    static inline const std::string SceneSelectSkill = "SelectSkill";
    static inline const std::string SceneShop = "Shop";
    static inline const std::string SceneWaKuang = "WaKuang";
    static inline const std::string SceneZhaomu = "Zhaomu";
    // --- tracking vocabulary ---
    static inline const std::string EventAdsEnter = "ads_scene_enter";
    static inline const std::string EventAdsClick = "ads_click";
    static inline const std::string EventAdsReward = "ads_reward";
    static inline const std::string PropertyKeyScene = "adsScene";

    // A reward shorter than this after its request (whole seconds) is ignored.
    static constexpr int64_t kMinWatchSeconds = 5;

    // The front every caller goes through (made on first use).
    static AdManager* instance() { return &Instance(); }

    // Requests a rewarded video for `scene`; `back` grants the reward.
    // True once the front has started (MarkStarted); before that nothing is
    // requested, recorded or shown, and the answer is false.
    bool ShowAd(eng::Action back, const std::string& scene);
    // The front's host component calls this when it starts running.
    void MarkStarted() { started_ = true; }
    bool started() const { return started_; }
    // The completion handed to the facade: runs the latest request's action
    // when at least 5 whole seconds have passed since that request.
    void ShowAdBack();
    void SetGM() {}

    // Sends "ads_scene_enter" with "adsScene" = `scene` (the convention of
    // every screen that offers a video, on opening).
    void SendSceneEnter(const std::string& scene);

    void SetAndroidFacade(std::shared_ptr<RewardedAdsFacade> facade) { android_ = std::move(facade); }
    void SetIOSFacade(std::shared_ptr<RewardedAdsFacade> facade) { ios_ = std::move(facade); }
    // The analytics fan-out's SendTrackEvent (event, properties).
    std::function<void(const std::string&, const std::map<std::string, std::string>&)> trackEvent;

    // The local clock in milliseconds (replaceable for tests of the 5 s
    // rule); NowSeconds truncates it to whole seconds.
    std::function<int64_t()> clockMillis;
    // The same in whole seconds (used when clockMillis is not set).
    std::function<int64_t()> clock;
    int64_t NowSeconds() const;

    eng::Action backaction;
    int64_t showAdTime = 0;

  private:
    friend class Singleton<AdManager>;
    AdManager() = default;
    ~AdManager() override = default;

    bool started_ = false;
    std::shared_ptr<RewardedAdsFacade> android_;
    std::shared_ptr<RewardedAdsFacade> ios_;
};
