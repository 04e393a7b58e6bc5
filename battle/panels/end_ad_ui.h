#pragma once
// The revive offer when the hero falls: watch a rewarded video to stand up
// again with half the maximum hit points, or give up and see the summary.
// Once per run (Battlelogic::BEndAD).
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class EndAdUI : public UILogicBase, public Singleton<EndAdUI> {
  public:
    EndAdUI() = default;

    void Open();
    void BindPanel(UIHostBase* host) override;
    // The video's reward: close and revive.
    void ADBack();
    void Close(eng::GameObject* go);

  private:
    void CancelClick(eng::GameObject* go);
    void ConfirmClick(eng::GameObject* go);
};
