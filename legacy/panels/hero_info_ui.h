/*
 * Declares two singleton panels, one for a single hero's details and one for the roster that leads
 * to it. The details panel keeps its selection, its found objects and its point-adding state in
 * public members. Object references are held through Ref types and may be empty, so they are
 * tested before use. The hold state and the free points are shared by the press handler and the
 * private per-frame step.
 */
#pragma once
// The hero details panel (five tabs and the list of owned heroes on its left)
// and the hero roster.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

namespace eng {
class Animator;
namespace ui {
class UILabel;
}
}  // namespace eng

class HeroInfoUI : public UILogicBase, public Singleton<HeroInfoUI> {
  public:
    static constexpr int32_t kTabs = 5;
    // Seconds of holding before repeats can start. It is added on top of kRepeatEvery, so the
    // first repeat comes after 0.5 + 0.15 = 0.65 seconds.
    static constexpr float kRepeatAfter = 0.5f;
    static constexpr float kRepeatEvery = 0.15f;

    HeroInfoUI() = default;

    // Zero stands for no choice yet and is replaced by the first owned hero when the left list is
    // built.
    int32_t heroID = 0;
    int32_t currentTab = 0;
    std::array<TransformRef, kTabs> tabTrans{};
    std::array<eng::Ref<eng::GameObject>, kTabs> tabinfoGameObj{};
    TransformRef LeftSelectTrans;
    TransformRef selectTrans;
    int32_t leftpointnum = 0;
    eng::Ref<eng::ui::UILabel> leftPointLabel;
    // Points added per attribute row but not yet confirmed; cancelling sets them back to zero.
    std::array<int32_t, 3> pointaddtemp{};
    // The attribute row being held, or -1 for none.
    int32_t lastPressIndex = -1;
    // Time of the last repeat. Right after a press it lies in the future, by kRepeatAfter.
    float lastPressTime = 0;
    int32_t currentSkillID = 0;
    std::array<std::string, 5> randomAni = {"", "", "Runshow", "weapon_show", "Debuff_Stun"};
    eng::Ref<eng::Animator> animator;
    std::vector<eng::Ref<eng::GameObject>> EquipObjList;

    void Open(int32_t id);
    void ChongZhiBack() {}
    void BindPanel(UIHostBase* host) override;
    void Close();
    void tabClick(eng::GameObject* go);
    void tabChange(int32_t tab);
    void LeftHeroClick(eng::GameObject* go);
    void PointAddClick(eng::GameObject* go);
    void PointAddPress(eng::GameObject* go, bool pressed);
    void PointAddCancle(eng::GameObject* go);
    void PointAddOK(eng::GameObject*) {}
    void HeroEquipItemClick(eng::GameObject*) {}
    void SkillClick(eng::GameObject* go);
    void SkillLevelUpClick(eng::GameObject* go);
    void StarUpClick(eng::GameObject*) {}
    void LevelUpClick(eng::GameObject* go);
    void HeroClickEffect(eng::GameObject* go);
    void ChongZhiClick(eng::GameObject*) {}
    void xunlianClick(eng::GameObject*) {}
    void YiWangSkillClick(eng::GameObject*) {}
    void EquipBagItemClick(eng::GameObject* go);
    void XiuLianStudyClick(eng::GameObject* go);
    void Showfight(int32_t last, int32_t current);
    void HeroExpAndLevelUpdate() {}
    void XiuLianLevelUpBack(int32_t) {}
    void XiuLianYiWangBack(int32_t) {}
    void XiuLianBookSelectBack(int32_t) {}
    bool bequipRedPoint() { return false; }
    bool checkReadBook() { return false; }
    bool bReadBookRed() { return false; }
    // The shown hero's figure, its life, attack and defence at its level, and
    // its skills' pictures, which the binding leaves to the bundle.
    void ShowHero();

  private:
    void BuildLeftList();
    void FrameStep();
    // Callers check for free points first; this method checks only the row.
    void AddPoint(int32_t row);
};

class HeroListUI : public UILogicBase, public Singleton<HeroListUI> {
  public:
    HeroListUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void UnLockHero(int32_t heroId);
    void itemClick(eng::GameObject* go);
    void InitHeroList() {}

  private:
    void FillCell(eng::GameObject* cell, bool owned, int32_t heroId);
};
