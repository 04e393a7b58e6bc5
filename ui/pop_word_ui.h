#pragma once
// The toast: a short text that rises over the screen and fades. Several may
// show at once, each new one drawn above the earlier ones.
#include <string>

#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class PopWordUI : public UILogicBase, public Singleton<PopWordUI> {
  public:
    // How long a toast stays before it is destroyed (game seconds).
    static constexpr double kLifetime = 4.0;

    PopWordUI() = default;

    // Depth of the newest toast's text; grows by 2 per toast, never reset.
    int depth = 0;
    // The toast template of the bound panel ("word_item").
    eng::Ref<eng::GameObject> itemObj;

    void Open();
    void Pop(const std::string& text);
    void Pop(const std::string& text, float r, float g, float b, float a);

    void BindPanel(UIHostBase* host) override;
    // Only forgets the template: the rest of the binding stays as it was.
    void Destroy() override;
};
