#pragma once
// The stage reward box: a reward list with a close.
#include <cstdint>
#include <memory>

#include "config/tables.h"
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class StageBoxUI : public UILogicBase, public Singleton<StageBoxUI> {
  public:
    StageBoxUI() = default;
    int32_t stageid = 0;
    std::shared_ptr<StageConfig> stageconfig;

    void Open(int32_t stage);
    void BindPanel(UIHostBase* host) override;
    void Close(eng::GameObject* go);
    // A reward row: a copy of `tmpl` under "info/Grid", named by the item id.
    eng::GameObject* InitItem(eng::GameObject* tmpl, int32_t itemId, int32_t count);
    void GetBox(int32_t) {}
    void adback();
};
