#pragma once
// The monster tip of a map unit (not registered: it opens as its bare bundle).
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class BUnitbase;

class MonsterTipUI : public UILogicBase, public Singleton<MonsterTipUI> {
  public:
    MonsterTipUI() = default;

    void Open(BUnitbase* u);
    void BindPanel(UIHostBase* host) override;
    // The stored unit while its objects still exist, else null.
    BUnitbase* Unit() const { return unitRoot.get() ? unit : nullptr; }

  private:
    BUnitbase* unit = nullptr;
    eng::Ref<eng::GameObject> unitRoot;
};
