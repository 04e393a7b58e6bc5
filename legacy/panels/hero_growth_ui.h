#pragma once
// The growth panels of the hero screen: attribute training for gold, the
// cultivation book's level-up, the experience item picker, and the panels that
// only show a view (talent, rank-up, star-up, skill tip).
#include <array>
#include <cstdint>
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class HeroData;
class ItemConfig;
namespace eng {
class Animator;
}

class HeroTrainUI : public UILogicBase, public Singleton<HeroTrainUI> {
  public:
    static constexpr int32_t kSlots = 5;

    int32_t heroid = 0;
    eng::Ref<eng::Animator> animator;
    std::array<int32_t, kSlots> transCost{100, 300, 3000, 3000, 3000};
    std::array<int32_t, kSlots> transCostAdd{5, 10, 200, 500, 500};
    std::array<int32_t, kSlots> transMax{300, 100, 20, 10, 8};

    void Open(int32_t id);
    void BindPanel(UIHostBase* host) override;
    void UpdateTrain();
    void TrainClick(eng::GameObject* go);
    // Gold for the next training of slot k.
    int64_t Cost(int32_t k) const;
    // The owned hero being trained; none when it is not owned.
    HeroData* hdata() const;
};

class TalentUpUI : public UILogicBase, public Singleton<TalentUpUI> {
  public:
    static constexpr int32_t kGold = 500;

    int32_t bookID = 0;
    int32_t bookLevel = 0;

    void Open(int32_t book, int32_t level);
    void BindPanel(UIHostBase* host) override;
    void Init();
    void LevelUpClick(eng::GameObject* go);
    void YiWangClick(eng::GameObject* go);
    int32_t MaxLevel() const;
};

class LevelUpUI : public UILogicBase, public Singleton<LevelUpUI> {
  public:
    int32_t HeroId = 0;
    std::array<int32_t, 4> expitemids{100, 101, 102, 103};
    int32_t expitemid = 0;
    int32_t Expnum = 0;
    int32_t currentExpNum = 0;

    void Open(int32_t id);
    void BindPanel(UIHostBase* host) override;
    // Not bound to any widget.
    void InitRight();
    void ExpItemClick(eng::GameObject* go);
    void minClick(eng::GameObject* go);
    void maxClick(eng::GameObject* go);
    void decClick(eng::GameObject* go);
    void addClick(eng::GameObject* go);
    void AddExpConfim(eng::GameObject* go);
    void Close(eng::GameObject* go);
    void UpdateExpAdd() {}
    void UpdateCurrentExp() {}
    void tempAddExp() {}
};

class HeroTalentUI : public UILogicBase, public Singleton<HeroTalentUI> {
  public:
    int32_t heroID = 0;
    bool hasHerodata = false;  // the legacy team record knew the hero

    void Open(int32_t id);
    void BindPanel(UIHostBase* host) override;
    void Close();
};

class HeroUpUI : public UILogicBase, public Singleton<HeroUpUI> {
  public:
    int32_t heroid = 0;
    void Open(int32_t id);
    void Jinjie(eng::GameObject* go);
};

class StarUpUI : public UILogicBase, public Singleton<StarUpUI> {
  public:
    int32_t HeroID = 0;
    void Open(int32_t id);
    void StarUp(eng::GameObject*) {}
    void Close(eng::GameObject* go);
};

class SkillInfoTipUI : public UILogicBase, public Singleton<SkillInfoTipUI> {
  public:
    int32_t SkillID = 0;
    int32_t Level = 0;
    void Open(int32_t skill, int32_t level);
    void BindPanel(UIHostBase* host) override;
};
