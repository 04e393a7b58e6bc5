#pragma once
// The scouting list of the older battle screen: one row per enemy in two lists.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class ZhenchaUI : public UILogicBase, public Singleton<ZhenchaUI> {
  public:
    ZhenchaUI() = default;
    // Row templates and their lists, found in the panel when it binds.
    eng::Ref<eng::GameObject> heroitem, heroitem2, parent, parent2;

    void Open();
    void BindPanel(UIHostBase* host) override;
    // One enemy in both lists; nothing without a bound panel or a hero row.
    void CreateEnemy(int32_t heroId, int32_t count);
};
