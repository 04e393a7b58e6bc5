#pragma once
// The tutorial tips: four pages of text, then the battle screen's hint.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class TeachUI : public UILogicBase, public Singleton<TeachUI> {
  public:
    TeachUI() = default;
    int32_t teachindex = 0;

    void Open(int32_t page);
    void BindPanel(UIHostBase* host) override;
    void Next(eng::GameObject* go);
    // A page outside the four shows an empty text with the last page's button.
    void ShowPage(int32_t page);
};
