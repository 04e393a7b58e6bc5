#pragma once
// The four team save slots: load a used slot (leads to the home hub), delete
// one after a question, or create a team in an empty one.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class LoadGameUI : public UILogicBase, public Singleton<LoadGameUI> {
  public:
    static constexpr float kFadeTime = 2.0f;
    static constexpr float kHubAfter = 0.5f;

    LoadGameUI() = default;

    bool deleteState = false;
    int32_t SelectTeamIndex = 0;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void SetTeamInfo(eng::GameObject* row, int32_t slot);
    void SetLoadNull(eng::GameObject* row, int32_t slot);
    void CundangClick(eng::GameObject* go);
    void shanchuClick(eng::GameObject* go);
    void shanchuComfim(eng::GameObject* go);
    void Close(eng::GameObject* go);

  private:
    eng::GameObject* Row(int32_t slot);
    void SetToggleLabel(const char* text);
};
