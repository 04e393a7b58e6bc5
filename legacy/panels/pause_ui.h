#pragma once
// The legacy pause panel over a battle: the game runs at 1 % speed while it is
// open; it resumes at the earlier speed (at least normal) or restarts the run.
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class PauseUI : public UILogicBase, public Singleton<PauseUI> {
  public:
    PauseUI() = default;
    double lastTimeScale = 1;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void BackClick(eng::GameObject* go);
    void RestartClick(eng::GameObject* go);
    void BackMain(eng::GameObject*) {}
};
