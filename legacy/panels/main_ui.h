#pragma once
// The earlier meta game's home hub: the money counters, the walking team
// heroes, the blacksmith figure and the gift button. Most of its entries are
// operations other panels call.
#include <cstdint>

#include "core/game_event_mgr.h"
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class UILabelCount;
namespace eng {
class Animator;
}

// A hub hero that walks to where it is sent.
class MainHeromono : public eng::Component {
    QORV_COMPONENT(MainHeromono)
  public:
    enum PlayerState : int32_t { idle = 0, move = 1, attack = 2, death = 3 };

    MainHeromono() = default;
    MainHeromono(const MainHeromono&) = default;

    float _charMS = 130;
    PlayerState _playerState = idle;
    eng::Vector3 _goalPos;
    eng::Ref<eng::Animator> animator;
    float size = 130;

    void SetMovePos(float x, float y, float z);
    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void PlayAnim(const char* state);
};

// Remembers the hub hero under the pointer; nothing adds it or reads it.
class MainHeroMgr : public eng::Component {
    QORV_COMPONENT(MainHeroMgr)
  public:
    MainHeroMgr() = default;
    MainHeroMgr(const MainHeroMgr&) = default;
    eng::Ref<MainHeromono> mainhero;
};

class MainUI : public UILogicBase, public Singleton<MainUI> {
  public:
    static constexpr int32_t kTeamFigures = 4;
    static constexpr int32_t kGiftReadyBelow = 11;

    MainUI() = default;

    eng::Ref<UILabelCount> goldLabelCount;
    eng::Ref<UILabelCount> diamodLabelCount;
    eng::Ref<MainHeromono> currentMainHero;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void Destroy() override;
    void CloseUI() override;

    void UpdateMoney(const EventArg& arg);
    void Onpause();
    void UpdateTeamHeroShow();
    void UpdateTeamHeroWeaponShow(int32_t heroId);
    void InitNpc();
    void NpcClick(eng::GameObject* go);
    void OpenGift(eng::GameObject* go);
    void UpdateGift();
    void OpenBuy(eng::GameObject* go);
    void OpenWorld(eng::GameObject* go);
    void zhaomuOpen(eng::GameObject* go);
    void ShowHero(eng::GameObject* go);
    void ShowTeam(eng::GameObject* go);
    void OpenBag(eng::GameObject* go);
    void HeroClick(eng::GameObject* go);
    void BgClick(eng::GameObject* go);
    void effectClick(eng::GameObject* go);
    void ShowGuild() {}
    void UpdateRedPoint() {}

    // Where a team slot's figure stands, and its x scale.
    static eng::Vector3 SlotPosition(int32_t slot);
    static float SlotScaleX(int32_t slot);

  private:
    void Bounce(eng::GameObject* go, float from);
    void SetShadow(MainHeromono* hero, float r);
};
