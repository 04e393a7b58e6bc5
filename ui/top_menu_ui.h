#pragma once
// A top bar with one back button: screens push a back action and a title,
// and the button pops and runs the newest, so nested screens unwind in turn.
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/callback.h"
#include "ui/ui_logic_base.h"

class TopMenuUI : public UILogicBase, public Singleton<TopMenuUI> {
  public:
    TopMenuUI() = default;

    std::vector<eng::Action> ActionList;
    std::vector<std::string> NameList;

    void Open(bool bcreate);
    // Before the bar is bound the entry is only stored.
    void RegisterBack(eng::Action action, const std::string& title);
    void CleanBack();
    void BindPanel(UIHostBase* host) override;
    void BackClick(eng::GameObject* go);

  private:
    void ShowTitle();
};
