#pragma once
// The skill codex: every skill collected, as a scrolling list of skill cards.
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class Timer;

class TujianUI : public UILogicBase, public Singleton<TujianUI> {
  public:
    TujianUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void Close(eng::GameObject* go);

  private:
    void OnCloseTimer(Timer*);
};
