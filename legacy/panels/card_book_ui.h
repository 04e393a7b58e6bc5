#pragma once
// The collection screens: the card collection (with its hidden reward and
// attribute help), the reveal of one card, and the pick of a skill book.
#include <cstdint>
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class ItemData;

class CardUI : public UILogicBase, public Singleton<CardUI> {
  public:
    static inline const std::string kPaidKey = "cardcaidan";
    static constexpr int32_t kTaps = 6;  // quick taps after the first
    static constexpr float kQuick = 0.5f;
    static constexpr int32_t kDiamonds = 200;

    int32_t clickindex = 0;
    float clicktime = -1000;  // game time of the last tap on the hidden label

    void Open();
    void BindPanel(UIHostBase* host) override;
    void LabelClick(eng::GameObject* go);
    // The collection's order: higher quality first, then the larger count.
    static bool sortList(const ItemData& a, const ItemData& b);
};

class CardAttUI : public UILogicBase, public Singleton<CardAttUI> {
  public:
    void Open();
    void BindPanel(UIHostBase* host) override;
};

class ShowCardUI : public UILogicBase, public Singleton<ShowCardUI> {
  public:
    static constexpr int32_t kEventValue = 100000;
    int32_t cardID = 0;
    void Open(int32_t itemId);
    void BindPanel(UIHostBase* host) override;
};

class BookSelectUI : public UILogicBase, public Singleton<BookSelectUI> {
  public:
    int32_t HeroID = 0;
    void Open(int32_t hero);
    // Not bound to any widget.
    void ItemClick(eng::GameObject* go);
    void Close(eng::GameObject* go);
};
