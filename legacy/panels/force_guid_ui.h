#pragma once
// The battle tutorial overlay: a button that follows the step's target (a
// widget of the battle screen or a marker in the battle's unit space) and
// tells the battle when it is tapped.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class ForceGuidUI : public UILogicBase, public Singleton<ForceGuidUI> {
  public:
    static constexpr const char* kMarkerName = "follow3d";
    ForceGuidUI() = default;
    int32_t teachIndex = 0;
    TransformRef btnTrans;
    // Both read as gone once their objects are destroyed.
    TransformRef followTrans;
    TransformRef followTrans3d;

    void Open(int32_t step);
    void BindPanel(UIHostBase* host) override;
    void ShowStep();
    void StepClick(eng::GameObject* go);
    // The per-frame follow of the step's target.
    void Follow();
};
