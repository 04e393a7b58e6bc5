#pragma once
// The equipment screens of the bag: the details of one piece (with selling
// and decomposing), its upgrade for iron and gold, the bulk decompose by
// quality, and the blacksmith with its forge.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/singleton.h"
#include "engine/object.h"
#include "save/item_data.h"
#include "ui/ui_logic_base.h"

namespace legacy {
inline constexpr int32_t kIron = 104;
inline constexpr int32_t kBookPaper = 105;
inline constexpr int32_t kForgeMaterial = 106;
inline constexpr int32_t kGoldShown = 2001;
}  // namespace legacy

class EquipInfoUI : public UILogicBase, public Singleton<EquipInfoUI> {
  public:
    int32_t EquipUID = 0;
    int32_t OpenType = 1;  // 1 hero details, 3 bag, 4 shop, 5 shown only
    bool bupdate = false;

    void Open(int32_t uid, int32_t kind);
    void ShopOpen(const ItemData& item);
    void ItemShow(const ItemData& item);
    void LevelUpdate() { bupdate = true; }
    void BindPanel(UIHostBase* host) override;
    void EquipClick(eng::GameObject* go);
    void UpClick(eng::GameObject* go);
    void Close(eng::GameObject* go);
    // Not bound to any widget.
    void SellClick(eng::GameObject* go);
    void FenjieClick(eng::GameObject* go);
    // The piece shown: a copy given by the shop or the viewer, else the
    // inventory entry of EquipUID (none when it is gone).
    ItemData* idata();
    // The piece's picture, name, upgrade level and attributes, which the
    // binding leaves to the bundle.
    void ShowPiece();

  private:
    std::optional<ItemData> shown_;
};

class EquipUpUI : public UILogicBase, public Singleton<EquipUpUI> {
  public:
    static constexpr int32_t kMaxLevel = 10;
    static constexpr int32_t kGold = 100;

    int32_t EquipUID = 0;
    bool bupdate = false;

    void Open(int32_t uid);
    void BindPanel(UIHostBase* host) override;
    void UpdataInfo();
    void UpClick(eng::GameObject* go);
    void Close(eng::GameObject* go);
    ItemData* idata() const;
    // The attribute of `item` at upgrade level `level`.
    static int32_t AttAt(const ItemData& item, int32_t level);
};

class FenjieUI : public UILogicBase, public Singleton<FenjieUI> {
  public:
    int32_t GeNum = 0;
    bool bhavezi = false;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void ItemClick(eng::GameObject* go);
    void UpdateNum();
    void OK(eng::GameObject* go);
    void Ok2();

  private:
    bool SwitchOn(int32_t quality) const;
    std::vector<int32_t> SelectedUIDs() const;
};

class TiejiangUI : public UILogicBase, public Singleton<TiejiangUI> {
  public:
    static constexpr int32_t kBoxDiamonds = 100;

    void Open();
    void BindPanel(UIHostBase* host) override;
    void UpdateNum();
    void DuanzaoClick(eng::GameObject* go);
    void OpenBox(eng::GameObject* go);
    void Close();
};

class DuanzaoUI : public UILogicBase, public Singleton<DuanzaoUI> {
  public:
    bool bLock = false;
    std::optional<ItemData> idata;  // the forge result; nothing makes one

    int32_t IronCost() const { return bLock ? 2 : 1; }
    int32_t GoldCost() const { return bLock ? 300 : 200; }

    void Open();
    void BindPanel(UIHostBase* host) override;
    void updateUse();
    void LockClick(eng::GameObject* go);
    void DuanzaoClick(eng::GameObject* go);
    void OkClick(eng::GameObject* go);
    void Close(eng::GameObject* go);
    void ShowGet();
};
