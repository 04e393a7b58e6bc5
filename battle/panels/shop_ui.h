#pragma once
// The in-run shop: three offers (a potion and two skills in the first set),
// bought with run gold; a paid re-roll whose price grows, an advertised
// re-roll of top-quality skills, a hide button and the close that hands the
// card back to the run.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/run/battle_screen.h"
#include "core/singleton.h"
#include "ui/ui_logic_base.h"

class SkillConfig;
class CardBase;

class ShopUI : public UILogicBase, public TapPanel, public Singleton<ShopUI> {
  public:
    struct Shopdata {
        int32_t ID = 0;    // a card id for a potion, a skill id for a skill
        int32_t type = 0;  // 1 potion, 2 skill
    };

    static constexpr int32_t kPotionPrice = 10;
    // The hero buff that makes the first set of an opening free.
    static constexpr int32_t BuffType_shop_first_free = 59;
    // The hero buff that strengthens potions.
    static constexpr int32_t BuffType_yaoshui_up = 20;
    // Game seconds between two accepted re-roll taps.
    static constexpr float kRefreshInterval = 2.0f;

    ShopUI() = default;

    // The row card that opened the shop (null from a random event); stored only.
    std::shared_ptr<CardBase> shopCard;
    std::vector<int32_t> skillidList;
    int32_t reTimes = 1;
    float lasttime = -1000.0f;
    std::array<int32_t, 2> itemidList{9, 9};
    int32_t tempnum = 0;
    bool bFirst = false;
    std::array<Shopdata, 3> shopdataList{};

    void Open(std::shared_ptr<CardBase> card = nullptr);
    void OpenForCard(std::shared_ptr<CardBase> card) override { Open(std::move(card)); }
    void BindPanel(UIHostBase* host) override;
    void InitSkillIDList();
    void ReInitData(bool bfirst, bool bad);
    void ItemClick(eng::GameObject* go);
    void RefreshClick(eng::GameObject* go);
    void ReADClick(eng::GameObject* go);
    void ADBack();
    void Close(eng::GameObject* go);

    // The shop's panel object exists, shown or hidden: the run then refuses
    // row and skill taps and shows the shop again (ShowAgain).
    bool HasPanel() const { return static_cast<bool>(rootObject); }
    void ShowAgain();

    // The price of an offer without the first-set discount.
    static int32_t BasePrice(const Shopdata& data);
    static int32_t SkillPrice(int32_t quality);
    // The paid re-roll's price for the current count.
    int32_t RefreshPrice() const { return 5 * (reTimes + 1) + 40; }

  private:
    // The first-set discount applies; plays the buff's cue when it does.
    bool FirstFree();
    void ShowOffer(int i, bool free);
    void HideClick(eng::GameObject* go);
};
