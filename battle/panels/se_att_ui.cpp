/*
 * Runs a pick-one-of-three attribute panel. BindPanel chooses the bonus table, shuffles the
 * attribute indices and fills three items; ItemClick records the selection and reveals the confirm
 * button; BtnClick gives the bonus and starts a short timer that closes the panel and hands back
 * to the run. The slot number links everything: tempnum turns it into an attribute index, and
 * attnum turns that index into the amount. bCanClick is open from the end of BindPanel until the
 * confirmation.
 */
#include "battle/panels/se_att_ui.h"

#include <utility>

#include "battle/panels/panel_motion.h"
#include "battle/panels/run_panel_roles.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "core/timer_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"

using eng::GameObject;

namespace {
constexpr const char* kClick = "kz_normalclick_soundpkg";
}

void SeAttUI::Open(std::shared_ptr<CardBase> card) {
    shopCard = std::move(card);
    PanelManager::Instance().CreatePanel(EUILogicType::SeAttUI);
}

void SeAttUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    GameObject* btn = uifind::Child(t, "info/btn");
    h->AddClick(btn, UIHostBase::VoidDelegate::Bind(this, &SeAttUI::BtnClick));
    // Hidden until an item is tapped, because seIndex still holds the slot chosen in the previous
    // opening.
    uifind::SetActive(btn, false);
    // Nine bosses still use the early table and ten the late one: index 0 rises from 20 to 40,
    // while index 4 stays at 1.
    attnum = GetRunRewards()->BossNum() < 10 ? kBonusEarly : kBonusLate;

    // Most openings may swap hidden attributes in; about one in five only
    // reorders the three already shown.
    int32_t a = BattleFuncion::GetRandomPCT();
    // Swapping keeps tempnum a permutation, so the three offers always differ. From {0,1,2,3,4,5},
    // b = 1 and d = 4 give {0,4,2,3,1,5}, which offers attributes 0, 4 and 2.
    for (int n = 0; n < 6; ++n) {
        int32_t b = BattleFuncion::GetRandom(0, 2);
        int32_t d = a > 19 ? BattleFuncion::GetRandom(3, 5) : BattleFuncion::GetRandom(0, 2);
        if (b != d) std::swap(tempnum[b], tempnum[d]);
    }

    for (int i = 0; i < 3; ++i) {
        GameObject* item = uifind::Child(t, "info/Grid/" + std::to_string(i));
        if (!item) continue;
        int32_t k = tempnum[i];
        float x = runpanel::OfferX(i);
        item->transform()->localPosition = eng::Vector3(x, 0, 0);
        if (auto* l = uifind::Get<eng::ui::UILabel>(item, "desc"))
            l->SetText(Language::attName[k] + "+" + std::to_string(attnum[k]));
        if (auto* s = uifind::Get<eng::ui::UISprite>(item, "icon"))
            s->SetSpriteName("att_" + std::to_string(k));
        h->AddClick(item, UIHostBase::VoidDelegate::Bind(this, &SeAttUI::ItemClick));
        runpanel::FadeSlideIn(item, i, x);
    }
    GameObject* se = uifind::Child(t, "info/se");
    uifind::SetActive(se, false);
    seTrans = se ? se->transform() : nullptr;
    bCanClick = true;
}

void SeAttUI::ItemClick(GameObject* go) {
    if (!bCanClick) return;
    // The grid items are named "0" to "2", so the tapped object's name gives its slot; any other
    // name is ignored.
    int i = runpanel::NameIndex(go);
    if (i < 0 || i > 2) return;
    seIndex = i;
    if (eng::Transform* se = seTrans.get()) {
        // Reparent first: the zero position set next is relative to the new parent and centres the
        // marker on the tapped item.
        se->SetParent(go->transform());
        se->localPosition = eng::Vector3(0, 0, 0);
        se->gameObject()->SetActive(true);
    }
    uifind::SetActive(uifind::Child(transform.get(), "info/btn"), true);
    AudioTools::PlaySound(kClick, 1, false);
}

void SeAttUI::BtnClick(GameObject*) {
    if (!bCanClick) return;
    // Cleared before the bonus is given, so a second tap during the closing delay cannot add it
    // again.
    bCanClick = false;
    eng::Transform* t = transform.get();
    uifind::SetActive(uifind::Child(t, "info/btn"), false);
    for (int i = 0; i < 3; ++i)
        if (i != seIndex) uifind::SetActive(uifind::Child(t, "info/Grid/" + std::to_string(i)), false);
    // With tempnum starting {0,4,2} and slot 1 selected, k is 4 and the hero receives attnum[4],
    // which is 1.
    int32_t k = tempnum[seIndex];
    GetRunHeroVitals()->HeroAddEventAtt(k, attnum[k]);
    if (GameObject* grid = uifind::Child(t, "info/Grid"))
        if (auto* move = grid->GetComponent<eng::ui::TweenPosition>()) {
            move->ResetToBeginning();
            move->PlayForward();
        }
    AudioTools::PlaySound(kClick, 1, false);
    TimerManager::Instance().Schedule(kCloseDelay, TimerTickCallback::Bind(this, &SeAttUI::OnCloseTimer),
                                      true);
}

void SeAttUI::OnCloseTimer(Timer*) {
    // The binding must name the same object and method as the one scheduled in BtnClick for the
    // timer to be found.
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &SeAttUI::OnCloseTimer));
    Close(nullptr);
}

void SeAttUI::Close(GameObject*) {
    CloseUI();
    GetRunRewards()->CardChoiceBack();
}
