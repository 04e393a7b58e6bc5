#pragma once
// An earlier hero choice: five fixed heroes, each with a choose button and a
// rewarded-video button, and a help tip. Choosing and the video's reward do
// nothing.
#include <cstdint>
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class SeHeroUI : public UILogicBase, public Singleton<SeHeroUI> {
  public:
    static inline const std::string kAdScene = "SetHero";

    SeHeroUI() = default;
    int32_t HeroIDS[5] = {50, 51, 52, 53, 54};
    int32_t seIndex = 0;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void InitHeroItem(eng::GameObject* row, int32_t heroId);
    void SeHero(eng::GameObject*) {}
    void ShowAD(eng::GameObject* go);
    void AdBack() {}
    void Close(eng::GameObject* go);
};
