#pragma once
// The language choice: a new language is stored, every panel closes behind
// the screen fade and the home hub opens again in the new texts.
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class LanguageUI : public UILogicBase, public Singleton<LanguageUI> {
  public:
    static constexpr float kFadeTime = 1.1f;
    static constexpr float kCloseAllAfter = 0.3f;
    static constexpr float kHubAfter = 0.5f;

    LanguageUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void choice(eng::GameObject* go);
    void Close(eng::GameObject* go);
};
