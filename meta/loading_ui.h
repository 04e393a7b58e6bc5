#pragma once
// The loading bar that covers the screen while start-up loads.
#include <any>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

namespace eng::ui {
class UISlider;
}

class LoadingUI : public UILogicBase, public Singleton<LoadingUI> {
  public:
    LoadingUI() = default;
    void BindPanel(UIHostBase* host) override;
    void Destroy() override;
    void UpdateProgressbar(const std::any& param);

    eng::Ref<eng::ui::UISlider> progressbar;
};
