#pragma once
// Panel logic of EquipTipInfoUI (the legacy panels), registered in
// UILogicManager: a new equipment card of the run set against the worn one,
// taken or left for 10 run gold.
#include <cstdint>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class EquipTipInfoUI : public UILogicBase, public Singleton<EquipTipInfoUI> {
  public:
    static constexpr int32_t kSwapGold = 10;

    EquipTipInfoUI() = default;
    std::vector<std::string> atticon = {"Icon_Heart05", "Icon_Sword01", "Icon_Shield05"};
    int32_t ID1 = 0;  // the new card, 0 or less for none
    int32_t ID2 = 0;  // the worn card, 0 or less for none

    void Open(int32_t newCard, int32_t wornCard);
    void BindPanel(UIHostBase* host) override;
    void initShow(int32_t cardId, eng::GameObject* cell);
    void diuqiClick(eng::GameObject* go);
    void EqupClick(eng::GameObject* go);
};
