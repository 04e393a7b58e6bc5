#pragma once
// The reward pop-up: a confetti burst and either a newly won hero's portrait
// or a grid of received items. A tap on the background closes it and runs
// the caller's follow-up.
#include <cstdint>
#include <vector>

#include "core/singleton.h"
#include "engine/callback.h"
#include "ui/ui_logic_base.h"

class Timer;

struct RewardData {
    int32_t type = 0;  // 2 item, 3 hero; other values show an empty slot
    int32_t id = 0;
    int32_t num = 0;
};

class GetItemPopUI : public UILogicBase, public Singleton<GetItemPopUI> {
  public:
    static constexpr float kCloseTime = 0.2f;

    GetItemPopUI() = default;

    std::vector<::RewardData> RewardData;
    eng::Action backAction;

    void Open(std::vector<::RewardData> rewards, eng::Action back);
    void BindPanel(UIHostBase* host) override;
    void Close(eng::GameObject* go);
    void OnCloseTimer(Timer* timer);

  private:
    void BuildContent(UIHostBase* host);
};
