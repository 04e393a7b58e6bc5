/*
 * Runs three screens: a gift that pays gold or diamonds on one tap, a bag that lists the player's
 * pieces by tab, and a box whose rewards come out one tap at a time. In both the gift and the box
 * the reward is booked and saved without waiting for the animation, so what follows on screen only
 * presents a result that is already settled. The bag reads GameData's item list each time a tab is
 * chosen and names every row after its piece's UID, which is how later clicks and updates find the
 * right row. The box moves through a small set of states, and timers as well as taps advance them.
 */
#include "legacy/panels/gift_bag_box_ui.h"

#include <algorithm>
#include <memory>
#include <string>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "core/audio_tools.h"
#include "core/battle_funcion.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "legacy/panels/equip_panels_ui.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/main_ui.h"
#include "legacy/panels/team_ui.h"
#include "legacy/panels/tujian_book_ui.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/motion_widgets.h"
#include "ui/panel_manager.h"
#include "ui/top_menu_ui.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"
#include "ui/ui_tools.h"

using eng::GameObject;
using eng::Vector3;

namespace {

// Colour channels run from 0 to 1, so this is 200 on the 255 scale; it dims the tabs not chosen
// and the emptied box.
constexpr float kGrey = 200.0f / 255.0f;

// Restarts a tween from its beginning even if it has already finished. Null is accepted, so
// callers can hand over the result of GetComponent unchecked.
void Retween(eng::ui::UITweener* tw) {
    if (!tw) return;
    tw->ResetToBeginning();
    tw->PlayForward();
}

}  // namespace

namespace legacy {
// Clones the coin `count` times beside the template and sends each clone from `from` towards the
// counter on the main screen. If the counter can't be found, the end point falls back to the start
// point. Nothing is paid here; the caller changes the balance itself.
void CoinBurst(GameObject* coin, GameObject* from, const std::string& counterPath, int32_t count) {
    if (!coin || !from) return;
    GameObject* counter = uifind::Child(MainUI::Instance().transform.get(), counterPath);
    for (int32_t i = 0; i < count; ++i) {
        GameObject* c = GameObject::Instantiate(
            *coin, coin->transform()->parent() ? coin->transform()->parent()->gameObject() : nullptr);
        c->SetActive(true);
        // The clone is put on the target for a moment only to have the engine convert that world
        // position into the local space of the clone's parent. The result is read into `end`, then
        // the clone goes back to the start, so these steps must keep their order.
        c->transform()->SetPosition(counter ? counter->transform()->position()
                                            : from->transform()->position());
        const Vector3 end = c->transform()->localPosition;
        c->transform()->SetPosition(from->transform()->position());
        auto* fly = c->GetOrAddComponent<GlodFlyHost>();
        fly->End2pos = end;
    }
}
}  // namespace legacy

namespace {

// Collects the config rows that `take` accepts, in table order. It takes a plain function pointer,
// so the lambdas passed in can't capture anything. A missing table gives an empty list, which Pick
// turns into null.
std::vector<std::shared_ptr<ItemConfig>> Rows(bool (*take)(const ItemConfig&)) {
    std::vector<std::shared_ptr<ItemConfig>> out;
    auto table = DataManager::Instance().GetItemTable();
    if (!table) return out;
    for (const auto& row : table->Data())
        if (row && take(*row)) out.push_back(row);
    return out;
}

// One row drawn uniformly; none from an empty list (nothing is made up).
std::shared_ptr<ItemConfig> Pick(const std::vector<std::shared_ptr<ItemConfig>>& rows) {
    if (rows.empty()) return nullptr;
    // The clamp keeps the index inside the list whatever the draw returns; with 5 rows it stays
    // within 0 to 4.
    const int32_t k = BattleFuncion::GetRandom(0, static_cast<int32_t>(rows.size()) - 1);
    return rows[static_cast<size_t>(std::clamp<int32_t>(k, 0, static_cast<int32_t>(rows.size()) - 1))];
}

}  // namespace

// --- the free gift ----------------------------------------------------------------

void OpenGiftUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::OpenGiftUI);
}

void OpenGiftUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    // Cleared on each binding, so that a newly opened panel accepts its one tap.
    bopen = false;
    if (GameObject* gift = uifind::Child(t, "gift")) {
        gift->transform()->localPosition = Vector3(0, 700, 0);
        h->AddClick(gift, UIHostBase::VoidDelegate::Bind(this, &OpenGiftUI::OpenGift));
    }
    legacy::SetLabel(t, "tip", "");
}

void OpenGiftUI::OpenGift(GameObject*) {
    // The panel stays up for a while after the tap, and without this latch a second tap in that
    // time would pay again.
    if (bopen) return;
    bopen = true;
    eng::Transform* t = transform.get();
    GameObject* gift = uifind::Child(t, "gift");
    legacy::LoadModel("opengift_effectpkg", gift, [](GameObject* fx) {
        fx->transform()->localScale = Vector3(300, 300, 1);
        fx->transform()->localPosition = Vector3();
    });
    auto& gd = GameData::Instance();
    // A roll above kDiamondAbove pays diamonds; a roll equal to it or lower pays gold. The payment
    // doesn't depend on the burst, which simply does nothing when its coin or the gift widget is
    // missing.
    if (BattleFuncion::GetRandomPCT() > kDiamondAbove) {
        AudioTools::PlaySound("Drop_Gem_01_soundpkg");
        legacy::CoinBurst(uifind::Child(t, "burst/diamond"), gift, "TR/Panel/Button", 10);
        gd.AddDiamond(kDiamonds);
        legacy::SetLabel(t, "tip",
                         Language::GetLanguage(Language::zuanshi) + "+" + std::to_string(kDiamonds));
    } else {
        gd.AddGold(kGold);
        legacy::SetLabel(t, "tip", Language::GetLanguage(Language::jinbi) + "+" + std::to_string(kGold));
        legacy::CoinBurst(uifind::Child(t, "burst/gold"), gift, "TR/Panel/Button1", 20);
        AudioTools::PlaySound("coin_drop1_soundpkg");
    }
    // Only the closing waits, which leaves time to see the tip and the coins. The rest of this
    // method, saving included, runs at once.
    legacy::OneShot(1.0f, eng::Action([this] { CloseUI(); }));
    if (gift) {
        Retween(gift->GetComponent<eng::ui::TweenAlpha>());
        Retween(gift->GetComponent<eng::ui::TweenScale>());
    }
    // Set before Save, so that the gift time is part of the same save as the reward.
    gd.SetGiftTime();
    gd.Save();
    MainUI::Instance().UpdateGift();
}

// --- the bag ----------------------------------------------------------------------

void PackageUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    TopMenuUI::Instance().RegisterBack(eng::Action([this] { Close(); }), Language::beibao);
    // The tab widgets are named by their index, which lets one handler serve all of them by
    // reading the name back.
    for (int32_t i = 0; i < kTabs; ++i)
        h->AddClick(uifind::Child(t, "info/topGrid/" + std::to_string(i)),
                    UIHostBase::VoidDelegate::Bind(this, &PackageUI::TabClick));
    // Starts the row pool afresh for this panel; InitGrad then clones the rows it needs from the
    // template, which itself stays hidden.
    EquipObjList.clear();
    legacy::SetActive(t, "info/equip/ScrollView/item", false);
    // InitGrad shows pieces in the order they have in the list at that moment, so this has to come
    // before the first TabClick.
    GameData::Instance().SortCard();
    // The first tab is opened through the click handler, so the label colours, marker, rows and
    // buttons are all set by the same path as a real tap.
    TabClick(uifind::Child(t, "info/topGrid/0"));
    h->AddClick(uifind::Child(t, "info/book"),
                UIHostBase::VoidDelegate([](GameObject*) { TujianBookUI::Instance().Open(); }));
    h->AddClick(uifind::Child(t, "info/fenjieButton"),
                UIHostBase::VoidDelegate([](GameObject*) { FenjieUI::Instance().Open(); }));
}

void PackageUI::TabClick(GameObject* go) {
    // A name that gives no index within 0 to kTabs - 1 is ignored and leaves the current tab as it
    // is.
    const int32_t tab = legacy::NameIndex(go);
    if (tab < 0 || tab >= kTabs) return;
    eng::Transform* t = transform.get();
    for (int32_t i = 0; i < kTabs; ++i)
        if (auto* l = uifind::Get<eng::ui::UILabel>(t, "info/topGrid/" + std::to_string(i) + "/Label"))
            l->color = i == tab ? eng::Color(1, 1, 1, 1) : eng::Color(kGrey, kGrey, kGrey, 1);
    if (GameObject* mark = uifind::Child(t, "info/topselect"))
        mark->transform()->SetPosition(go->transform()->position());
    InitGrad(tab);
    legacy::SetActive(t, "info/book", tab == 0 || tab == 2);
    legacy::SetActive(t, "info/fenjieButton", tab == 1);
}

namespace {
// Both labels are written every time because rows are reused: a piece at level 0 must clear the
// "+3" a former piece may have left. A single piece at level 3 reads "+3" and "x1".
void FillCounts(GameObject* row, const ItemData& item) {
    legacy::SetLabel(row->transform(), "up", item.Level > 0 ? "+" + std::to_string(item.Level) : "");
    legacy::SetLabel(row->transform(), "num", "x" + std::to_string(item.GetNum()));
}
}  // namespace

// Fills the grid from a pool of rows that only grows. With 12 rows and 8 pieces, rows 0 to 7 are
// refilled and 8 to 11 hidden; with 15 pieces, 3 more rows are cloned first.
void PackageUI::InitGrad(int32_t tab) {
    eng::Transform* t = transform.get();
    GameObject* tmpl = uifind::Child(t, "info/equip/ScrollView/item");
    GameObject* grid = uifind::Child(t, "info/equip/ScrollView/Grid");
    UIHostBase* h = host.get();
    if (!tmpl || !grid || !h) return;
    // These point straight into ItemList, so they hold only while that list isn't changed; they
    // must not be kept beyond this call.
    std::vector<const ItemData*> items;
    for (const ItemData& it : GameData::Instance().ItemList) {
        if (it.bEquip) continue;
        // Tab 0 takes everything not worn, tab 1 type 7, tab 2 type 8, and tab 3 whatever is
        // neither 7 nor 8.
        const bool take = tab == 0 || (tab == 1 && it.Type == 7) || (tab == 2 && it.Type == 8) ||
                          (tab == 3 && it.Type != 7 && it.Type != 8);
        if (take) items.push_back(&it);
    }
    // Destroyed rows have to go first: they would count towards the pool size below and then be
    // used as null pointers.
    std::erase_if(EquipObjList, [](const eng::Ref<GameObject>& r) { return !r.get(); });
    while (EquipObjList.size() < items.size()) {
        GameObject* row = GameObject::Instantiate(*tmpl, grid);
        row->transform()->localScale = Vector3::one();
        h->AddClick(row, UIHostBase::VoidDelegate::Bind(this, &PackageUI::BagItemClick));
        EquipObjList.emplace_back(row);
    }
    for (size_t k = 0; k < EquipObjList.size(); ++k) {
        GameObject* row = EquipObjList[k].get();
        if (k >= items.size()) {
            row->SetActive(false);
            continue;
        }
        const ItemData& it = *items[k];
        // The UID as name is the link back to the piece: BagItemClick parses it, and UpdateItem
        // and SellItem build the row's path from it.
        row->SetName(std::to_string(it.UID));
        row->SetActive(true);
        UITools::SetItem(&it, nullptr, uifind::Child(row, "icon"), uifind::Child(row, "quality"), nullptr);
        FillCounts(row, it);
        // This looks at the config's type, not the item's own. Width and badge are set in both
        // cases, since the row may have held the other kind before.
        const bool fragment = it.Config && it.Config->Type() == 9;
        if (auto* icon = uifind::Get<eng::ui::UIWidget>(row, "icon")) icon->SetWidth(fragment ? 90 : 110);
        legacy::SetActive(row->transform(), "suipian", fragment);
    }
    if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    // Tab 0 keeps its scroll position when refilled; the others go back to the start.
    if (tab != 0)
        if (auto* sv = uifind::Get<eng::ui::UIScrollView>(t, "info/equip/ScrollView")) sv->ResetPosition();
}

// Refreshes only the level and count of one row. Nothing happens if the row isn't in the grid or
// the piece is no longer in the inventory.
void PackageUI::UpdateItem(int32_t uid) {
    GameObject* row = uifind::Child(transform.get(), "info/equip/ScrollView/Grid/" + std::to_string(uid));
    const ItemData* item = GameData::Instance().GetItemData(uid);
    if (row && item) FillCounts(row, *item);
}

// Hides the row and lays the grid out again, without touching the inventory. The row stays in the
// pool, and the next InitGrad can give it to another piece.
void PackageUI::SellItem(int32_t uid) {
    eng::Transform* t = transform.get();
    GameObject* row = uifind::Child(t, "info/equip/ScrollView/Grid/" + std::to_string(uid));
    if (!row) return;
    row->SetActive(false);
    if (auto* g = uifind::Get<eng::ui::UIGrid>(t, "info/equip/ScrollView/Grid")) g->Reposition();
}

void PackageUI::BagItemClick(GameObject* go) {
    // Kind 3 is the bag in EquipInfoUI's OpenType.
    EquipInfoUI::Instance().Open(legacy::NameIndex(go), 3);
}

void PackageUI::Close() {
    CloseUI();
}

// --- the box ----------------------------------------------------------------------

void OpenBoxUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    if (auto* s = uifind::Get<eng::ui::UISprite>(t, "info/box/boxsprite")) {
        s->SetSpriteName("box1");
        s->MakePixelPerfect();
        s->color = eng::Color(1, 1, 1, 1);
    }
    for (const char* p : {"info/box/effect", "info/num", "info/item", "info/hero"})
        legacy::SetActive(t, p, false);
    legacy::SetActive(t, "info/tipLabel", true);
    itemlist.clear();
    itemnum = 0;
    boxState = 0;
    // The draw, the payment and the save happen here, before the first tap; the taps only reveal
    // what is already owned. It comes after the resets, so the panel starts closed with a full
    // reward list.
    OpenItem();
    h->AddClick(uifind::Child(t, "bg"), UIHostBase::VoidDelegate::Bind(this, &OpenBoxUI::BoxClick));
}

// Draws three pieces, a fourth if none of them is above quality 2, and then one bonus. Qualities
// 1, 2, 2 lead to a fourth draw and five rewards in total; 1, 3, 2 stop at three and give four. If
// no config row matches, the draws add nothing and only the bonus remains.
void OpenBoxUI::OpenItem() {
    rewardList.clear();
    const auto rows =
        Rows([](const ItemConfig& c) { return (c.Type() == 7 && c.Quality() < 4) || c.Type() == 8; });
    int32_t best = 1;
    auto draw = [&] {
        if (auto row = Pick(rows)) {
            rewardList.push_back({2, row->Id(), 1});
            best = std::max(best, row->Quality());
        }
    };
    for (int i = 0; i < 3; ++i) draw();
    if (best <= 2) draw();
    // Exactly one bonus is added: the forge material on a roll below 30, diamonds otherwise.
    if (BattleFuncion::GetRandomPCT() < 30)
        rewardList.push_back({2, kForgeMaterial, 1});
    else
        rewardList.push_back({3, kDiamondShown, kDiamondReward});
    auto& gd = GameData::Instance();
    gd.UseDiamond(kPrice);
    // The type tells how a reward is booked: 1 is a hero, 2 an item, 3 diamonds. For diamonds
    // `num` is the amount, and the id only serves to find the picture and name when the cell is
    // shown. Items are added singly, which matches the `num` of 1 that each draw above gives them.
    for (const RewardItem& r : rewardList) {
        if (r.type == 1) {
            gd.AddHero(r.id);
            TeamUI::Instance().AddHero(r.id);
        } else if (r.type == 2) {
            gd.AddItem(r.id, 1);
        } else if (r.type == 3) {
            gd.AddDiamond(r.num);
        }
    }
    gd.Save();
}

// Shows the rewards still in the box: with five rewards and two revealed it reads 3.
void OpenBoxUI::ShowLeft() {
    legacy::SetLabel(transform.get(), "info/num/Label",
                     std::to_string(static_cast<int32_t>(rewardList.size()) - itemnum));
}

// Acts by boxState: 0 is closed, 1 ready for the next reward, 2 a reveal in progress, 5 everything
// laid out. State 2 has no branch, so taps during a reveal are ignored.
void OpenBoxUI::BoxClick(GameObject* go) {
    eng::Transform* t = transform.get();
    if (!t) return;
    if (boxState == 0) {
        boxState = 1;
        itemnum = 0;
        legacy::SetActive(t, "info/tipLabel", false);
        legacy::SetActive(t, "info/num", true);
        legacy::SetActive(t, "info/box/effect", true);
        ShowLeft();
        if (auto* s = uifind::Get<eng::ui::UISprite>(t, "info/box/boxsprite")) {
            s->SetSpriteName("box2");
            s->MakePixelPerfect();
        }
        BoxEffect();
        // The state is 1 by now, so this second pass makes the opening tap reveal the first reward
        // too.
        BoxClick(go);
        return;
    }
    if (boxState == 1) {
        if (itemnum < static_cast<int32_t>(rewardList.size())) {
            RevealNext();
            return;
        }
        // Reached by the tap after the last reveal: it arranges all cells in the grid, and one
        // more tap closes the panel.
        GameObject* grid = uifind::Child(t, "info/itemparent/Grid");
        if (grid)
            if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
        boxState = 5;
        const size_t n = rewardList.size();
        if (grid && n >= 5) {
            auto* tw = grid->GetOrAddComponent<eng::ui::TweenScale>();
            tw->from = Vector3::one();
            static constexpr float kShrink[] = {0.85f, 0.75f, 0.65f, 0.6f};
            // The table covers 5 to 8 cells, from 0.85 down to 0.6, and the bound keeps the index
            // within 0 to 3. Above 8 the tween's end value is left alone.
            if (n <= 8) tw->to = Vector3(kShrink[n - 5], kShrink[n - 5], kShrink[n - 5]);
            tw->ResetToBeginning();
            tw->PlayForward();
        }
        return;
    }
    if (boxState == 5) {
        if (GameObject* root = rootObject.get()) Retween(root->GetComponent<eng::ui::TweenAlpha>());
        // Taps are cut off here, since the state stays 5 until the delayed close and another tap
        // would schedule a second one.
        if (auto* c = uifind::Get<eng::ui::BoxCollider>(t, "bg")) c->SetEnabled(false);
        legacy::OneShot(0.2f, eng::Action([this] { CloseUI(); }));
    }
}

// Moves the box up by 60 units, from -185 to -125. Resetting first lets it replay for each reveal.
void OpenBoxUI::BoxEffect() {
    GameObject* box = uifind::Child(transform.get(), "info/box");
    if (!box) return;
    auto* tw = box->GetOrAddComponent<eng::ui::TweenPosition>();
    tw->from = Vector3(0, -185, 0);
    tw->to = Vector3(0, -125, 0);
    tw->ResetToBeginning();
    tw->PlayForward();
}

// Puts the next reward in the first place and shifts the older ones along by one step. The caller
// must have checked that itemnum is below the size of rewardList, because it is used as an index
// here.
void OpenBoxUI::RevealNext() {
    eng::Transform* t = transform.get();
    BoxEffect();
    boxState = 2;
    GameObject* tmpl = uifind::Child(t, "info/item");
    GameObject* grid = uifind::Child(t, "info/itemparent/Grid");
    if (tmpl && grid) {
        std::erase_if(itemlist, [](const eng::Ref<GameObject>& r) { return !r.get(); });
        const size_t n = itemlist.size();
        // The list runs from oldest to newest. With two cells, the older moves from 1 to 2 steps
        // and the newer from 0 to 1, which frees place 0 for the new cell.
        for (size_t k = 0; k < n; ++k) {
            auto* tw = itemlist[k].get()->GetOrAddComponent<eng::ui::TweenPosition>();
            tw->from = Vector3(static_cast<float>(n - k - 1) * kStep, 0, 0);
            tw->to = Vector3(static_cast<float>(n - k) * kStep, 0, 0);
            tw->ResetToBeginning();
            tw->PlayForward();
        }
        GameObject* cell = GameObject::Instantiate(*tmpl, grid);
        // Puts the newest cell first among the grid's children, the same order as the shifted
        // cells, so that the later Reposition doesn't reverse them.
        cell->transform()->SetAsFirstSibling();
        cell->transform()->localScale = Vector3::one();
        cell->SetActive(true);
        const RewardItem& r = rewardList[static_cast<size_t>(itemnum)];
        auto cfg = DataManager::Instance().GetItemConfig(r.id);
        if (auto* s = uifind::Get<eng::ui::UISprite>(cell, "icon/Sprite"))
            s->SetSpriteName(cfg ? cfg->Icon() : std::string());
        legacy::SetActive(cell->transform(), "Grid", false);
        std::string name = cfg ? cfg->Name() : std::string();
        if (r.num > 1) name += " x" + std::to_string(r.num);
        legacy::SetLabel(cell->transform(), "name", name);
        UITools::SetCardBg(uifind::Child(cell, "bg"), cfg.get());
        legacy::SetActive(cell->transform(), "effect", cfg && cfg->Quality() > 2);
        auto* tw = cell->GetOrAddComponent<eng::ui::TweenPosition>();
        tw->from = Vector3(0, -210, 0);
        tw->to = Vector3();
        tw->ResetToBeginning();
        tw->PlayForward();
        itemlist.emplace_back(cell);
    }
    // itemnum advances when this timer ends, not on the tap, so the counter drops only after the
    // reveal. It is scheduled even if the template or grid is missing, as otherwise the state
    // would stay at 2 and block every further tap. After the last reward the box turns grey, but
    // the state is still 1 for the tap that lays out the grid.
    legacy::OneShot(0.5f, eng::Action([this] {
                        boxState = 1;
                        ++itemnum;
                        ShowLeft();
                        if (itemnum < static_cast<int32_t>(rewardList.size())) return;
                        eng::Transform* tr = transform.get();
                        legacy::SetActive(tr, "info/box/effect", false);
                        if (auto* s = uifind::Get<eng::ui::UISprite>(tr, "info/box/boxsprite"))
                            s->color = eng::Color(kGrey, kGrey, kGrey, 1);
                    }));
}

// Picks a hero not yet owned, never id 8, and returns 0 if none is left. With 4 to 7 heroes owned,
// a pair may then take over the pick.
int32_t OpenBoxUI::GetHeroID() {
    auto& gd = GameData::Instance();
    std::vector<int32_t> free;
    for (int32_t id = 1; id <= gd.AllHeroNum; ++id)
        if (id != 8 && !gd.BHaveHero(id)) free.push_back(id);
    if (free.empty()) return 0;  // every hero owned: no draw
    int32_t pick = free[static_cast<size_t>(
        std::clamp<int32_t>(BattleFuncion::GetRandom(0, static_cast<int32_t>(free.size()) - 1), 0,
                            static_cast<int32_t>(free.size()) - 1))];
    const int32_t owned = static_cast<int32_t>(gd.HeroDataList.size());
    if (owned >= 4 && owned <= 7) {
        // A pair counts only if neither of its two is owned, and 12 and 13 come before 15 and 16.
        // Someone with five heroes including 12, but neither 15 nor 16, gets `a` = 15, and a roll
        // below 40 then replaces the pick with one from that pair.
        int32_t a = 0;
        if (!gd.BHaveHero(12) && !gd.BHaveHero(13))
            a = 12;
        else if (!gd.BHaveHero(15) && !gd.BHaveHero(16))
            a = 15;
        if (a && BattleFuncion::GetRandomPCT() < 40) pick = BattleFuncion::GetRandom(a, a + 1);
    }
    return pick;
}

int32_t OpenBoxUI::GetCard() {
    // A roll below 20 asks for the better group, any other for the common one.
    return GetCard(BattleFuncion::GetRandomPCT() < 20 ? 2 : 1);
}

// Type 1 draws from config type 3 up to quality 2. Any other value rolls again: below 70 gives
// type 3 of quality 3, 70 to 87 type 4, and 88 or more type 5, so a roll of 75 picks type 4. The
// result is 0 when no row fits, and callers must be ready for that.
int32_t OpenBoxUI::GetCard(int32_t type) {
    std::vector<std::shared_ptr<ItemConfig>> rows;
    if (type == 1) {
        rows = Rows([](const ItemConfig& c) { return c.Type() == 3 && c.Quality() <= 2; });
    } else {
        const int32_t r = BattleFuncion::GetRandomPCT();
        if (r < 70)
            rows = Rows([](const ItemConfig& c) { return c.Type() == 3 && c.Quality() == 3; });
        else if (r < 88)
            rows = Rows([](const ItemConfig& c) { return c.Type() == 4; });
        else
            rows = Rows([](const ItemConfig& c) { return c.Type() == 5; });
    }
    auto row = Pick(rows);
    return row ? row->Id() : 0;
}
