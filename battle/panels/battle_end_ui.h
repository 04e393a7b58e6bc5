#pragma once
// The run-end summary: shows what the run achieved, settles it into the
// player's progress once (in the binding, before any tap), and leaves to the
// title screen or into a fresh run of the same stage.
#include <cstdint>

#include "battle/run/run_math.h"
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class BattleEndUI : public UILogicBase, public Singleton<BattleEndUI> {
  public:
    BattleEndUI() = default;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void AdClick(eng::GameObject* go);
    void AdBack();
    void BackClick(eng::GameObject* go);
    void ChoseClick(eng::GameObject* go);
    void Close(eng::GameObject* go);

    // The settlement bonus of a run: score + 15 x bosses killed.
    static int32_t Bonus(int32_t score, int32_t killBoss) {
        return runmath::Add(score, runmath::Mul(15, killBoss));
    }

  private:
    // Fades, then closes the run's panels; `again` starts the stage anew.
    void Leave(bool again);
    bool leaving = false;
};
