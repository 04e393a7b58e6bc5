/*
 * Keeps the prices and the small state of three singleton panels. Prices and amounts lie in
 * parallel arrays read with one index, so a pack or key must be changed in each array at the same
 * position.
 */
#pragma once
// Trading the player's currencies: the shop (diamonds for gold, the video
// boxes, the hero box, the video hero), keys for bones, and the 200-gold
// attribute reset.
#include <array>
#include <cstdint>
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class BuyUI : public UILogicBase, public Singleton<BuyUI> {
  public:
    static constexpr int32_t kHero = 8;
    static constexpr int32_t kHeroBoxPrice = 300;

    std::array<int32_t, 4> buygem{0, 160, 330, 680};
    // Diamond prices by pack number, shared by the gold and the bone packs. Entry 0 is a filler,
    // which lets the cell names start at 1.
    std::array<int32_t, 5> usegem{0, 30, 80, 150, 300};
    std::array<int32_t, 5> goldnum{0, 500, 1500, 3000, 7000};
    std::array<int32_t, 4> bonenum{0, 500, 1500, 5500};
    float buytime = 0;
    int32_t freeIndex = 0;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void MovieHero(eng::GameObject* go);
    void MovieBox1(eng::GameObject* go);
    void MovieBox2(eng::GameObject* go);
    void HeroBox(eng::GameObject* go);
    void BuyGold(eng::GameObject* go);
    // Not bound to any widget.
    void BuyBone(eng::GameObject* go);
    void BuyDiamond(eng::GameObject* go);
    void ShowHero8(eng::GameObject* go);
    void Close();

  private:
    void MovieBox(int32_t box, const std::string& scene, int32_t boxId);
};

class BuyKeyUI : public UILogicBase, public Singleton<BuyKeyUI> {
  public:
    static inline const std::string kName = "BuyKeyUI";
    static constexpr int32_t kFirstKey = 1003;

    int32_t keyid = kFirstKey;
    // The index into key1 and key10, worked out from keyid in BindPanel.
    int32_t temp = 0;
    std::array<int32_t, 3> key1{300, 1000, 3000};
    // Ten keys cost as much as nine single ones: 2700 against 300 each.
    std::array<int32_t, 3> key10{2700, 9000, 27000};

    // Only stores the id. BindPanel reads it, so this call must come before the panel is bound.
    void Open(int32_t key) { keyid = key; }
    void BindPanel(UIHostBase* host) override;
    void Buy1(eng::GameObject* go);
    void Buy10(eng::GameObject* go);
    void Close(eng::GameObject* go);

  private:
    bool KnownKey() const { return temp >= 0 && temp < static_cast<int32_t>(key1.size()); }
    void Buy(int32_t price, int32_t count);
};

class ChongZhiUI : public UILogicBase, public Singleton<ChongZhiUI> {
  public:
    static constexpr int32_t kPrice = 200;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void Confim(eng::GameObject* go);
    void Cancle(eng::GameObject* go);
};
