#pragma once
// Team formation: four team slots, the owned-hero rows, the team's equipment
// cards and the leader's team skill; two small pickers; hero swaps by drag.
#include <cstdint>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "ui/ui_logic_base.h"

class HeroData;

class TeamUI : public UILogicBase, public Singleton<TeamUI> {
  public:
    static constexpr int32_t kShownSlots = 4;
    static constexpr int32_t kCardSlots = 5;

    TeamUI() = default;

    std::vector<int32_t> teamIDList;
    bool bchange = false;
    bool bReSetTeam = false;
    bool bChangeMain = false;
    int32_t addindex = 0;

    void Open(int32_t flag);
    void BindPanel(UIHostBase* host) override;
    void updateAddHeroTip();
    void initTag();
    void AddHeroClick(eng::GameObject* go);
    void AddHero(int32_t heroId);
    void TeamRemoveHero(int32_t heroId);
    void UpdateTeam() { updateAddHeroTip(); }
    void UpdateAllHeroTip();
    void ShowHeroInfo(eng::GameObject* go);
    void teamHeroClick(eng::GameObject* go);
    void updateTeamskill();
    void InitHeroItem(eng::GameObject* go, int32_t heroId);
    void UpdateHeroShow(int32_t heroId);
    void UpdateHeroEquip(int32_t heroId);
    void UpdateEquipCard();
    void EquipCardClick(eng::GameObject* go);
    // Swaps two team entries; indices outside the team list change nothing.
    void Changpos(int32_t start, int32_t end);
    void Close();
    void showTeamGuild();
    void Show() override;
    void Hide() override;
    void InitTeamHeroItem() {}
    void InitAllHero() {}
    void TagClick(eng::GameObject*) {}
    void saveCurrentTeam() {}
    void TeamSelectHeroBack(int32_t) {}

  private:
    eng::GameObject* HeroRow(int32_t heroId);
};

class SelectHeroUI : public UILogicBase, public Singleton<SelectHeroUI> {
  public:
    SelectHeroUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override { UILogicBase::BindPanel(host); }
    void SelectHero(eng::GameObject* go);
};

// Has no panel of its own: opening only stores the choice.
class SelectCardUI : public UILogicBase, public Singleton<SelectCardUI> {
  public:
    SelectCardUI() = default;
    HeroData* heroData = nullptr;
    int32_t equipIndex = 0;
    void Open(HeroData* hero, int32_t index);
    void BindPanel(UIHostBase*) override {}
    void itemClick(eng::GameObject* go);
    void close(eng::GameObject* go);
};

// A team hero figure that can be dropped on another team hero (swap) or on
// an empty slot (move).
class TeamHeroDrageDropItem : public eng::ui::UIDragDropItem {
    QORV_COMPONENT(TeamHeroDrageDropItem)
  public:
    static constexpr float kSwapTime = 0.12f;
    static constexpr float kMoveTime = 0.1f;
    static constexpr float kNearBackTime = 0.2f;
    static constexpr float kFarBackTime = 0.4f;
    static constexpr float kNear = 150;

    TeamHeroDrageDropItem() = default;
    TeamHeroDrageDropItem(const TeamHeroDrageDropItem&) = default;

    eng::Ref<TeamHeroDrageDropItem> lastsurface;
    eng::Ref<eng::GameObject> mlastparent;  // never read

    // The pointer is over `surface` (or nothing) while dragging.
    void DragOver(eng::GameObject* surface);
    // Seconds the return to the slot takes from `distance` away.
    static float BackTime(float distance) { return distance < kNear ? kNearBackTime : kFarBackTime; }
    void OnDragDropStart() override;
    void OnDrag(eng::Vector2 delta) override;
    void OnDragDropRelease(eng::GameObject* surface) override;

  private:
    void Back();
    void MoveUnder(eng::GameObject* slot, float seconds);
    void SetDepth(int delta);
};

// Marks an empty team slot that takes a dropped hero.
class TeamHeroDragContener : public eng::Component {
    QORV_COMPONENT(TeamHeroDragContener)
  public:
    TeamHeroDragContener() = default;
    TeamHeroDragContener(const TeamHeroDragContener&) = default;
};

// Lets bundles place the team slot components by type name.
void RegisterTeamDragComponentTypes();
