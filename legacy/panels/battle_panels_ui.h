#pragma once
// Panels of the older battle screen: the pause panel with the run's picked
// skills, the result, two boss panels that only open, the revive offer and
// the ad-boost offer. None is registered: opened by name they show their
// bundle; bound, they behave as below.
#include <cstdint>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

namespace eng::ui {
class UILabel;
class UISlider;
}  // namespace eng::ui

class BattlePauseUI : public UILogicBase, public Singleton<BattlePauseUI> {
  public:
    BattlePauseUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void Continue(eng::GameObject* go);
    // A skill row: its description below the list.
    void RowClick(eng::GameObject* go);
};

class BattleResultUI : public UILogicBase, public Singleton<BattleResultUI> {
  public:
    static constexpr int32_t kStageSelectBelowMap = 20;
    BattleResultUI() = default;
    bool bwin = false;
    bool bfirst = false;
    void Open(bool win);
    void BindPanel(UIHostBase* host) override;
    void TouchClick(eng::GameObject* go);
};

class BossBoxOpenUI : public UILogicBase, public Singleton<BossBoxOpenUI> {
  public:
    BossBoxOpenUI() = default;
    bool bopen = false;
    void Open();
};

class BossShowUI : public UILogicBase, public Singleton<BossShowUI> {
  public:
    BossShowUI() = default;
    int32_t bossid = 0;
    void Open(int32_t boss);
};

class FuhuoUI : public UILogicBase, public Singleton<FuhuoUI> {
  public:
    static constexpr const char* kAdScene = "Fuhuo";
    FuhuoUI() = default;
    int32_t ctime = 6;
    eng::Ref<eng::ui::UILabel> countdown;
    bool pause = false;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void VideoClick(eng::GameObject* go);
};

class GetAdBuffUI : public UILogicBase, public Singleton<GetAdBuffUI> {
  public:
    GetAdBuffUI() = default;
    int32_t OpenType = 1;
    void Open(int32_t type);
    void BindPanel(UIHostBase* host) override;
};

// A plain record nothing creates or reads.
struct ExpEffect {
    int32_t exp = 0;
    int32_t Level = 0;
    int32_t addexp = 0;
    float maxv = 0;
    eng::Ref<eng::ui::UISlider> slider;
};
