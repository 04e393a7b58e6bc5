// The Huawei ad bridge against the stand-in of the publisher's Android class:
// calls forwarded with the activity first, answers as events, no retry.
#include <gtest/gtest.h>

#include "publishing/ads/huawei_ads_sdk.h"
#include "tests/publishing/channel_env.h"

using namespace chantest;
using platform::SdkScript;

namespace {

using Strings = std::vector<std::string>;
using namespace huawei;

// Each case runs in three steps: its answers are queued, act makes the SDK call with listeners
// that write to one list, and after some frames the journal and that list are compared whole. A
// call or an event too many therefore fails a case just as a missing one does.
TEST(HuaweiAds, EachCallForwardsAndItsAnswersArriveAsEvents) {
    struct Case {
        const char* what;
        Strings script;  // "key=answer"
        std::function<void(HuaweiAdsSDK&, Strings&)> act;
        Strings calls;  // the service's journal
        Strings heard;  // events, in order
    };
    // Builds the load listener shared by the rewarded cases. The list is captured by reference and
    // belongs to the case's turn of the loop, so it has to be alive whenever an event fires.
    auto reward = [](Strings& heard) {
        auto l = std::make_shared<listener::RewardAdLoadListener>();
        l->OnRewardedLoaded.Add([&heard](std::shared_ptr<datamodel::RewardAd> ad) {
            heard.push_back(ad ? "loaded " + ad->getUserId() : "loaded none");
            // Without a model there is nothing to show. The null case thus ends after "loaded
            // none", and its journal holds the load but no showRewardAd.
            if (!ad) return;
            auto status = std::make_shared<listener::RewardAdStatusListener>();
            status->OnRewardAdOpened.Add([&heard] { heard.push_back("opened"); });
            status->OnRewarded.Add([&heard](std::shared_ptr<datamodel::Reward> r) {
                // The name and the amount are joined into one entry, so a reward of 5 named coin
                // reads "rewarded coin 5".
                heard.push_back("rewarded " + r->getName() + " " + std::to_string(r->getAmount()));
            });
            status->OnRewardAdClosed.Add([&heard] { heard.push_back("closed"); });
            status->OnRewardAdFailedToShow.Add(
                [&heard](int32_t c) { heard.push_back("show failed " + std::to_string(c)); });
            // The show is asked for inside the load handler, so a single LoadRewardAd in act
            // drives the whole chain. That is why the journal of a successful load has two lines,
            // the load first.
            HuaweiAdsSDK::Instance().ShowRewardAd(*ad, status);
        });
        l->OnRewardAdFailedToLoad.Add(
            [&heard](int32_t c) { heard.push_back("load failed " + std::to_string(c)); });
        return l;
    };
    const std::vector<Case> cases = {
        {"a rewarded video loads, shows and rewards",
         {},
         [reward](HuaweiAdsSDK& sdk, Strings& heard) { sdk.LoadRewardAd("HW_R", reward(heard)); },
         {"hw.ads.loadRewardAd activity=yes unit=HW_R", "hw.ads.showRewardAd activity=yes unit=HW_R"},
         {"loaded user-1", "opened", "rewarded coin 5", "closed"}},
        {"a null rewarded object brings no model",
         {"hw.ads.reward=null"},
         [reward](HuaweiAdsSDK& sdk, Strings& heard) { sdk.LoadRewardAd("HW_R", reward(heard)); },
         {"hw.ads.loadRewardAd activity=yes unit=HW_R"},
         {"loaded none"}},
        {"a failed load is only reported",
         {"hw.ads.reward=fail"},
         [reward](HuaweiAdsSDK& sdk, Strings& heard) { sdk.LoadRewardAd("HW_R", reward(heard)); },
         {"hw.ads.loadRewardAd activity=yes unit=HW_R"},
         {"load failed 3"}},
        {"a failed show is only reported",
         {"hw.ads.show=fail"},
         [reward](HuaweiAdsSDK& sdk, Strings& heard) { sdk.LoadRewardAd("HW_R", reward(heard)); },
         {"hw.ads.loadRewardAd activity=yes unit=HW_R", "hw.ads.showRewardAd activity=yes unit=HW_R"},
         {"loaded user-1", "show failed 1"}},
        {"an interstitial arrives and is shown through its model",
         {},
         [](HuaweiAdsSDK& sdk, Strings& heard) {
             auto l = std::make_shared<listener::AdListener>();
             l->OnAdLoaded.Add([&heard](std::shared_ptr<datamodel::InterstitialAd> ad) {
                 heard.push_back("loaded " + ad->getAdId());
                 // The model's own show passes on the activity it is given. An empty Value is
                 // handed in here, and the journal notes activity=no, unlike the calls made
                 // through the SDK object, which read activity=yes.
                 ad->show(eng::java::Value());
             });
             sdk.LoadInterstitialAd("HW_I", l);
         },
         {"hw.ads.loadInterstitialAd activity=yes unit=HW_I", "hw.ads.interShow unit=HW_I activity=no"},
         {"loaded HW_I"}},
        {"a failed interstitial",
         {"hw.ads.inter=fail"},
         [](HuaweiAdsSDK& sdk, Strings& heard) {
             auto l = std::make_shared<listener::AdListener>();
             l->OnAdFailed.Add([&heard](int32_t c) {
                 // The code is compared with the named constant; a different number would be heard
                 // as "failed ?" and break the comparison.
                 heard.push_back("failed " + std::string(c == ErrorCode::NOT_LOADED ? "NOT_LOADED" : "?"));
             });
             sdk.LoadInterstitialAd("HW_I", l);
         },
         {"hw.ads.loadInterstitialAd activity=yes unit=HW_I"},
         {"failed NOT_LOADED"}},
        {"a banner with the caller's size, colour, frame and refresh",
         {},
         [](HuaweiAdsSDK& sdk, Strings& heard) {
             auto l = std::make_shared<listener::AdListener>();
             l->OnAdImpression.Add([&heard] { heard.push_back("impression"); });
             eng::java::Value frame = eng::java::New("android.widget.FrameLayout");
             // Size, colour, frame and refresh all have to reach the journal: the size as its name
             // BANNER_SIZE_360_57, TRANSPARENT as colour=0, the frame as frame=yes and the
             // interval as refresh=30.
             sdk.LoadBannerAd(
                 "HW_B", datamodel::BannerAdSize().getBannerSize(datamodel::BannerAdSize::BANNER_SIZE_360_57),
                 Constants::TRANSPARENT, frame, 30, l);
         },
         {"hw.ads.loadBannerAd activity=yes unit=HW_B size=BANNER_SIZE_360_57 colour=0 frame=yes refresh=30"},
         {"impression"}},
        {"a splash",
         {},
         [](HuaweiAdsSDK& sdk, Strings& heard) {
             // Two listeners take part in a splash, and both write to the same list. The expected
             // order "loaded", "showed", "dismissed" therefore also checks how the events of one
             // interleave with those of the other.
             auto display = std::make_shared<listener::SplashAdDisplayListener>();
             auto load = std::make_shared<listener::SplashAdLoadListener>();
             display->OnAdShowed.Add([&heard] { heard.push_back("showed"); });
             load->OnAdLoaded.Add([&heard] { heard.push_back("loaded"); });
             load->OnAdDismissed.Add([&heard] { heard.push_back("dismissed"); });
             sdk.StartLoadSplashAd("HW_S", Constants::SCREEN_ORIENTATION_PORTRAIT, true, display, load);
         },
         {"hw.ads.loadSplashAd activity=yes unit=HW_S orientation=1 video=true"},
         {"loaded", "showed", "dismissed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A harness for each case keeps the journals apart; the comparison below takes in all
        // "hw.ads." calls and would otherwise count those of the cases before.
        eng::Harness h(Bare());
        // Splits at the first equals sign: "hw.ads.reward=fail" queues the answer "fail" under the
        // key "hw.ads.reward". This has to happen before act, whose calls consume the answers.
        for (const auto& s : c.script) SdkScript::Push(s.substr(0, s.find('=')), {s.substr(s.find('=') + 1)});
        Strings heard;
        c.act(HuaweiAdsSDK::Instance(), heard);
        h.Frames(3);
        h.Seconds(6);  // nothing retries
        EXPECT_EQ(SdkScript::Calls("hw.ads."), c.calls);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(HuaweiAds, EventsWithoutSubscribersAndTheKeptClass) {
    eng::Harness h(Bare());
    auto& sdk = HuaweiAdsSDK::Instance();
    // Addresses are compared, not values: both calls must return a reference to the same kept
    // object, and an equal copy would not do.
    EXPECT_EQ(&sdk.GetHuaweiAdsClass(), &sdk.GetHuaweiAdsClass());
    // One event of each listener has a subscriber; the SDK raising every other
    // one reaches nobody, and a subscriber removed again hears nothing either.
    auto ad = std::make_shared<listener::AdListener>();
    auto status = std::make_shared<listener::RewardAdStatusListener>();
    Strings heard;
    ad->OnAdClosed.Add([&heard] { heard.push_back("ad closed"); });
    status->OnRewardAdClosed.Add([&heard] { heard.push_back("reward closed"); });
    // Add returns the token that Remove needs. With this handler gone, onAdOpened has no
    // subscriber left, so the loop below can raise it along with the events that had none from the
    // start.
    const auto gone = ad->OnAdOpened.Add([&heard] { heard.push_back("removed opened"); });
    ASSERT_TRUE(ad->OnAdOpened.Remove(gone));
    // The events are raised by their Java method names through the listener's Java half, the way
    // the SDK would do it. An unknown method or a throwing handler would come back as an error.
    for (const char* m : {"onAdClicked", "onAdImpression", "onAdLeave", "onAdOpened"})
        EXPECT_FALSE(CallFromJava(ad->Java(), m).IsError()) << m;
    // The empty Value stands for a null ad, so this covers two absences at once: no object and
    // nobody listening.
    EXPECT_FALSE(CallFromJava(ad->Java(), "onAdLoaded", eng::java::Value()).IsError());
    EXPECT_FALSE(CallFromJava(ad->Java(), "onAdFailed", 3).IsError());
    for (const char* m : {"onRewardAdOpened"}) EXPECT_FALSE(CallFromJava(status->Java(), m).IsError()) << m;
    EXPECT_FALSE(CallFromJava(status->Java(), "onRewarded", eng::java::Value()).IsError());
    EXPECT_FALSE(CallFromJava(status->Java(), "onRewardAdFailedToShow", 2).IsError());
    // The frames come before the check so that a handler call put off to a later frame would still
    // be caught.
    h.Frames(3);
    EXPECT_EQ(heard, Strings{}) << "an event without subscribers reached a handler";
    // The subscribed events still arrive, each at its own handler.
    EXPECT_FALSE(CallFromJava(ad->Java(), "onAdClosed").IsError());
    EXPECT_FALSE(CallFromJava(status->Java(), "onRewardAdClosed").IsError());
    h.Frames(3);
    EXPECT_EQ(heard, (Strings{"ad closed", "reward closed"}));
}

}  // namespace
