#pragma once
// The mode help tip: tip 1 or tip 2 of the mode select panel.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class InfoTipUI : public UILogicBase, public Singleton<InfoTipUI> {
  public:
    static constexpr int32_t kTip1Text = 10120;
    static constexpr int32_t kTip2Text = 10121;
    InfoTipUI() = default;
    int tipindex = 1;
    void Open(int32_t tip);
    void BindPanel(UIHostBase* host) override;
    void close(eng::GameObject* go);
};
