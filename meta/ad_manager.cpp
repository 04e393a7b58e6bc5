/*
 * Passes a screen's request for a rewarded video to a publishing facade and runs the screen's
 * action when the reward comes back. ShowAd records the action and the time, and ShowAdBack reads
 * both.
 */
#include "meta/ad_manager.h"

#include "engine/log.h"
#include "engine/time.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/pop_word_ui.h"

int64_t AdManager::NowSeconds() const {
    // The millisecond clock wins when both are set.
    if (!clockMillis && clock) return clock();
    // Both instants are truncated to whole seconds before the 5 s rule
    // compares them.
    const int64_t ms =
        clockMillis ? clockMillis() : eng::Time::NowUnixMillis() + eng::Time::LocalUtcOffsetSeconds() * 1000;
    return ms / 1000;
}

bool AdManager::ShowAd(eng::Action back, const std::string& scene) {
    if (!started_) return false;
    backaction = std::move(back);
    // Recorded before the video is shown, since ShowAdBack measures from it. Requested at 10.9 s
    // and rewarded at 15.0 s counts as 15 - 10 = 5 and passes.
    showAdTime = NowSeconds();
    eng::Log::Info("start ADshow");
    if (android_ && android_->IsRewardedAdsReady(scene)) {
        android_->HandleAdsShow(eng::Action::Bind(this, &AdManager::ShowAdBack), true, scene);
    } else if (ios_ && ios_->IsRewardedAdsReady(scene)) {
        ios_->HandleAdsShow(eng::Action::Bind(this, &AdManager::ShowAdBack), false, scene);
    } else {
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::adsNotReady));
    }
    // True even when no video was ready.
    return true;
}

void AdManager::ShowAdBack() {
    if (NowSeconds() - showAdTime < kMinWatchSeconds) return;
    eng::Log::Info("Show Ad Back.");
    if (!backaction) return;
    // Raised first, so the action already sees the new Level.
    GameData::Instance().Level += 1;
    // A copy: the action may start a new request, which replaces backaction.
    eng::Action action = backaction;
    action();
}

void AdManager::SendSceneEnter(const std::string& scene) {
    if (trackEvent) trackEvent(EventAdsEnter, {{PropertyKeyScene, scene}});
}
