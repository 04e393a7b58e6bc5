#pragma once
// Unlock notices: banners that slide in from the top, one every 2.5 s, for a
// stage opened (kind 1), an achievement reached (2) or a hero won (3).
#include <cstdint>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class NewOpenTipUI : public UILogicBase, public Singleton<NewOpenTipUI> {
  public:
    static constexpr float kSlideOutAfter = 2.0f;
    static constexpr float kNextAfter = 2.5f;

    NewOpenTipUI() = default;
    void AddNewTip(int32_t type, int32_t id);
    void Open();
    void BindPanel(UIHostBase* host) override;
    void Init();

    // First in, first out: entry 0 is the oldest.
    std::vector<int32_t> typeList;
    std::vector<int32_t> idList;

  private:
    void Slide(eng::Vector3 from, eng::Vector3 to);
    void AfterShown();
    int seq_ = 0;
};
