#pragma once
// A hidden template panel that lends badges (a red dot, or a labelled badge)
// to widgets that need a mark that something new is there.
#include <cstdint>

#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class RedPointUI : public UILogicBase, public Singleton<RedPointUI> {
  public:
    RedPointUI() = default;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void SetRedPoint(eng::Transform* trans, bool show);
    void SetRedPointPlus(eng::Transform* trans, bool show, int32_t offx, int32_t offy);

  private:
    void Set(eng::Transform* trans, bool show, const char* templateName, bool labelled, int32_t offx,
             int32_t offy);
};
