#pragma once
// The real game, headless, booted to the title screen, for the tests of stage
// select, hero choice and the ad front: paths, a cloud save with switchable
// answers, a video facade the tests drive, and readers of what the screen
// shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/harness.h"
#include "meta/ad_manager.h"
#include "save/save_seams.h"
#include "tests/support/picture.h"

namespace metatest {

inline const std::string kNormal = "UIRoot_uipkg/Camera/UIParent";
inline const std::string kLogin = kNormal + "/LoginUI";
inline const std::string kStage = kNormal + "/StageUI";
inline const std::string kHero = kNormal + "/HerokzUI";
inline const std::string kBattle = kNormal + "/BattleUI";
inline const std::string kMessageBox = kNormal + "/MessageBoxUI";

// Cloud copies by key; `failChecks` makes the existence question fault,
// `silentChecks` leaves it unanswered.
class FakeCloud : public save::CloudSave {
  public:
    std::map<std::string, std::string> files;
    bool failChecks = false;
    bool silentChecks = false;
    std::vector<eng::TaskCompletionSource<bool>> unanswered;
    eng::Task<void> UploadSaveFile(const std::string& path, const std::string& key) override;
    eng::Task<bool> CheckSaveExist(const std::string& key) override;
    eng::Task<void> DownloadSaveFile(const std::string& path, const std::string& key) override;
    eng::Task<void> ForgetSave(const std::string& key) override;
};

// A facade with a video ready (or not); a shown video pays out when the test
// says so, through the main-thread queue as the channel's answer comes.
class FakeVideos : public RewardedAdsFacade {
  public:
    bool ready = true;
    int shows = 0;
    std::vector<std::string> scenes;
    eng::Action pending;
    bool IsRewardedAdsReady(const std::string&) override { return ready; }
    void HandleAdsShow(eng::Action done, bool mainThread, const std::string& scene) override;
    // The channel reports the reward of the video being shown.
    void Reward();
};

class MetaTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    eng::Harness& h() { return *harness_; }
    // Boots to the title screen (asserting it gets there).
    void Boot();
    // Taps and then lets `seconds` of game time pass.
    void TapAndWait(const std::string& path, double seconds = 0.2);
    // The hub entry `index` of the title screen, through its fade and delay.
    void OpenHub(int index);
    std::string Label(const std::string& path);
    // A label anywhere on screen (active) whose text, tags stripped, holds `text`.
    bool ScreenShows(const std::string& text);
    // The toasts shown so far, newest last.
    std::vector<std::string> Toasts();
    bool BattleRequested();
    // A headless screenshot, kept in QORV_SCREENSHOT_DIR when set.
    std::string Shot(const std::string& name);
    // Saves the player data and reads it back as a fresh process would.
    void Relaunch();

    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    std::shared_ptr<FakeVideos> videos;                        // installed when set before Boot
    std::vector<std::pair<std::string, std::string>> tracked;  // (event, adsScene)

  private:
    std::unique_ptr<eng::Harness> harness_;
};

}  // namespace metatest
