/*
 * Declares four singleton panels along with their constants and state. ActivityUI tracks a
 * selection and a timed picture change, and ChangeMapUI holds a choice until it is confirmed.
 * JingJiChangUI declares no data members and works on shared game data instead. Methods with empty
 * bodies here have no effect when called.
 */
#pragma once
// Mode select with its rotating boss picture, the (empty) boss list, the
// arena and its map choice.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class ActivityUI : public UILogicBase, public Singleton<ActivityUI> {
  public:
    // Map started by GotoJingjichang; the arena panel's own battle button uses
    // JingJiChangUI::kMapId.
    static constexpr int32_t kArenaMapId = 100;
    // Seconds between two picture changes.
    static constexpr float kPictureTime = 3;
    ActivityUI() = default;

    int32_t selectIndex = 1;
    // Number of the picture now showing, 1 to 4; RotatePicture needs it to avoid a repeat.
    int32_t kongjianindex = 1;
    // The marker that Select moves from item to item; null when the bundle has none.
    TransformRef selectTrans;
    // Seconds left until the next change; the change happens once it drops below zero.
    float showtime = 0;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void GotoJingjichang();
    void OpenBossList();
    void PlayClick(eng::GameObject*) {}
    void shilaimuOpen() {}
    void Show() override;
    void Hide() override;
    // The next picture after `shown` for a draw of 1..4: never the same one twice.
    static int32_t NextPicture(int32_t shown, int32_t draw);

  private:
    void Select(eng::GameObject* item, int32_t index);
    void RotatePicture();
};

class BossListUI : public UILogicBase, public Singleton<BossListUI> {
  public:
    BossListUI() = default;
    TransformRef selectTrans;
    eng::Ref<eng::GameObject> BossModelObj;
    int32_t lastBossID = 0;
    void Open();
    void BindPanel(UIHostBase* host) override { UILogicBase::BindPanel(host); }
    void UpdateBoss() {}
    void updateTimes() {}
    void bossInfo(eng::GameObject*) {}
    void GotoBattle(eng::GameObject*) {}
    void Close() { CloseUI(); }
};

class JingJiChangUI : public UILogicBase, public Singleton<JingJiChangUI> {
  public:
    static constexpr int32_t kMapId = 1000;
    // Gold taken when the player agrees to change the opponents.
    static constexpr int32_t kChangeCost = 200;
    JingJiChangUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void UpdateMaptip();
    void ChangeMapOpen(eng::GameObject* go);
    void ChangeShilianHero(eng::GameObject* go);
    // The answer of the 200-gold question.
    void ChangeAnswer(bool yes);
    void teamHeroClick(eng::GameObject* go);
    void ShiLianHeroClick(eng::GameObject* go);
    void GotoBattle(eng::GameObject* go);
    void Close();
    void InitMyTeam() {}
    void InitShilIanTeam() {}
};

class ChangeMapUI : public UILogicBase, public Singleton<ChangeMapUI> {
  public:
    static constexpr int32_t kMaps = 3;
    ChangeMapUI() = default;
    // The pending map, counted from 0; it reaches ShiLianData when OK is pressed.
    int32_t lastindex = 0;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void InitShow(int32_t index);
    void Click(eng::GameObject* go);
    void OK(eng::GameObject* go);
    void Close(eng::GameObject* go);
};
