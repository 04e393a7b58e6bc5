#pragma once
// The trial modes: the trial tower with its own team, the tower hero sheet,
// the trial ground (best score) and the slime list.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class HeroData;
class HeroConfig;
namespace eng::ui {
class UILabel;
}

class ShiLianUI : public UILogicBase, public Singleton<ShiLianUI> {
  public:
    static constexpr int32_t kMapId = 400;
    static constexpr int32_t kMaxLayer = 60;
    ShiLianUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void battle(eng::GameObject* go);
    void updateTeamskill();
    void teamHeroClick(eng::GameObject* go);
    void Close(eng::GameObject* go);
    void InitTeamHeroItem() {}
    // "层数:N", with "(Max)" from the top layer on.
    static std::string LayerText(int32_t layer);
};

class ShiLianHeroInfoUI : public UILogicBase, public Singleton<ShiLianHeroInfoUI> {
  public:
    ShiLianHeroInfoUI() = default;
    int32_t heroID = 0;
    std::shared_ptr<HeroData> hdata;
    std::shared_ptr<const HeroConfig> heroconfig;
    eng::Ref<eng::ui::UILabel> hpLabel, attackLabel, defenceLabel;
    eng::Ref<eng::GameObject> heroobj;

    void Open(std::shared_ptr<HeroData> data);
    void BindPanel(UIHostBase* host) override;
    void ShowSkillInfo(int32_t skillId, int32_t index);
    void CloseSkillInfo(eng::GameObject* go);
    void Close(eng::GameObject* go);
    void Destroy() override { UILogicBase::Destroy(); }
    void skillClick(eng::GameObject*) {}
    void EquipPosClick(eng::GameObject*) {}
    void initSkill() {}
    void UpdateEquipCard() {}
    // Base values of the record's level: life, attack, defence by level.
    std::array<int32_t, 5> GetAtt() const;

  private:
    void updateAtt();
};

class ShilianchangUI : public UILogicBase, public Singleton<ShilianchangUI> {
  public:
    static constexpr int32_t kMapId = 200;
    ShilianchangUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void BattleClick(eng::GameObject* go);
    void teamHeroClick(eng::GameObject* go);
    void Close();
    void InitMyTeam() {}
};

class ShilaimuListUI : public UILogicBase, public Singleton<ShilaimuListUI> {
  public:
    ShilaimuListUI() = default;
    std::array<int32_t, 5> mids = {1, 2, 3, 4, 5};
    void Open();
    void BindPanel(UIHostBase* host) override;
    void updateTimes() {}
    void battle(eng::GameObject*) {}
};

namespace legacy {
// The screen fade, the start sound, and after 0.4 s the battle of `mapId`
// (the hub and `then` closing with it).
void StartBattleAfterFade(int32_t mapId, bool sound, bool stopMusic, std::function<void()> then);
}  // namespace legacy
