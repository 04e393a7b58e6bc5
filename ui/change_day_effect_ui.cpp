/*
 * Times a cover that is shown while the screen changes. Open stores the show time before it asks
 * for the panel, since BindPanel reads that value to set up two alpha tweens and the timer. When
 * the timer fires, OnShowEnd closes the panel.
 */
#include "ui/change_day_effect_ui.h"

#include <algorithm>

#include "core/timer_manager.h"
#include "engine/ui/tween.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"

using eng::ui::TweenAlpha;

void ChangeDayEffectUI::Open(float time) {
    showTime = time;
    PanelManager::Instance().CreateTipPanel(EUILogicType::ChangeDayEffectUI, nullptr);
}

void ChangeDayEffectUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    float half = showTime / 2;
    // A fade takes at most 0.4 s and at most half the show time, so the two cannot overlap. A show
    // time of 1 fades in from 0 to 0.4 and out from 0.6 to 1; a show time of 0.5 gives 0.25 to
    // each.
    float fade = std::min(half, kMaxFade);
    if (eng::GameObject* root = rootObject.get()) {
        TweenAlpha* cover = root->GetOrAddComponent<TweenAlpha>();
        cover->from = 0;
        cover->to = 1;
        cover->duration = fade;
        cover->delay = 0;
        cover->ResetToBeginning();
        cover->PlayForward();
    }
    if (eng::GameObject* sprite = uifind::Child(transform.get(), "Sprite")) {
        TweenAlpha* uncover = sprite->GetOrAddComponent<TweenAlpha>();
        uncover->from = 1;
        uncover->to = 0;
        uncover->duration = fade;
        // Either way the fade-out ends exactly at the show time.
        uncover->delay = half > kMaxFade ? showTime - kMaxFade : half;
        uncover->ResetToBeginning();
        uncover->PlayForward();
    }
    TimerManager::Instance().Schedule(showTime, TimerTickCallback::Bind(this, &ChangeDayEffectUI::OnShowEnd),
                                      true);
}

void ChangeDayEffectUI::OnShowEnd(Timer*) {
    TimerManager::Instance().Dispose(TimerTickCallback::Bind(this, &ChangeDayEffectUI::OnShowEnd));
    eng::GameObject* root = rootObject.get();
    PanelManager::Instance().CloseTipPanel(root ? root->name() : UIName);
}
