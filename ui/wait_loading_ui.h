#pragma once
// A wait overlay that is shown and hidden rather than created and destroyed.
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class WaitLoadingUI : public UILogicBase, public Singleton<WaitLoadingUI> {
  public:
    // Show and Hide of this class are its own operations: they must not
    // replace the empty virtual Show and Hide of the base, which a call
    // through the base still reaches. The tag parameter keeps them apart.
    struct Own {};

    WaitLoadingUI() = default;

    bool bshow = true;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"  // the hiding is the point (above)
    void Show(Own = {});
    void Hide(Own = {});
#pragma GCC diagnostic pop
    void BindPanel(UIHostBase* host) override;
};
