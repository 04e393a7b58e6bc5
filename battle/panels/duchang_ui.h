#pragma once
// The dice gamble: three throws of 30 run gold each. A die rolls for 1.5 s;
// a 5 or 6 wins a skill offer, a lower face loses unless the hero's dice
// buff turns it into a 6. After the last throw the gamble closes by itself.
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/run/battle_screen.h"
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class CardBase;

namespace eng::ui {
class UISprite;
}

class DuchangUI : public UILogicBase, public TapPanel, public Singleton<DuchangUI> {
  public:
    static constexpr int32_t kThrowPrice = 30;
    static constexpr int32_t kThrows = 3;
    static constexpr float kRollTime = 1.5f;
    static constexpr float kFaceTime = 0.06f;
    static constexpr int32_t BuffType_duchang_pctup = 21;

    DuchangUI() = default;

    std::shared_ptr<CardBase> shopCard;
    int32_t times = 0;
    eng::Ref<eng::ui::UISprite> tzSprite;
    int32_t state = 0;  // 0 idle, 1 rolling
    float statetime = 0;
    float changeTime = 0;

    void Open(std::shared_ptr<CardBase> card = nullptr);
    void OpenForCard(std::shared_ptr<CardBase> card) override { Open(std::move(card)); }
    void BindPanel(UIHostBase* host) override;
    void TryClick(eng::GameObject* go);
    // The per-frame step while the panel is up.
    void OnUpdate();
    void RanSprite();
    // Shows a face on the die.
    void SetFace(int32_t face);
    void Close(eng::GameObject* go);
    // The skill offer handed back after a win.
    void ChoiceBack();

  private:
    // The face shown now (0 without a die sprite).
    int32_t Face() const;
    void Resolve();
};
