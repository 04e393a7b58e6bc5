#pragma once
// The breakthrough: lists the hero's skills that may break through their
// level cap; the confirmed one's cap rises by one. Opened by a breakthrough
// card of the row; confirming or cancelling hands the card back to the run.
#include <cstdint>
#include <memory>

#include "battle/run/battle_screen.h"
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class TpSkillUI : public UILogicBase, public TapPanel, public Singleton<TpSkillUI> {
  public:
    TpSkillUI() = default;

    // A cap may rise at most this far above the skill's own maxlevel.
    static constexpr int32_t kMaxBreakthrough = 1000;

    TransformRef seTrans;
    int32_t seID = 0;

    void Open();
    void OpenForCard(std::shared_ptr<CardBase>) override { Open(); }
    void BindPanel(UIHostBase* host) override;
    int Init();
    void itemClick(eng::GameObject* go);
    void Confim(eng::GameObject* go);
    void Close(eng::GameObject* go);
};
