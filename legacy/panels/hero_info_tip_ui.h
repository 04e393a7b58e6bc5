#pragma once
// The small hero views: the hero tip with its team actions, the story tip,
// the hero card and the partner choice.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class HeroData;
class HeroConfig;

class HeroInfoTipUI : public UILogicBase, public Singleton<HeroInfoTipUI> {
  public:
    HeroInfoTipUI() = default;
    int32_t heroID = 0;
    HeroData* heroData = nullptr;
    int type = 1;  // 1 recruiting view, 2 plain view, 3 team view

    void Open(int32_t id, HeroData* data);
    void ZhaomuOpen(int32_t id);
    void TeamOpen(int32_t id, HeroData* data);
    void BindPanel(UIHostBase* host) override { UILogicBase::BindPanel(host); }
    void TeamRemoveClick(eng::GameObject* go);
    void TeamLeaderClick(eng::GameObject* go);
    void Close();
    void ZhaomuClick(eng::GameObject*) {}
    void initAttAndSkill() {}
    void SkillClick(eng::GameObject*) {}
    void HeroEquipInit() {}
    void equipClick(eng::GameObject*) {}
};

class HeroTipUI : public UILogicBase, public Singleton<HeroTipUI> {
  public:
    HeroTipUI() = default;
    int32_t heroid = 0;
    void Open(int32_t id);
    void BindPanel(UIHostBase* host) override;
};

class HeroCardInfoUI : public UILogicBase, public Singleton<HeroCardInfoUI> {
  public:
    HeroCardInfoUI() = default;
    int32_t heroID = 0;
    std::shared_ptr<const HeroConfig> heroconfig;
    void Open(int32_t id);
    void BindPanel(UIHostBase* host) override;
    void openEffect() {}
    void initSkill() {}
    void InitNotHaveHero() {}
};

class ChoiceHuoBanUI : public UILogicBase, public Singleton<ChoiceHuoBanUI> {
  public:
    ChoiceHuoBanUI() = default;
    int32_t heroid = 0;
    std::array<int32_t, 3> partners = {7, 12, 15};
    void Open();
    void BindPanel(UIHostBase* host) override { UILogicBase::BindPanel(host); }
    void ShowInfo(eng::GameObject* go);
    void ChoiceClick(eng::GameObject*) {}
};

namespace legacy {
// The profession text of a hero type; empty for type 0 and for a type the list does not hold.
std::string ProfessionText(int32_t type);
// "name:describe" of a team skill, or "技能 空 id=" and the id without such a skill.
std::string TeamSkillText(int32_t skillId);
// Attribute `index` of the hero's row (0 life, 1 attack, 2 defence, ...) at
// `level`: its base value plus its rise per level past the first.
int32_t HeroAttAt(const HeroConfig& config, int32_t level, int32_t index);
// The ids of the hero's skills that have a row, each once: those it learned
// (`data` may be null), its own, its normal attack's and its team skill.
std::vector<int32_t> HeroSkills(const HeroConfig& config, const HeroData* data);
}  // namespace legacy
