#pragma once
// The run-wide skill pick: three skills offered from the battle skill table,
// one picked. It has no panel-type value, so `Open` shows nothing; its bundle
// carries its own name.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/tables.h"
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class SelectSkillUI : public UILogicBase, public Singleton<SelectSkillUI> {
  public:
    static constexpr const char* kName = "SelectSkillUI";
    static constexpr const char* kAdScene = "SelectSkill";
    static constexpr int32_t kTrialMap = 200;
    static constexpr int32_t kButtonText = 10072;
    SelectSkillUI() = default;

    std::array<int32_t, 3> sid{};  // the offered ids, 0 for none
    int32_t lastshowtype = 0;
    std::vector<std::shared_ptr<BattleSkillConfig>> configList;

    void Open();
    void BindPanel(UIHostBase* host) override;
    // Draws three offers; a slot left without a candidate is hidden and offers nothing.
    void ResetSkill();
    void movieBack();
    void ClickItem(eng::GameObject* go);
    void close(eng::GameObject* go);

  private:
    void Candidates(int32_t map);
};
