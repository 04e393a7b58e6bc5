/*
 * Passes battle screen requests on as events and handles the answer to the resume question.
 */
#include "meta/meta_screens.h"

#include "core/audio_tools.h"
#include "core/game_event_mgr.h"
#include "save/game_data.h"
#include "ui/change_day_effect_ui.h"
#include "ui/screen_events.h"

namespace metascreens {

void OpenBattleScreen(bool banner) {
    EventManager::Instance().TriggerEvent<bool>(screenevents::kOpenBattle, banner);
}

void SetLoadSavedRun(bool load) {
    EventManager::Instance().TriggerEvent<bool>(screenevents::kLoadSavedRun, load);
}

void ResumeAnswer(bool yes, const std::function<void()>& resume) {
    auto& data = GameData::Instance();
    // Both flags are cleared before Save so that the refusal is what gets written.
    if (!yes) {
        data.bHaveBattleSave = false;
        data.isSaveBattleManual = false;
        data.Save();
        return;
    }
    // The flag and the cover come first because `resume` may go on to open the battle screen.
    SetLoadSavedRun(true);
    ChangeDayEffectUI::Instance().Open(kResumeFade);
    AudioTools::StopMusic();
    resume();
}

}  // namespace metascreens
