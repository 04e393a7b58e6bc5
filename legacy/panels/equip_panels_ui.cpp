/*
 * Runs the equipment panels: details with selling and breaking down, upgrading, bulk breakdown,
 * the blacksmith with its forge, and the choice between a new and a worn piece during a run. The
 * panels for owned pieces share the inventory in GameData and hold a uid, which they look up again
 * on use because entries can move. Paid actions check the costs first, then take them, then change
 * the piece and have the bag redrawn. Confirmation boxes answer through a callback, so work after
 * a question sits inside it.
 */
#include "legacy/panels/equip_panels_ui.h"

#include <algorithm>
#include <limits>
#include <string>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "core/audio_tools.h"
#include "engine/log.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "legacy/panels/equip_tip_info_ui.h"
#include "legacy/panels/gift_bag_box_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_services.h"
#include "save/game_data.h"
#include "ui/get_item_pop_ui.h"
#include "ui/language.h"
#include "ui/message_box_ui.h"
#include "ui/panel_manager.h"
#include "ui/pop_word_ui.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

using eng::GameObject;
using eng::Vector3;

namespace {

const eng::Color kWhite(1, 1, 1, 1);
const eng::Color kRed(1, 0, 0, 1);

// White when the player has enough, red when not; a missing label is skipped.
void Tint(eng::Transform* t, const std::string& path, bool enough) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(t, path)) l->color = enough ? kWhite : kRed;
}

void RedToast(const std::string& text) {
    PopWordUI::Instance().Pop(text, 1, 0, 0, 1);
}

// There is no table lookup here: an entry without its row attached counts as quality 0, so it
// needs no iron to upgrade and fits no switch in the bulk breakdown.
int32_t QualityOf(const ItemData& item) {
    return item.Config ? item.Config->Quality() : 0;
}

// Without a row the type stored in the entry itself decides.
int32_t TypeOf(const ItemData& item) {
    return item.Config ? item.Config->Type() : item.Type;
}

std::string ItemName(int32_t id) {
    auto cfg = DataManager::Instance().GetItemConfig(id);
    return cfg ? cfg->Name() : std::string();
}

// The attribute's name for a table index; none past the end of the list.
std::string AttName(int32_t index) {
    const auto& names = Language::attName;
    return index >= 0 && index < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(index)]
                                                                    : std::string();
}

// Stops at the int32 limits instead of wrapping: 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Redraws the bag's cell of the first inventory entry of `itemId`, when there is one.
void RedrawBagCellOf(int32_t itemId) {
    if (const ItemData* held = GameData::Instance().GetItemDataByID(itemId))
        PackageUI::Instance().UpdateItem(held->UID);
}

}  // namespace

// --- details ------------------------------------------------------------------------

void EquipInfoUI::Open(int32_t uid, int32_t kind) {
    EquipUID = uid;
    // Drops a copy left by ShopOpen or ItemShow. idata prefers that copy, so without this the
    // panel would show the old item instead of the one with this uid.
    shown_.reset();
    OpenType = kind;
    PanelManager::Instance().CreatePanel(EUILogicType::EquipInfoUI);
}

// Keeps its own copy, so the item need not be in the inventory. Changes made through idata then
// reach the copy and not the player's entry. Type 4 also shuts out the actions that ask for type 1
// or 3.
void EquipInfoUI::ShopOpen(const ItemData& item) {
    shown_ = item;
    EquipUID = item.UID;
    OpenType = 4;
    PanelManager::Instance().CreatePanel(EUILogicType::EquipInfoUI);
}

// Works like ShopOpen, but type 5 makes BindPanel hide the attribute block as well.
void EquipInfoUI::ItemShow(const ItemData& item) {
    shown_ = item;
    EquipUID = item.UID;
    OpenType = 5;
    PanelManager::Instance().CreatePanel(EUILogicType::EquipInfoUI);
}

// Either the kept copy or the live inventory entry, null when the uid is unknown. The pointer
// holds just until the inventory changes, so fetch it again after adding or removing items.
ItemData* EquipInfoUI::idata() {
    if (shown_) return &*shown_;
    return GameData::Instance().GetItemData(EquipUID);
}

void EquipInfoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/closeButton"),
                UIHostBase::VoidDelegate::Bind(this, &EquipInfoUI::Close));
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate::Bind(this, &EquipInfoUI::Close));
    legacy::ClickSound();
    // The close buttons are bound above this test; the buttons that work on the item are bound
    // below it and so never act for an uid that was missing at opening.
    if (!idata()) {
        eng::Log::Error("ItemData null uid=" + std::to_string(EquipUID));
        CloseUI();
        return;
    }
    h->AddClick(uifind::Child(t, "info/btnGrid/equip"),
                UIHostBase::VoidDelegate::Bind(this, &EquipInfoUI::EquipClick));
    h->AddClick(uifind::Child(t, "info/btnGrid/up"),
                UIHostBase::VoidDelegate::Bind(this, &EquipInfoUI::UpClick));
    legacy::SetActive(t, "info/btnGrid", true);
    legacy::SetActive(t, "info/btnGrid2", false);
    // Starts clean for each opening; EquipUpUI::Close sets it when the upgrade panel was opened
    // from here.
    bupdate = false;
    if (OpenType == 5) legacy::SetActive(t, "info/attchange", false);
}

// Needs both the panel and the item's row, and otherwise leaves the texts as they are.
void EquipInfoUI::ShowPiece() {
    eng::Transform* t = transform.get();
    const ItemData* item = idata();
    if (!t || !item || !item->Config) return;
    UITools::SetItem(item, uifind::Child(t, "info/name"), uifind::Child(t, "info/item/icon"),
                     uifind::Child(t, "info/item/quality"), uifind::Child(t, "info/item"));
    legacy::SetLabel(t, "info/level", Language::qianghuadengji + " +" + std::to_string(item->Level));
    // The first attribute rises with the level as the upgrade panel shows it; the others stay.
    const auto& types = item->Config->Att_type();
    const auto& values = item->Config->Att_value();
    std::string atts;
    // Builds one line such as "A +80  B +5", with two spaces between attributes. The type list
    // sets the length; a type without a value beside it shows +0.
    for (int32_t i = 0; types.InRange(i); ++i) {
        const int32_t v = i == 0 ? EquipUpUI::AttAt(*item, item->Level) : values.InRange(i) ? values[i] : 0;
        atts += (atts.empty() ? "" : "  ") + AttName(types[i]) + " +" + std::to_string(v);
    }
    if (!atts.empty()) legacy::SetLabel(t, "info/attchange/desc", atts);
}

void EquipInfoUI::EquipClick(GameObject* go) {
    if (OpenType != 1) return;
    Close(go);
    AudioTools::PlaySound("n_equip_soundpkg");
}

// Passes the uid alone. The upgrade panel looks in the inventory and not at a kept copy, so for an
// item the player does not own it logs an error and closes itself.
void EquipInfoUI::UpClick(GameObject*) {
    EquipUpUI::Instance().Open(EquipUID);
}

void EquipInfoUI::Close(GameObject*) {
    legacy::SetActive(transform.get(), "bg", false);
    CloseUI();
    // Just a panel opened with type 3 refreshes the bag cell, and just after the upgrade panel has
    // been closed over it.
    if (bupdate && OpenType == 3) PackageUI::Instance().UpdateItem(EquipUID);
}

void EquipInfoUI::SellClick(GameObject*) {
    const ItemData* item = idata();
    if (!item || !item->Config) return;
    const int32_t count = item->GetNum();
    // The whole stack is sold at once: 5 items at 30 gold each give 150. The product is taken in
    // 64 bits before it is clamped.
    const int32_t gold = Clamp32(static_cast<int64_t>(item->Config->Sellgold()) * count);
    const int32_t uid = EquipUID;
    const std::string text = Language::quedingmaichu + item->Config->Name() + "x" + std::to_string(count) +
                             "\n" + Language::GetLanguage(Language::huode) +
                             Language::GetLanguage(Language::jinbi) + "x" + std::to_string(gold);
    // The answer comes later, when the item pointer may be stale. The callback therefore carries
    // uid, count and gold by value and pays exactly the sum named in the question.
    MessageBoxUI::Instance().OpenMassageConfim(text, ActionBoolBack([this, uid, count, gold](bool yes) {
                                                   if (!yes) return;
                                                   auto& gd = GameData::Instance();
                                                   gd.AddGold(gold);
                                                   gd.RemoveItemByUID(uid, count);
                                                   eng::Transform* t = transform.get();
                                                   // Started before CloseUI, since both its source
                                                   // objects are looked up under this panel.
                                                   legacy::CoinBurst(uifind::Child(t, "burst/gold"),
                                                                     uifind::Child(t, "info"),
                                                                     "TR/Panel/Button1", 100);
                                                   CloseUI();
                                                   PackageUI::Instance().SellItem(uid);
                                                   AudioTools::PlaySound("coin_drop1_soundpkg");
                                               }));
}

// Works for panels opened with type 3. The yield is worked out before the entry is removed,
// because item points into the inventory and must not be read afterwards.
void EquipInfoUI::FenjieClick(GameObject*) {
    if (OpenType != 3) return;
    const ItemData* item = idata();
    if (!item) return;
    auto& gd = GameData::Instance();
    const int32_t uid = EquipUID;
    int32_t yielded = 0, amount = 0;
    if (TypeOf(*item) == 8) {
        yielded = legacy::kBookPaper;
        // One paper for each copy, and the whole stack goes: 4 books give 4 papers.
        amount = item->GetNum();
        gd.RemoveItemByUID(uid, amount);
    } else if (TypeOf(*item) == 7) {
        yielded = legacy::kIron;
        // A piece of quality 2 at level 3 gives 2 + 3 = 5 iron. The bulk panel counts the quality
        // alone.
        amount = QualityOf(*item) + item->Level;
        gd.RemoveItemByUID(uid, 1);
    } else {
        return;  // only books and equipment break down
    }
    if (amount > 0) gd.AddItem(yielded, amount);  // a new entry of 0 would count as one
    PopWordUI::Instance().Pop(Language::GetLanguage(Language::huode) + ":" + ItemName(yielded) + "x" +
                              std::to_string(amount));
    RedrawBagCellOf(yielded);
    CloseUI();
    // The entry has already left the inventory here, so the bag gets the uid copied at the start.
    PackageUI::Instance().SellItem(uid);
    AudioTools::PlaySound("xunlian_soundpkg");
}

// --- upgrade ------------------------------------------------------------------------

void EquipUpUI::Open(int32_t uid) {
    EquipUID = uid;
    PanelManager::Instance().CreatePanel(EUILogicType::EquipUpUI);
}

ItemData* EquipUpUI::idata() const {
    return GameData::Instance().GetItemData(EquipUID);
}

// The first attribute at a given level. Each level adds a fifth of the base value, cut to a whole
// number but at least 1, and the steps do not compound. Base 50 has step 10 and reaches 80 at
// level 3; base 3 would have step 0, gets 1, and reaches 6 at level 3. An item without a row or
// values has base 0 and gains 1 a level.
int32_t EquipUpUI::AttAt(const ItemData& item, int32_t level) {
    const int32_t a = item.Config && item.Config->Att_value().InRange(0) ? item.Config->Att_value()[0] : 0;
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(a * 0.2));
    return Clamp32(a + step * level);
}

void EquipUpUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/closeButton"),
                UIHostBase::VoidDelegate::Bind(this, &EquipUpUI::Close));
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate::Bind(this, &EquipUpUI::Close));
    // An unknown uid closes the panel before the upgrade button is bound or any text is filled.
    if (!idata()) {
        eng::Log::Error("EquipUpUI ItemData null uid=" + std::to_string(EquipUID));
        CloseUI();
        return;
    }
    bupdate = false;
    h->AddClick(uifind::Child(t, "info/up"), UIHostBase::VoidDelegate::Bind(this, &EquipUpUI::UpClick));
    UpdataInfo();
}

// Runs at opening and again after each upgrade, so level, attribute and costs come from the
// current entry every time.
void EquipUpUI::UpdataInfo() {
    eng::Transform* t = transform.get();
    const ItemData* item = idata();
    if (!t || !item) return;
    UITools::SetItem(item, uifind::Child(t, "info/item/name"), uifind::Child(t, "info/item/icon"),
                     uifind::Child(t, "info/item/quality"), uifind::Child(t, "info/item"));
    legacy::SetLabel(t, "info/item/up", item->Level > 0 ? "+" + std::to_string(item->Level) : "");
    // An index of -1 makes AttName return an empty string, so an item without attributes shows the
    // number with no name.
    const int32_t attType =
        item->Config && item->Config->Att_type().InRange(0) ? item->Config->Att_type()[0] : -1;
    const std::string name = " " + AttName(attType);
    const std::string now = "+" + std::to_string(AttAt(*item, item->Level)) + name;
    legacy::SetLabel(t, "info/item/att1", now);
    legacy::SetLabel(t, "info/change/att1", now);
    // The second text previews the next level; at kMaxLevel there is none and it shows "--".
    legacy::SetLabel(
        t, "info/change/att2",
        item->Level >= kMaxLevel ? "--" : "+" + std::to_string(AttAt(*item, item->Level + 1)) + name);
    auto iron = DataManager::Instance().GetItemConfig(legacy::kIron);
    UITools::SetItem(iron.get(), nullptr, nullptr, uifind::Child(t, "info/change/Grid/1"), nullptr);
    auto& gd = GameData::Instance();
    // The iron cost is the quality and does not grow with the level. A piece of quality 3 with 12
    // iron owned shows "3/12"; quality 0 costs no iron.
    const int32_t need = QualityOf(*item), owned = gd.GetItemNum(legacy::kIron);
    legacy::SetLabel(t, "info/change/Grid/1/num", std::to_string(need) + "/" + std::to_string(owned));
    Tint(t, "info/change/Grid/1/num", owned >= need);
    legacy::SetLabel(t, "info/change/Grid/2/num", "x" + std::to_string(kGold));
    Tint(t, "info/change/Grid/2/num", gd.GetGold() >= kGold);
}

// All refusals come before the first payment, in the order top level, iron, gold, so a refused
// upgrade costs nothing.
void EquipUpUI::UpClick(GameObject*) {
    ItemData* item = idata();
    if (!item) return;
    auto& gd = GameData::Instance();
    if (item->Level >= kMaxLevel) {
        PopWordUI::Instance().Pop(Language::yidazuigaodengji);
        return;
    }
    const int32_t need = QualityOf(*item);
    if (gd.GetItemNum(legacy::kIron) < need) {
        legacy::PopRefusal(Language::wupinbuzu);
        return;
    }
    if (gd.GetGold() < kGold) {
        legacy::PopRefusal(Language::GetLanguage(Language::jinbibuzu));
        return;
    }
    // ChangeItemNum gets the cost as a positive number and takes it off.
    gd.ChangeItemNum(legacy::kIron, need);
    gd.UseGold(kGold);
    bupdate = true;
    item = idata();  // taking the iron may have moved the inventory entries
    if (!item) return;
    item->Level += 1;
    legacy::PopGain(Language::qianghua + "+" + std::to_string(item->Level));
    UpdataInfo();
    if (eng::Transform* t = transform.get(); t && t->parent())
        legacy::LoadModel("ConfettiBlastRainbow_effectpkg", t->parent()->gameObject(), [](GameObject* fx) {
            fx->transform()->localPosition = Vector3(-160, 160, 0);
            fx->transform()->localScale = Vector3(200, 200, 200);
            GameObject::Destroy(fx, 3);
        });
    // Two cells can be out of date now: the piece with its new level and the iron with its smaller
    // count.
    PackageUI::Instance().UpdateItem(EquipUID);
    RedrawBagCellOf(legacy::kIron);
    AudioTools::PlaySound("equip_up_soundpkg");
}

void EquipUpUI::Close(GameObject*) {
    legacy::SetActive(transform.get(), "info/closeButton", false);
    legacy::SetActive(transform.get(), "bg", false);
    CloseUI();
    // Tells the details panel to redraw the bag cell when it closes. It is set on every close by
    // button or backdrop, also when nothing was upgraded.
    EquipInfoUI::Instance().bupdate = true;
}

// --- bulk decompose -----------------------------------------------------------------

void FenjieUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::FenjieUI);
}

void FenjieUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "ButtonCancle/Button"),
                UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    // Bound by the object names 1 to 3, the same numbers that SwitchOn takes as qualities.
    for (int32_t q = 1; q <= 3; ++q)
        h->AddClick(uifind::Child(t, "Grid/" + std::to_string(q)),
                    UIHostBase::VoidDelegate::Bind(this, &FenjieUI::ItemClick));
    UpdateNum();
    h->AddClick(uifind::Child(t, "ButtonConfim/Button"), UIHostBase::VoidDelegate::Bind(this, &FenjieUI::OK));
}

// The visible mark is the switch itself; no field repeats it. A missing mark counts as off, and
// the count, the question and the breakdown all read the same marks.
bool FenjieUI::SwitchOn(int32_t quality) const {
    if (quality < 1 || quality > 3) return false;  // qualities 0 and 4 have no switch
    GameObject* mark = uifind::Child(transform.get(), "Grid/" + std::to_string(quality) + "/Sprite");
    return mark && mark->activeSelf();
}

// Picks the pieces that are not worn, are equipment (type 7) and have their quality switched on.
// With all switches on, a quality 2 piece at level 5 is taken, while a quality 3 piece is taken at
// level 0 alone. Returns uids, which stay valid when the list is changed later.
std::vector<int32_t> FenjieUI::SelectedUIDs() const {
    std::vector<int32_t> out;
    for (const ItemData& it : GameData::Instance().ItemList) {
        const int32_t q = QualityOf(it);
        if (it.bEquip || TypeOf(it) != 7 || !SwitchOn(q)) continue;
        if (q == 3 && it.Level > 0) continue;  // upgraded purple pieces are kept
        out.push_back(it.UID);
    }
    return out;
}

// The mark must flip before the count, since UpdateNum reads the marks to find the selection.
void FenjieUI::ItemClick(GameObject* go) {
    if (GameObject* mark = uifind::Child(go, "Sprite")) mark->SetActive(!mark->activeSelf());
    UpdateNum();
}

// Each selected piece counts as much iron as its quality: two of quality 1 and one of quality 3
// make 5. The one of quality 3 also sets bhavezi, which makes OK ask first.
void FenjieUI::UpdateNum() {
    int64_t sum = 0;
    bhavezi = false;
    for (int32_t uid : SelectedUIDs()) {
        const ItemData* it = GameData::Instance().GetItemData(uid);
        const int32_t q = it ? QualityOf(*it) : 0;
        sum += q;
        bhavezi = bhavezi || q == 3;
    }
    GeNum = Clamp32(sum);
    legacy::SetLabel(transform.get(), "get/num", Language::shuliang + ":" + std::to_string(GeNum));
}

void FenjieUI::OK(GameObject*) {
    // Counts again, so the test and the question below rest on the inventory as it is at the
    // click.
    UpdateNum();
    if (GeNum <= 0) {
        AudioTools::PlaySound(legacy::kErrorSound);
        return;
    }
    // Quality 3 pieces go just after a yes; a no leaves the panel open with its switches
    // unchanged.
    if (bhavezi) {
        MessageBoxUI::Instance().OpenMassageConfim(Language::quedingyijianfenjie,
                                                   ActionBoolBack([this](bool yes) {
                                                       if (yes) Ok2();
                                                   }));
        return;
    }
    Ok2();
}

void FenjieUI::Ok2() {
    // What the switches select now is what breaks down, and what it yields.
    auto& gd = GameData::Instance();
    // The uids and their sum are taken before the erase, because an erased piece can no longer be
    // looked up for its quality.
    const std::vector<int32_t> uids = SelectedUIDs();
    int64_t sum = 0;
    for (int32_t uid : uids)
        if (const ItemData* it = gd.GetItemData(uid)) sum += QualityOf(*it);
    GeNum = Clamp32(sum);
    // Erasing shifts the entries that remain, so pointers into ItemList from before this call must
    // not be used after it.
    std::erase_if(gd.ItemList, [&](const ItemData& it) {
        return std::find(uids.begin(), uids.end(), it.UID) != uids.end();
    });
    // Skipped for 0, since adding a new entry of 0 would count as one. The bag is refreshed by a
    // single InitGrad instead of a call for each piece that went.
    if (GeNum > 0) {
        gd.AddItem(legacy::kIron, GeNum);
        PackageUI::Instance().InitGrad(1);
        legacy::PopGain(Language::tie + "+" + std::to_string(GeNum));
    }
    AudioTools::PlaySound("xunlian_soundpkg");
    CloseUI();
}

// --- blacksmith ---------------------------------------------------------------------

void TiejiangUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::TiejiangUI);
}

// The material's picture is set once; its count has its own method, so the forge can refresh it
// later.
void TiejiangUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::duanzao);
    h->AddClick(uifind::Child(t, "info/Button"),
                UIHostBase::VoidDelegate::Bind(this, &TiejiangUI::DuanzaoClick));
    auto cfg = DataManager::Instance().GetItemConfig(legacy::kForgeMaterial);
    UITools::SetItem(cfg.get(), uifind::Child(t, "info/item/name"), uifind::Child(t, "info/item/icon"),
                     uifind::Child(t, "info/item/quality"), uifind::Child(t, "info/item"));
    UpdateNum();
    h->AddClick(uifind::Child(t, "info/Button1"), UIHostBase::VoidDelegate::Bind(this, &TiejiangUI::OpenBox));
}

void TiejiangUI::UpdateNum() {
    // The forge calls this after using up material, and this panel may not be bound at that
    // moment.
    if (!transform.get()) return;
    legacy::SetLabel(
        transform.get(), "info/item/num",
        Language::shuliang + ":" + std::to_string(GameData::Instance().GetItemNum(legacy::kForgeMaterial)));
}

// Just checks that one material is there. It is taken in DuanzaoUI::OkClick, so opening the forge
// and leaving it uses none.
void TiejiangUI::DuanzaoClick(GameObject*) {
    if (GameData::Instance().GetItemNum(legacy::kForgeMaterial) >= 1) {
        DuanzaoUI::Instance().Open();
        return;
    }
    RedToast(ItemName(legacy::kForgeMaterial) + " " + Language::shuliangbuzu);
}

// Tests the diamonds but takes none itself; past the test, the box panel takes over.
void TiejiangUI::OpenBox(GameObject*) {
    if (GameData::Instance().GetDiamond() >= kBoxDiamonds) {
        OpenBoxUI::Instance().Open(1, false, false);
        return;
    }
    RedToast(Language::zuanshibuzu);
}

void TiejiangUI::Close() {
    CloseUI();
}

// --- forge --------------------------------------------------------------------------

void DuanzaoUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::DuanzaoUI);
}

void DuanzaoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/closeButton"),
                UIHostBase::VoidDelegate::Bind(this, &DuanzaoUI::Close));
    auto& dm = DataManager::Instance();
    UITools::SetItem(dm.GetItemConfig(legacy::kIron).get(), nullptr, uifind::Child(t, "info/use/Grid/1/icon"),
                     uifind::Child(t, "info/use/Grid/1/quality"), nullptr);
    UITools::SetItem(dm.GetItemConfig(legacy::kGoldShown).get(), nullptr,
                     uifind::Child(t, "info/use/Grid/2/icon"), uifind::Child(t, "info/use/Grid/2/quality"),
                     nullptr);
    h->AddClick(uifind::Child(t, "info/up"), UIHostBase::VoidDelegate::Bind(this, &DuanzaoUI::DuanzaoClick));
    // Sets the view before forging: the plain item shows, and the new item, the mask and the ok
    // button are hidden.
    legacy::SetActive(t, "info/newitem", false);
    legacy::SetActive(t, "info/item", true);
    legacy::SetActive(t, "mask", false);
    updateUse();
    legacy::SetActive(t, "info/ok", false);
    h->AddClick(uifind::Child(t, "info/ok"), UIHostBase::VoidDelegate::Bind(this, &DuanzaoUI::OkClick));
    // Clears a result kept from an earlier opening. While it is empty, OkClick does nothing and
    // Close leaves without a question.
    idata.reset();
    bLock = false;
    h->AddClick(uifind::Child(t, "info/newitem/lock/btn"),
                UIHostBase::VoidDelegate::Bind(this, &DuanzaoUI::LockClick));
    legacy::SetActive(t, "info/newitem/lock/Sprite", false);
}

// Shows need before owned, as the upgrade panel does. The costs come from IronCost and GoldCost on
// each call, so the labels and the test in DuanzaoClick use the same numbers.
void DuanzaoUI::updateUse() {
    eng::Transform* t = transform.get();
    auto& gd = GameData::Instance();
    const int32_t owned = gd.GetItemNum(legacy::kIron);
    legacy::SetLabel(t, "info/use/Grid/1/num", std::to_string(IronCost()) + "/" + std::to_string(owned));
    Tint(t, "info/use/Grid/1/num", owned >= IronCost());
    legacy::SetLabel(t, "info/use/Grid/2/num", "x" + std::to_string(GoldCost()));
    Tint(t, "info/use/Grid/2/num", gd.GetGold() >= GoldCost());
}

// The costs are redrawn after the lock has flipped, so they are read with the new state.
void DuanzaoUI::LockClick(GameObject*) {
    bLock = !bLock;
    legacy::SetActive(transform.get(), "info/newitem/lock/Sprite", bLock);
    updateUse();
}

// Both costs are tested before either is taken, so being short of gold costs no iron. The forge
// material is not touched here.
void DuanzaoUI::DuanzaoClick(GameObject*) {
    auto& gd = GameData::Instance();
    if (gd.GetItemNum(legacy::kIron) < IronCost()) {
        RedToast(Language::wupinbuzu);
        return;
    }
    if (gd.GetGold() < GoldCost()) {
        RedToast(Language::GetLanguage(Language::jinbibuzu));
        return;
    }
    gd.ChangeItemNum(legacy::kIron, IronCost());
    gd.UseGold(GoldCost());
    eng::Transform* t = transform.get();
    legacy::SetActive(t, "info/newitem", true);
    legacy::SetActive(t, "info/item", false);
    // Runs after the payment, so the owned iron and the colours already show what is left.
    updateUse();
    legacy::LoadModel("UIduanzao_effectpkg", rootObject.get(), [](GameObject* fx) {
        fx->transform()->localScale = Vector3::one();
        fx->transform()->localPosition = Vector3();
        GameObject::Destroy(fx, 1);
    });
    legacy::SetActive(t, "mask", true);
    // The sound comes half a second after the click, while the effect loaded above is playing.
    legacy::OneShot(0.5f, eng::Action([] { AudioTools::PlaySound("ui_duanzao_soundpkg"); }));
}

void DuanzaoUI::OkClick(GameObject*) {
    // Without a result the click ends here, and no material is taken.
    if (!idata) return;
    auto& gd = GameData::Instance();
    // AddItem gets a pointer to this local copy, so whatever it writes there leaves idata as it
    // was.
    ItemData result = *idata;
    gd.AddItem(&result);
    gd.ChangeItemNum(legacy::kForgeMaterial, 1);
    GetItemPopUI::Instance().Open({RewardData{2, result.ID, 1}}, eng::Action());
    // Must follow the taking of the material, or the blacksmith would show the old count.
    TiejiangUI::Instance().UpdateNum();
    AudioTools::PlaySound("n_yaoshui_soundpkg");
    CloseUI();
}

// Leaving with a finished piece gives it up, so that case asks first; a no keeps the panel and the
// piece. Iron and gold already paid are not returned here.
void DuanzaoUI::Close(GameObject*) {
    if (!idata) {
        CloseUI();
        return;
    }
    MessageBoxUI::Instance().OpenMassageConfim(Language::fangqiduanzao, ActionBoolBack([this](bool yes) {
                                                   if (yes) CloseUI();
                                               }));
}

void DuanzaoUI::ShowGet() {
    AudioTools::PlaySound("ui_duanzao_soundpkg");
}

// --- the run's equipment pick -------------------------------------------------------

void EquipTipInfoUI::Open(int32_t newCard, int32_t wornCard) {
    // An id of 0 or less means that there is no card on that side; BindPanel chooses cells and
    // buttons by it.
    ID1 = newCard;
    ID2 = wornCard;
    PanelManager::Instance().CreatePanel(EUILogicType::EquipTipInfoUI);
}

// Two cards show the arrow and the choice between turning down and swapping. A single card shows
// one button, which equips an offered card but just closes the panel for a worn one. With no card
// both cells are hidden and no button is bound.
void EquipTipInfoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    const bool offered = ID1 > 0, worn = ID2 > 0;
    GameObject* cell1 = uifind::Child(t, "info/Grid/1");
    GameObject* cell2 = uifind::Child(t, "info/Grid/2");
    uifind::SetActive(cell1, offered);
    uifind::SetActive(cell2, worn);
    if (offered) initShow(ID1, cell1);
    if (worn) initShow(ID2, cell2);
    legacy::SetActive(t, "info/jiantou", offered && worn);
    // Two bools differ exactly when one card is there without the other.
    if (offered != worn) {
        legacy::SetActive(t, "info/btn", false);
        legacy::SetActive(t, "info/ok", true);
        legacy::SetLabel(t, "info/ok/Label",
                         offered ? Language::zhuangbei : Language::GetLanguage(Language::queren));
        if (offered)
            h->AddClick(uifind::Child(t, "info/ok"),
                        UIHostBase::VoidDelegate::Bind(this, &EquipTipInfoUI::EqupClick));
        else
            h->AddClick(uifind::Child(t, "info/ok"),
                        UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    } else if (offered && worn) {
        legacy::SetActive(t, "info/btn", true);
        legacy::SetActive(t, "info/ok", false);
        h->AddClick(uifind::Child(t, "info/btn/cancle"),
                    UIHostBase::VoidDelegate::Bind(this, &EquipTipInfoUI::diuqiClick));
        h->AddClick(uifind::Child(t, "info/btn/tihuan"),
                    UIHostBase::VoidDelegate::Bind(this, &EquipTipInfoUI::EqupClick));
    }
}

// Fills one cell for a card. Rows take the attributes with a value above 0 in index order, up to
// three: values 0, 12, 0, 5 put attribute 1 in row 0 and attribute 3 in row 1, and row 2 is
// hidden. An unknown card leaves the cell untouched.
void EquipTipInfoUI::initShow(int32_t cardId, GameObject* cell) {
    auto cfg = DataManager::Instance().GetCardConfig(cardId);
    if (!cell || !cfg) return;
    eng::Transform* c = cell->transform();
    legacy::SetLabel(c, "name", cfg->Name());
    // The card's picture in its frame.
    if (UIHostBase* h = host.get()) {
        GameObject* picture = uifind::Child(c, "pic/Texture");
        h->SetUITexture(picture, cfg->Model());
        // A card without a model name hides the picture, so the cell shows no leftover image.
        uifind::SetActive(picture, !cfg->Model().empty());
    }
    const auto& values = cfg->Att_value();
    int32_t r = 0;
    for (int32_t i = 0; i < values.Count() && r < 3; ++i) {
        if (values[i] <= 0) continue;
        const std::string row = "att/" + std::to_string(r);
        legacy::SetActive(c, row, true);
        legacy::SetLabel(c, row + "/name", AttName(i));
        // Only life, attack and defence have an icon; a later attribute shows none.
        const bool hasIcon = i < static_cast<int32_t>(atticon.size());
        if (auto* s = uifind::Get<eng::ui::UISprite>(c, row + "/icon"))
            s->SetSpriteName(hasIcon ? atticon[static_cast<size_t>(i)] : std::string());
        legacy::SetActive(c, row + "/icon", hasIcon);
        legacy::SetLabel(c, row + "/num", std::to_string(values[i]));
        ++r;
    }
    // r is now the number of filled rows, so this hides the rest; with three filled the loop does
    // not run.
    for (int32_t k = r; k <= 2; ++k) legacy::SetActive(c, "att/" + std::to_string(k), false);
    if (GameObject* desc = uifind::Child(c, "desc")) {
        // The description moves up as rows fall away, from -135 under three rows to -86 under one.
        // With no row it keeps the position it had.
        if (r == 3) desc->transform()->localPosition = Vector3(0, -135, 0);
        if (r == 2) desc->transform()->localPosition = Vector3(0, -106, 0);
        if (r == 1) desc->transform()->localPosition = Vector3(0, -86, 0);
    }
    legacy::SetLabel(c, "desc", cfg->Desc());
}

// Turning down the new card pays kSwapGold for it, and the worn one stays.
void EquipTipInfoUI::diuqiClick(GameObject*) {
    if (ID1 > 0) LegacyServices::Instance().AddRunGold(kSwapGold);
    CloseUI();
}

// The gold here is for the worn card that gives way, so equipping into an empty place pays
// nothing. EquipChoiceBack gets no card id; it is called after the gold is added and before the
// panel closes.
void EquipTipInfoUI::EqupClick(GameObject*) {
    if (ID2 > 0) LegacyServices::Instance().AddRunGold(kSwapGold);
    LegacyServices::Instance().EquipChoiceBack();
    CloseUI();
}
