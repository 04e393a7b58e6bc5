#pragma once
// The more-games list: each entry opens its store page in the device's browser.
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class MoreGameUI : public UILogicBase, public Singleton<MoreGameUI> {
  public:
    MoreGameUI() = default;
    // Store pages of the studio's other games.
    std::vector<std::string> urlstr = {
        "https://games.example.com/store/card-quest",
        "https://games.example.com/store/tower-keeper",
        "https://games.example.com/store/slime-garden",
    };
    void Open();
    void BindPanel(UIHostBase* host) override;
    void ClickItem(eng::GameObject* go);
};
