#pragma once
// The about panel; six quick taps on its text give a diamond bonus once per
// application version.
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class AboutUI : public UILogicBase, public Singleton<AboutUI> {
  public:
    static constexpr int kBonusDiamonds = 500;
    static constexpr float kQuickTap = 0.5f;

    AboutUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void Close(eng::GameObject* go);
    void LabelClick(eng::GameObject* go);
    // The preference that marks this version's bonus as given.
    static std::string BonusKey();

    int clickindex = 0;
    float clicktime = 0;
};
