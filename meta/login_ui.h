/*
 * Declares a screen whose start-up check and run loading are coroutines and whose screen changes
 * are timer callbacks, so these steps can run after the panel has closed.
 */
#pragma once
// The title screen, which is also the hub of the game.
#include <any>

#include "core/singleton.h"
#include "engine/object.h"
#include "engine/task.h"
#include "ui/ui_logic_base.h"

class UILabelCount;

class LoginUI : public UILogicBase, public Singleton<LoginUI> {
  public:
    LoginUI() = default;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void ItemClick(eng::GameObject* go);
    void AddMoney(eng::GameObject* go);
    void UpdateMoney(const std::any& arg);
    void UpdateHeroModel();
    void OpenSetting(eng::GameObject* go);
    void SetMenu(bool show);

    eng::Ref<UILabelCount> goldLabelCount;

  private:
    eng::Task<void> Bind();
    void ResumeAnswer(bool yes);
    eng::Task<void> ResumeRun();
    void OnResumeTimer(class Timer*);
    void OnEntryTimer(class Timer*);
    // The grid index held from ItemClick until OnEntryTimer; -1 matches no entry.
    int pendingEntry_ = -1;
};
