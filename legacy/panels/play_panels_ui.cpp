/*
 * Starts a battle with the current team from the play panel, and closes the splash and contract
 * panels after a short animation. PlayUI checks the saved team before handing currentStage to
 * legacy::StartBattleAfterFade. The other two panels start their animation first and leave CloseUI
 * to a delayed one-shot, so the panel is still there while it plays.
 */
#include "legacy/panels/play_panels_ui.h"

#include <algorithm>

#include "engine/ui/tween.h"
#include "legacy/panels/gift_bag_box_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/team_ui.h"
#include "legacy/panels/trial_panels.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

void PlayUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::PlayUI);
}

void PlayUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "play/Button"), UIHostBase::VoidDelegate::Bind(this, &PlayUI::GotoBattle));
    h->AddClick(uifind::Child(t, "AnchorTR/Button"),
                UIHostBase::VoidDelegate([](GameObject*) { LegacyServices::Instance().OpenSettings(); }));
    h->AddClick(uifind::Child(t, "AnchorTR/Button1"),
                UIHostBase::VoidDelegate([](GameObject*) { LegacyServices::Instance().OpenCodex(); }));
}

void PlayUI::GotoBattle(GameObject*) {
    const auto& team = GameData::Instance().TeamIdList;
    // Entries of 0 or below don't count as heroes, so the list size can't be used: {5, 0, 7}
    // counts 2 and may start, {5, 0} counts 1 and is refused.
    const auto size = std::count_if(team.begin(), team.end(), [](int32_t id) { return id > 0; });
    if (size < kMinTeam) {
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::duiwurenshubuzu2ren), 1, 0, 0, 1);
        MainUI::Instance().ShowGuild();
        TeamUI::Instance().showTeamGuild();
        return;
    }
    legacy::StartBattleAfterFade(currentStage, false, false, [this] { CloseUI(); });
}

// Opens the gift while GetGiftTime is 10 or less. Above that, the label's colour tween is played
// instead, rewound first so that every click shows it from the start.
void PlayUI::OpenGift(GameObject*) {
    if (GameData::Instance().GetGiftTime() <= kGiftReadyAtMost) {
        OpenGiftUI::Instance().Open();
        return;
    }
    if (auto* tw = uifind::Get<eng::ui::TweenColor>(transform.get(), "AnchorTR/Button2/Label")) {
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}

void StartGameUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    h->AddClick(uifind::Child(transform.get(), "next"),
                UIHostBase::VoidDelegate::Bind(this, &StartGameUI::StartGame));
}

// Fades the root from opaque to clear. The close is scheduled even when there is no root object to
// fade.
void StartGameUI::StartGame(GameObject*) {
    if (GameObject* root = rootObject.get()) {
        auto* a = root->GetOrAddComponent<eng::ui::TweenAlpha>();
        a->from = 1;
        a->to = 0;
        a->ResetToBeginning();
        a->PlayForward();
    }
    // Closing at once would remove the panel before its fade could be seen.
    legacy::OneShot(1.0f, eng::Action([this] { CloseUI(); }));
}

void QiyueUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate::Bind(this, &QiyueUI::Close));
    h->AddClick(uifind::Child(t, "info/Button"), UIHostBase::VoidDelegate::Bind(this, &QiyueUI::qiYue));
}

// Plays the scale animation on "info" and closes 0.15 seconds later, leaving it time to show.
void QiyueUI::Close(GameObject*) {
    legacy::PlayScale(transform.get(), "info");
    legacy::OneShot(0.15f, eng::Action([this] { CloseUI(); }));
}
