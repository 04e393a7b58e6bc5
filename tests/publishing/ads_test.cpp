// Rewarded videos from the game's ad front through the Android facade to the
// stand-in video SDK, and the analytics fan-out's rules.
#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/ui/label.h"
#include "meta/ad_manager.h"
#include "platform/install.h"
#include "platform/video_ads.h"
#include "publishing/ads/vivo_ads_helper.h"
#include "publishing/core/pub_data_track.h"
#include "publishing/core/sdk_android.h"
#include "save/game_data.h"
#include "tests/publishing/pub_env.h"
#include "ui/language.h"

using namespace pubtest;

namespace {

// Boot builds the harness, so a test can run several games one after another, each with its own
// settings. h_ is declared after traces_ and is therefore destroyed first: a game that is shutting
// down still finds the log expectation in place.
class Ads : public ::testing::Test {
  protected:
    void SetUp() override { traces_ = std::make_unique<ExpectLog>(ExpectLog::GameTraces()); }
    void Boot(const std::string& settings = "") {
        // Dropping the old harness first keeps two from existing at once; a bare assignment would
        // build the new one while the old one still lived.
        h_.reset();
        h_ = std::make_unique<eng::Harness>(GameWith(settings));
        ASSERT_TRUE(ReachTitle(*h_));
    }
    eng::Harness& h() { return *h_; }
    // Returns the texts showing at this moment. Destroyed or hidden pop-ups and children without a
    // label are skipped, and a missing PopWordUI node gives an empty list rather than a failure.
    std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        eng::GameObject* pop = h().Find("UIRoot_uipkg/Camera/UITips/PopWordUI");
        if (!pop) return out;
        for (auto& child : pop->children())
            if (!child->IsDestroyed() && child->activeSelf())
                if (auto* l = child->GetComponent<eng::ui::UILabel>()) out.push_back(l->printedText());
        return out;
    }
    std::unique_ptr<ExpectLog> traces_;
    std::unique_ptr<eng::Harness> h_;
};

TEST_F(Ads, ClickThenRewardThenTheGamesAction) {
    Boot();
    std::vector<std::string> seen;
    // The callback below leaves Level alone, so the extra level checked at the end has to come
    // from the game's own action for this scene.
    int levelBefore = GameData::Instance().Level;
    ASSERT_TRUE(AdManager::Instance().ShowAd(
        [&] {
            // By now the reward has been reported.
            auto j = Journal("ads_reward");
            // Storing the count inside the callback proves the order: 4 means that all four
            // trackers had their line before the grant, 0 would mean that the grant ran first.
            seen.push_back("granted after " + std::to_string(j.size()) + " reward lines");
        },
        AdManager::SceneWaKuang));
    h().Frames(2);
    EXPECT_TRUE(h().IsActive(platform::VideoAdSdk::kOverlayName));
    EXPECT_EQ(Journal("ads_click"),
              (std::vector<std::string>{"UMGameAgent event ads_click", "VolcSDK event ads_click",
                                        "GravitySDK event ads_click", "ThinkingData event ads_click"}));
    EXPECT_TRUE(Journal("ads_reward").empty());
    h().Seconds(6.1);
    EXPECT_TRUE(h().IsGone(platform::VideoAdSdk::kOverlayName));
    EXPECT_EQ(seen, (std::vector<std::string>{"granted after 4 reward lines"}));
    EXPECT_EQ(PropsOf("VolcSDK", "ads_reward"), (nlohmann::ordered_json{{"adsScene", "WaKuang"}}));
    EXPECT_EQ(GameData::Instance().Level, levelBefore + 1);
    // The adapter loaded the next one: a second video can follow.
    EXPECT_TRUE(SDKAndroid::Instance().IsRewardedAdsReady("any scene"));
}

// The limit includes 5 s itself. It sits above the channel: the reward event is journalled for all
// three lengths, and just the callback is held back for the 4 s video.
TEST_F(Ads, AVideoShorterThanFiveSecondsPaysNothing) {
    struct Case {
        double videoSeconds;
        bool granted;
    };
    for (const Case& c : {Case{4, false}, Case{5, true}, Case{6, true}}) {
        SCOPED_TRACE(c.videoSeconds);
        // std::to_string writes 4 as "4.000000", so the spliced text is {"ads": {"videoSeconds":
        // 4.000000}}, which is still valid JSON.
        Boot(R"({"ads": {"videoSeconds": )" + std::to_string(c.videoSeconds) + "}}");
        int granted = 0;
        AdManager::Instance().ShowAd([&] { granted++; }, AdManager::SceneTrain);
        // The wait follows the video's length plus half a second, for example 4.5 s for the first
        // case.
        h().Seconds(c.videoSeconds + 0.5);
        EXPECT_EQ(granted, c.granted ? 1 : 0);
        EXPECT_EQ(Journal("ads_reward").size(), 4u);  // the channel paid either way
    }
}

// ShowAd returns true in all three cases, since the request was accepted; the player learns of the
// missing video from a single toast.
TEST_F(Ads, WithoutAVideoTheToastSaysSoAndTheAdapterTriesAgainLater) {
    struct Case {
        const char* how;
        std::string settings;
        std::string script;
    };
    const std::vector<Case> cases = {
        {"not ready from the settings", R"({"ads": {"state": "not-ready"}})", ""},
        {"failed from the settings", R"({"ads": {"state": "fail"}})", ""},
        {"set by the script", "", "ad-state fail\n"},
    };
    ExpectLog failing("[Pub_Vivo] video ad load failed, code = ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Boot(c.settings);
        if (!c.script.empty()) {
            ASSERT_EQ(h().RunScript(c.script), 0);
        }
        int granted = 0;
        EXPECT_TRUE(AdManager::Instance().ShowAd([&] { granted++; }, AdManager::SceneTrain));
        h().Frames(2);
        auto t = Toasts();
        EXPECT_EQ(std::count(t.begin(), t.end(), Language::GetLanguage(Language::adsNotReady)), 1);
        EXPECT_TRUE(h().IsGone(platform::VideoAdSdk::kOverlayName));
        // Longer than a whole default video takes, so a late grant would show up here.
        h().Seconds(7);
        EXPECT_EQ(granted, 0);
    }
    // Back to ready: the adapter tries a failed load again every 5 s.
    ASSERT_EQ(h().RunScript("ad-state ready\n"), 0);
    // The last case's game is still running. Setting the state to ready does not load anything by
    // itself, so the answer stays no until the retry timer has fired.
    EXPECT_FALSE(SDKAndroid::Instance().IsRewardedAdsReady("Train"));
    h().Seconds(5.2);
    EXPECT_TRUE(SDKAndroid::Instance().IsRewardedAdsReady("Train"));
}

// Calls the facade directly, past AdManager. The click is reported before it matters whether a
// video exists: four lines, one per tracker, and then neither a reward nor the callback.
TEST_F(Ads, AShowWhileTheFacadeHasNoVideoCountsTheClickOnly) {
    Boot();
    ExpectLog expired("[Pub_Vivo] video ad load failed, code = 402116, msg = no fill");
    platform::VideoAdSdk::SetState("not-ready");  // the loaded video expires
    int finished = 0;
    SDKAndroid::Instance().HandleAdsShow([&] { finished++; }, true, "Shop");
    h().Seconds(7);
    EXPECT_EQ(Journal("ads_click").size(), 4u);
    EXPECT_TRUE(Journal("ads_reward").empty());
    EXPECT_EQ(finished, 0);
    EXPECT_GE(LogIndex(h(), "[Pub_Vivo] reward video ad not ready"), 0);
}

// This test never calls Boot, so the fixture's h_ is empty; the local h hides the accessor of the
// same name, which would dereference it.
TEST_F(Ads, ShowAdBeforeTheFrontHasStartedDoesNothing) {
    eng::HarnessOptions o;
    o.useGameStart = false;
    eng::Harness h(o);
    int granted = 0;
    EXPECT_FALSE(AdManager::Instance().ShowAd([&] { granted++; }, AdManager::SceneTrain));
    // An empty backaction shows that the refused callback was not kept, so it cannot fire after a
    // later show.
    EXPECT_FALSE(static_cast<bool>(AdManager::Instance().backaction));
    EXPECT_FALSE(h.LogContains("start ADshow"));
}

class FanOut : public ::testing::Test {
  protected:
    eng::Harness h_{[] {
        eng::HarnessOptions o;
        o.useGameStart = false;
        return o;
    }()};
    void SetUp() override { platform::InstallStandIns(); }
};

// A single pair is folded into one text, {"adsScene": "Shop"} becoming label "adsScene Shop". Two
// pairs stay a map but turn into strings, true becoming "True". The other trackers keep the typed
// values, and no properties and an empty map look the same to all of them.
TEST_F(FanOut, TheGameAnalyticsTrackerGetsALabelAMapOrNothing) {
    struct Case {
        const char* name;
        std::optional<TrackProps> props;
        nlohmann::ordered_json analytics;  // what the game-analytics tracker got
        nlohmann::ordered_json others;     // what the app-log and acquisition trackers got
    };
    const std::vector<Case> cases = {
        {"one", TrackProps{{"adsScene", "Shop"}}, {{"label", "adsScene Shop"}}, {{"adsScene", "Shop"}}},
        {"two", TrackProps{{"a", 1}, {"b", true}}, {{"a", "1"}, {"b", "True"}}, {{"a", 1}, {"b", true}}},
        {"none", std::nullopt, nlohmann::ordered_json::object(), nlohmann::ordered_json::object()},
        {"empty", TrackProps::object(), nlohmann::ordered_json::object(), nlohmann::ordered_json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name doubles as the event's name, which keeps the cases apart in the one
        // journal they share.
        PubDataTrack::Instance().SendTrackEvent(c.name, c.props);
        EXPECT_EQ(PropsOf("UMGameAgent", c.name), c.analytics);
        EXPECT_EQ(PropsOf("VolcSDK", c.name), c.others);
        EXPECT_EQ(PropsOf("GravitySDK", c.name), c.others);
        EXPECT_EQ(PropsOf("ThinkingData", c.name), c.others);
    }
}

// One null value drops the whole event, the valid "a" included, and no tracker is left with half
// of it.
TEST_F(FanOut, AnEventWithANullValueReachesNoTracker) {
    ExpectLog dropped({"[Pub_DataTrack] SendTrackEvent Exception :"});
    PubDataTrack::Instance().SendTrackEvent("broken", TrackProps{{"a", 1}, {"b", nullptr}});
    EXPECT_TRUE(Journal("broken").empty());
    EXPECT_TRUE(dropped.Seen());
    ExpectLog userDropped({"[Pub_DataTrack] UserSet Exception :"});
    PubDataTrack::Instance().UserSet(TrackProps{{"x", nullptr}});
    // No properties at all is a quiet no-op: the count below stays at 1, from the null value in
    // the call before.
    PubDataTrack::Instance().UserSet(std::nullopt);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(userDropped.Count(), 1);
}

// Each line ends in a space because a user operation has no event name to print after it.
TEST_F(FanOut, UserPropertiesGoToEveryTrackerButGameAnalytics) {
    PubDataTrack::Instance().UserAdd(TrackProps{{"iapNum", 1}});
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"GravitySDK userAdd ", "ThinkingData userAdd ", "VolcSDK userAdd "}));
}

// Each further part multiplies the sum by 100: "1.2.3" gives (1 * 100 + 2) * 100 + 3 = 10203.
// Short versions are not padded, so "1.10" is 110 and not 11000, and a part that is no number
// throws.
TEST(VersionCode, PartsAreHundreds) {
    EXPECT_EQ(GravitySDK::ConvertVersionToCode("1.2.3"), 10203);
    EXPECT_EQ(GravitySDK::ConvertVersionToCode("1.10"), 110);
    EXPECT_EQ(GravitySDK::ConvertVersionToCode("2.0.15"), 20015);
    EXPECT_THROW(GravitySDK::ConvertVersionToCode("1.x"), std::invalid_argument);
}

}  // namespace
