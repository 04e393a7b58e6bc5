/*
 * Runs a paid dice gamble as a small state machine driven by the frame callback. TryClick takes
 * the gold and starts a roll, OnUpdate flips faces until the roll time is used up, and Resolve
 * judges the face showing then. The sprite name is the record of the result: SetFace writes it and
 * Face reads it back. A win leads to the skill offer, which returns through ChoiceBack; leaving
 * goes through Close, which refuses during a roll.
 */
#include "battle/panels/duchang_ui.h"

#include <charconv>

#include "battle/panels/run_panel_roles.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/time_control.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

using eng::GameObject;

namespace {
constexpr const char* kClick = "kz_normalclick_soundpkg";
}

void DuchangUI::Open(std::shared_ptr<CardBase> card) {
    shopCard = std::move(card);
    PanelManager::Instance().CreatePanel(EUILogicType::DuchangUI);
}

void DuchangUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/b/close"), UIHostBase::VoidDelegate::Bind(this, &DuchangUI::Close));
    h->AddClick(uifind::Child(t, "info/b/btn"), UIHostBase::VoidDelegate::Bind(this, &DuchangUI::TryClick));
    h->UpdateAction = eng::Action([this] { OnUpdate(); });
    changeTime = 0.5f;
    // The singleton outlives its panel, so state and throws left from an earlier visit are reset
    // here.
    state = 0;
    times = kThrows;
    tzSprite = eng::Ref<eng::ui::UISprite>(uifind::Get<eng::ui::UISprite>(t, "info/tz"));
}

void DuchangUI::TryClick(GameObject*) {
    if (state == 1 || times <= 0) return;
    AudioTools::PlaySound(kClick, 1, false);
    if (GetRunRewards()->GetGold() < kThrowPrice) {
        PopWordUI::Instance().Pop(Language::GetLanguage(Language::jinbibuzu));
        return;
    }
    GetRunRewards()->AddAndUpdateGold(-kThrowPrice);
    state = 1;
    statetime = kRollTime;
    changeTime = kFaceTime;
    --times;
    eng::Transform* t = transform.get();
    // One mark stays for each throw left: after the first throw times is 2, so marks 0 and 1 show
    // and 2 goes.
    for (int i = 0; i < kThrows; ++i)
        uifind::SetActive(uifind::Child(t, "info/Grid/" + std::to_string(i)), i < times);
    if (auto* grid = uifind::Get<eng::ui::UIGrid>(t, "info/Grid")) grid->Reposition();
}

void DuchangUI::OnUpdate() {
    if (state <= 0) return;
    float dt = TimeControl::Instance().GetDeltaTime();
    changeTime -= dt;
    if (changeTime <= 0) {
        changeTime = kFaceTime;
        RanSprite();
    }
    statetime -= dt;
    if (statetime > 0) return;
    // Idle again before judging, because Resolve may call Close, which does nothing while state is
    // 1.
    state = 0;
    Resolve();
}

void DuchangUI::RanSprite() {
    SetFace(BattleFuncion::GetRandom(1, 6));
}

void DuchangUI::SetFace(int32_t face) {
    auto* s = tzSprite.get();
    if (!s) return;
    s->SetSpriteName(std::to_string(face));
    // The face's number, for a die drawn without its pictures.
    if (auto* l = uifind::Get<eng::ui::UILabel>(s->gameObject(), "num")) l->SetText(std::to_string(face));
}

// A missing sprite or a name that does not begin with a number gives 0, which Resolve counts as a
// loss.
int32_t DuchangUI::Face() const {
    auto* s = tzSprite.get();
    if (!s) return 0;
    const std::string& name = s->spriteName();
    int v = 0;
    std::from_chars(name.data(), name.data() + name.size(), v);
    return v;
}

void DuchangUI::Resolve() {
    bool win = Face() >= 5;
    if (!win) {
        // The buff is consulted only after a losing face; SetFace(6) makes the die agree with the
        // rescued result.
        if (auto buff = GetRunHeroSkills()->HeroBuffByType(BuffType_duchang_pctup)) {
            if (BattleFuncion::GetRandomPCT() < buff->Value()) {
                SetFace(6);
                win = true;
            }
        }
    }
    if (win) {
        // Even after the last throw the panel stays up here; ChoiceBack closes it later.
        GetPanelNavigation()->OpenSeSkillByDuchang();
        return;
    }
    PopWordUI::Instance().Pop(Language::yunqi1);
    if (times <= 0) Close(nullptr);
}

void DuchangUI::Close(GameObject*) {
    if (state == 1) return;
    // A second close (the offer's hand-back after the panel has gone) changes nothing.
    if (!rootObject) return;
    uifind::SetActive(uifind::Child(transform.get(), "info/b"), false);
    CloseUI();
    GetRunRewards()->CardChoiceBack();
}

void DuchangUI::ChoiceBack() {
    if (times <= 0) Close(nullptr);
}
