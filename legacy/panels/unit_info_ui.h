#pragma once
// The unit card of the older battle screen: a hero's model, name and three
// values at a level, with a back button.
#include <cstdint>
#include <functional>

#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class UnitInfoUI : public UILogicBase, public Singleton<UnitInfoUI> {
  public:
    UnitInfoUI() = default;
    int32_t heroid = 0;
    int32_t level = 0;
    std::function<void()> backaction;

    void Open(int32_t hero, int32_t lv, std::function<void()> back);
    void BindPanel(UIHostBase* host) override;
};
