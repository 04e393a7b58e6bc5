#pragma once
// The older battle screen's upgrade panel: five upgrade entries of the run
// (hero and class unlocks, gold, positions, a video for gold) and a unit tab
// that shows nothing of its own.
#include <array>
#include <cstdint>
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class UpgreadeUI : public UILogicBase, public Singleton<UpgreadeUI> {
  public:
    static constexpr int32_t kEntries = 5;
    static constexpr int32_t kLevels = 12;
    UpgreadeUI() = default;
    int MaxHeroNum = 11;
    bool binititem = false;
    // Gold cost of each upgrade step: four entries of twelve levels.
    int32_t upgold[4][kLevels] = {
        {0, 1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 512000, 512000},
        {0, 500, 5000, 10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000},
        {0, 500, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 512000, 512000},
        {0, 1000, 5000, 10000, 20000, 40000, 80000, 16000, 128000, 256000, 512000, 1024000},
    };
    static const std::array<std::string, kEntries> kEntryNames;
    static const std::array<std::string, kEntries> kEntryDescs;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void ShowUPItem(eng::GameObject* go);
    void ShowHero(eng::GameObject* go);
    void ShowUpView();
    void ShowHeroView() {}
    void InitHeroItem() {}
    void HeroItemClick(eng::GameObject*) {}
    void UpItemClick(eng::GameObject*) {}
    void InitUpItem(eng::GameObject* item, int32_t entry, int32_t level);
    // The cost of an entry at a level; 0 outside the table.
    int32_t Cost(int32_t entry, int32_t level) const;
    void UpdataItemGold(eng::GameObject*, int32_t) {}
    void ADBack();
    void UpdateUpItem();
    bool BUPItemGood() const;
    void ShowTipHeroUI(eng::GameObject* go);
};
