#pragma once
// The free timed gift, the bag by tab, and the box bought for diamonds that
// reveals its rewards one by one.
#include <cstdint>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

namespace legacy {
// `count` copies of `coin` burst out at `from` and fly to the hub's counter at
// `counterPath`; without the hub they only burst out.
void CoinBurst(eng::GameObject* coin, eng::GameObject* from, const std::string& counterPath, int32_t count);
}  // namespace legacy

class OpenGiftUI : public UILogicBase, public Singleton<OpenGiftUI> {
  public:
    static constexpr int32_t kDiamondAbove = 59;
    static constexpr int32_t kDiamonds = 10;
    static constexpr int32_t kGold = 200;

    bool bopen = false;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void OpenGift(eng::GameObject* go);
};

class PackageUI : public UILogicBase, public Singleton<PackageUI> {
  public:
    static constexpr int32_t kTabs = 4;

    std::vector<eng::Ref<eng::GameObject>> EquipObjList;

    void BindPanel(UIHostBase* host) override;
    void TabClick(eng::GameObject* go);
    void InitGrad(int32_t tab);
    void UpdateItem(int32_t uid);
    void SellItem(int32_t uid);
    void BagItemClick(eng::GameObject* go);
    void Close();
};

struct RewardItem {
    int32_t type = 2;  // 1 hero, 2 item, 3 diamonds
    int32_t id = 0;    // for diamonds, the item shown
    int32_t num = 1;
};

class OpenBoxUI : public UILogicBase, public Singleton<OpenBoxUI> {
  public:
    static inline const std::string kName = "OpenBoxUI";
    static constexpr int32_t kPrice = 100;
    static constexpr int32_t kForgeMaterial = 106;
    static constexpr int32_t kDiamondShown = 2002;
    static constexpr int32_t kDiamondReward = 20;
    static constexpr float kStep = 175;

    int32_t boxid = 0;
    bool bMoviemodel = false;
    bool bzuanshi = false;
    int32_t boxState = 1;
    int32_t itemnum = 0;
    std::vector<eng::Ref<eng::GameObject>> itemlist;
    std::vector<RewardItem> rewardList;

    void Open(int32_t, bool, bool) {}
    void BindPanel(UIHostBase* host) override;
    void BoxClick(eng::GameObject* go);
    void BoxEffect();
    // Draws, pays and grants the rewards.
    void OpenItem();
    int32_t GetHeroID();
    int32_t GetCard();
    int32_t GetCard(int32_t type);

  private:
    void ShowLeft();
    void RevealNext();
};
