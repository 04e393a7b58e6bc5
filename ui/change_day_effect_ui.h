#pragma once
// The full-screen fade that covers screen changes: it fades in, holds and
// fades out over its show time, then closes itself.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class Timer;

class ChangeDayEffectUI : public UILogicBase, public Singleton<ChangeDayEffectUI> {
  public:
    static constexpr float kMaxFade = 0.4f;

    ChangeDayEffectUI() = default;

    float showTime = 1;

    void Open(float time);
    void BindPanel(UIHostBase* host) override;
    void OnShowEnd(Timer* timer);
};
