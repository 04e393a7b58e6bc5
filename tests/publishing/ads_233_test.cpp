// The 233 channel's ad adapter over its plug-in's stand-in: the readiness
// flag, the reward hook and the logging shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/dispatch.h"
#include "engine/prefs.h"
#include "engine/runtime/harness.h"
#include "platform/ad233_plugin.h"
#include "platform/install.h"
#include "publishing/ads/ad233_ads_helper.h"
#include "tests/publishing/pub_env.h"

using pub233::_233AdsHelper;
using namespace platform::ad233;

namespace {

class Ads233 : public ::testing::Test {
  protected:
    eng::Harness h_{[] {
        eng::HarnessOptions o;
        o.useGameStart = false;
        return o;
    }()};
    // Kept by the test as well as handed to the platform, so that a test can script failures,
    // raise callbacks and read back the recorded calls.
    std::shared_ptr<Ad233StandIn> plugin_ = std::make_shared<Ad233StandIn>();
    void SetUp() override {
        platform::InstallStandIns();
        SetAd233Plugin(plugin_);
    }
    _233AdsHelper& ads() { return _233AdsHelper::Instance(); }
};

TEST_F(Ads233, TheStartHandsTheContextAndKeyAndSetsTheVideoFlagAtOnce) {
    struct Case {
        const char* name;
        bool initFails;
        bool inited;
        const char* line;
    };
    for (const Case& c : {Case{"ok", false, true, "init success result= ok"},
                          Case{"fails", true, false, "init error result=7,msg=no network"}}) {
        SCOPED_TRACE(c.name);
        // The restart has to bring back a helper with its flag cleared: the second case expects
        // not ready although the first one ended ready. The new plug-in starts with no recorded
        // calls and no failure armed.
        h_.Restart();
        plugin_ = std::make_shared<Ad233StandIn>();
        SetAd233Plugin(plugin_);
        if (c.initFails) plugin_->FailNextInit(7, "no network");
        EXPECT_FALSE(ads().IsVideoAdReady());
        ads().Init233Ads();
        // Ready before the SDK has answered.
        EXPECT_TRUE(ads().IsVideoAdReady());
        EXPECT_FALSE(ads().IsSDKInited);
        // The SDK's answer is delivered during this frame. Until then IsSDKInited stays false,
        // while the video flag is already set; a failed start leaves that flag set too.
        h_.Frames(1);
        EXPECT_EQ(ads().IsSDKInited, c.inited);
        EXPECT_TRUE(ads().IsVideoAdReady());
        EXPECT_TRUE(h_.LogContains(c.line));
        EXPECT_EQ(plugin_->Calls(), std::vector<std::string>{"init android.app.Application "});
    }
}

TEST_F(Ads233, AFailedShowClearsTheFlagUntilAShowSucceedsOrTheSdkStartsAgain) {
    ads().Init233Ads();
    h_.Frames(1);
    struct Step {
        const char* what;  // "show-ok", "show-fail" or "init"
        bool readyAfter;
    };
    // Each step starts from the flag the previous one left. It goes true, false, false, then true
    // again through a successful show, false, true through a new start without any show, and false
    // at the end.
    const std::vector<Step> steps = {{"show-ok", true},   {"show-fail", false}, {"show-fail", false},
                                     {"show-ok", true},   {"show-fail", false}, {"init", true},
                                     {"show-fail", false}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + steps[i].what);
        std::string what = steps[i].what;
        if (what == "init") {
            ads().Init233Ads();
        } else {
            if (what == "show-fail")
                plugin_->FailShows(3, "no fill");
            else
                plugin_->ClearShowFailure();
            // A successful show is not a reward, so the finish action must not run. It is asked
            // for on the main thread, and the frame after the loop would expose one that had been
            // queued.
            ads().ShowVideoAd([] { ADD_FAILURE() << "no reward was given"; }, true);
        }
        // Read before any frame runs, so the flag has to change within the call itself.
        EXPECT_EQ(ads().IsVideoAdReady(), steps[i].readyAfter);
    }
    h_.Frames(1);
    EXPECT_TRUE(h_.LogContains("show video Ad fail,code=3,msg=no fill"));
    EXPECT_TRUE(h_.LogContains("show video Ad success."));
    // No readiness test and no load: every show went to the plug-in.
    auto calls = plugin_->Calls();
    // Seven steps less the one start make six shows. Those made while the flag was false are among
    // them, so the flag does not hold a show back.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "video 0"), 6);
}

TEST_F(Ads233, OneRewardRunsTheFinishOnceWhereAskedAndSavesThePreferencesOnTheMainThread) {
    struct Case {
        const char* name;
        bool withFinish;
        bool mainThread;
    };
    int probe = 0;
    for (const Case& c : {Case{"main thread", true, true}, Case{"callback thread", true, false},
                          Case{"no finish", false, false}}) {
        SCOPED_TRACE(c.name);
        h_.Restart();
        plugin_ = std::make_shared<Ad233StandIn>();
        SetAd233Plugin(plugin_);
        // A change, so that a save writes the file.
        eng::PlayerPrefs::SetInt("probe", ++probe);
        std::string prefsFile = eng::PlayerPrefs::FilePath();
        ASSERT_FALSE(prefsFile.empty());
        // With the file gone, its presence later proves that this case's reward saved the
        // preferences.
        std::filesystem::remove(prefsFile);

        int ran = 0;
        bool ranOnMain = false;
        // Stays empty in the last case, so the reward path has to cope with a function that must
        // not be called.
        std::function<void()> finish;
        if (c.withFinish)
            finish = [&] {
                ran++;
                ranOnMain = eng::MainThreadDispatcher::IsMainThread();
            };
        ads().ShowVideoAd(finish, c.mainThread);
        ASSERT_TRUE(plugin_->RaiseVideo([](VideoCallback& cb) {
            cb.onCompleted.Raise();
            cb.onReward.Raise();
            // The plug-in repeats itself: nothing more is granted.
            cb.onReward.Raise();
        }));
        // Before a frame runs, only the callback-thread case has run its action. The main-thread
        // case goes from 0 here to 1 after the frame, and the case without an action stays at 0.
        EXPECT_EQ(ran, c.withFinish && !c.mainThread ? 1 : 0);
        // Not written from the plug-in's thread.
        EXPECT_FALSE(std::filesystem::exists(prefsFile));
        h_.Frames(1);
        EXPECT_EQ(ran, c.withFinish ? 1 : 0);
        if (c.withFinish) {
            // Skipped without an action, since ranOnMain would then only hold its initial value.
            EXPECT_EQ(ranOnMain, c.mainThread);
        }
        // The save belongs to the reward and not to the action, so it happens in all three cases.
        EXPECT_TRUE(std::filesystem::exists(prefsFile));

        auto lines = h_.LogLines();
        int reward = pubtest::LogIndex(h_, "[Pub_233] RewardVideoUI OnReward ------");
        int done = pubtest::LogIndex(h_, "Get Ad reward done.");
        ASSERT_GE(reward, 0);
        EXPECT_GT(done, reward);
        // onReward was raised twice, yet the line that marks the grant may appear only once. The
        // closing line appears twice, so a repeat is still logged although it grants nothing.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Pub_233] RewardVideoUI OnReward ------"), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Get Ad reward done."), 2);
        EXPECT_TRUE(h_.LogContains("video Ad show completed."));
    }
}

TEST_F(Ads233, InterstitialsAndBannersGoToTheirPositionsAndLogEveryCallback) {
    struct Case {
        const char* name;
        // A member pointer lets one body check both kinds of ad, which differ in the method called
        // and the texts logged.
        void (_233AdsHelper::*show)();
        const char* call;
        std::vector<std::string> lines;  // call, shown, failed, clicked, closed
    };
    const std::vector<Case> cases = {
        {"interstitial",
         &_233AdsHelper::ShowInterstitialAd,
         "interstitial 0",
         {"call ShowInterstitialAd method", "interstitial ad show", "interstitial ad show fail",
          "interstitial ad click", "interstitial ad close"}},
        {"banner",
         &_233AdsHelper::ShowBannerAd,
         "banner 0",
         {"call ShowBannerAd method", "ShowBannerAd ad show", "ShowBannerAd ad show fail",
          "ShowBannerAd ad click", "ShowBannerAd ad close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (ads().*c.show)();
        // The test raises only the failure, the click and the close; the shown line has to be
        // logged without its help.
        ASSERT_TRUE(plugin_->RaiseAd([](AdCallback& cb) {
            cb.onShowFailed.Raise(9, "ignored");
            cb.onClick.Raise();
            cb.onClose.Raise();
        }));
        // The plug-in is not renewed between cases, so the earlier call is still in the list and
        // only the last entry belongs to this one.
        EXPECT_EQ(plugin_->Calls().back(), c.call);
        // Starts below index 0, so the first log line is an acceptable match. Each text must then
        // come strictly later than the one before, which checks the order as well as the presence.
        int last = -1;
        for (const auto& line : c.lines) {
            int at = pubtest::LogIndex(h_, line);
            EXPECT_GT(at, last) << line;
            last = at;
        }
        // The failure is raised with a message, but only the fixed text may be logged.
        EXPECT_FALSE(h_.LogContains("ignored"));
    }
    // Neither touches the video flag.
    EXPECT_FALSE(ads().IsVideoAdReady());
}

}  // namespace
