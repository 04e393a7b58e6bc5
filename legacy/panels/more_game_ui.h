#pragma once
// Panel logic of MoreGameUI (the legacy panels). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include <string>
#include <vector>
#include "core/singleton.h"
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
};
