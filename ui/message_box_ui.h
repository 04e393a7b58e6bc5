#pragma once
// The modal question: a text with one button (a notice) or a confirm and a
// cancel button whose answer goes to a callback. Closed before it answers.
#include <string>

#include "core/singleton.h"
#include "engine/callback.h"
#include "ui/ui_logic_base.h"

using ActionBoolBack = eng::Callback<void(bool)>;

class MessageBoxUI : public UILogicBase, public Singleton<MessageBoxUI> {
  public:
    enum class EMassageType : int32_t { Tip = 0, Confim = 1 };

    MessageBoxUI() = default;

    EMassageType massageType = EMassageType::Tip;
    std::string tipstr;
    eng::Action back_tip;
    ActionBoolBack back_confim;

    void OpenMassageTip(const std::string& text, eng::Action back);
    void OpenMassageConfim(const std::string& text, ActionBoolBack back);

    void BindPanel(UIHostBase* host) override;

    void BtnOKClick(eng::GameObject* go);
    void BtnConfimClick(eng::GameObject* go);
    void BtnCancleClick(eng::GameObject* go);
};
