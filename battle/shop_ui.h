#pragma once
// Panel logic of ShopUI (the card battle run). Registered in UILogicManager; the
// panel's behaviour is filled in with the screens it belongs to.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class ShopUI : public UILogicBase, public Singleton<ShopUI> {
public:
    ShopUI() = default;
};
