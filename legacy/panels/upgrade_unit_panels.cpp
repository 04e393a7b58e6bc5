// The older battle screen's upgrade panel, unit card, scouting list and monster tip.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "config/data_manager.h"
#include "core/battle_funcion.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "legacy/mapbattle/map_unit.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_services.h"
#include "legacy/panels/monster_tip_ui.h"
#include "legacy/panels/unit_info_ui.h"
#include "legacy/panels/upgreade_ui.h"
#include "legacy/panels/zhencha_ui.h"
#include "save/game_data.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

namespace {

// A path without a sprite is skipped, so a bundle that lacks the child leaves the rest of the
// panel working.
void SetSprite(eng::Transform* from, std::string_view path, const std::string& name) {
    if (auto* s = uifind::Get<eng::ui::UISprite>(from, path)) s->SetSpriteName(name);
}

void SetLabelColor(eng::Transform* from, std::string_view path, eng::Color c) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(from, path)) l->color = c;
}

// A table value by position; a row too short for it gives nothing.
std::optional<int32_t> Att(const HeroConfig& row, size_t i) {
    const auto& v = row.Att_value().items();
    return i < v.size() ? std::optional<int32_t>(v[i]) : std::nullopt;
}

// A whole number of tenths as a decimal number: 15 reads "1.5", 20 reads "2".
std::string Tenths(int32_t v) {
    // Widened to 64 bits before the sign is dropped, because the lowest int32_t has no positive
    // counterpart in 32 bits.
    const int64_t a = v < 0 ? -int64_t{v} : int64_t{v};
    // The sign is written apart from the digits, since whole-number division would lose it for
    // small values: -5 gives 0 whole and 5 tenths, and reads "-0.5".
    std::string s = (v < 0 ? "-" : "") + std::to_string(a / 10);
    if (a % 10) s += "." + std::to_string(a % 10);
    return s;
}

// A missing value gives an empty label, which keeps it distinct from a real 0.
std::string Text(const std::optional<int32_t>& v) {
    return v ? std::to_string(*v) : std::string();
}

// The model sprites an upgrade row may show (one at random, as a bit of variety).
const std::array<std::string, 4> kUpModels = {"up_model_1", "up_model_2", "up_model_3", "up_model_4"};

}  // namespace

// --- upgrade panel ------------------------------------------------------------------

const std::array<std::string, UpgreadeUI::kEntries> UpgreadeUI::kEntryNames = {
    "招募英雄", "职业进阶", "金币产出", "扩充站位", "观看视频"};
// Paired with kEntryNames by index. The 1000 in the last text is the amount ADBack grants, so the
// two have to change together.
const std::array<std::string, UpgreadeUI::kEntries> UpgreadeUI::kEntryDescs = {
    "解锁一名新英雄参战", "解锁更高阶的职业", "提高每回合获得的金币", "增加一个可布阵的位置",
    "看完视频获得1000金币"};

void UpgreadeUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::UpgreadeUI);
}

// Wires the close button and both tabs, then opens on the upgrade tab. The order matters at the
// end: ShowUPItem leads to ShowUpView, which reads binititem.
void UpgreadeUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
    if (GameObject* b = uifind::Child(t, "B/info")) b->transform()->localPosition = eng::Vector3(0, -300, 0);
    legacy::SetActive(t, "info/heroitem", false);
    // The panel object outlives a single binding. With the flag still true from an earlier one,
    // ShowUpView would look for rows in a new grid instead of building them.
    binititem = false;
    h->AddClick(uifind::Child(t, "B/info/Sprite4/Button"),
                UIHostBase::VoidDelegate::Bind(this, &UpgreadeUI::ShowHero));
    h->AddClick(uifind::Child(t, "B/info/Sprite5/Button"),
                UIHostBase::VoidDelegate::Bind(this, &UpgreadeUI::ShowUPItem));
    ShowUPItem(nullptr);
}

void UpgreadeUI::ShowUPItem(GameObject*) {
    eng::Transform* t = transform.get();
    SetLabelColor(t, "B/info/Sprite5/Button/Label", eng::Color(1, 178.0f / 255.0f, 0, 1));
    SetLabelColor(t, "B/info/Sprite4/Button/Label", eng::Color::white());
    ShowUpView();
    legacy::SetLabel(t, "info/title", Language::GetLanguage(Language::shengji));
}

// Mirror of ShowUPItem: each handler colours its own tab orange and the other white, so one tab at
// a time stands out.
void UpgreadeUI::ShowHero(GameObject*) {
    eng::Transform* t = transform.get();
    SetLabelColor(t, "B/info/Sprite4/Button/Label", eng::Color(1, 178.0f / 255.0f, 0, 1));
    SetLabelColor(t, "B/info/Sprite5/Button/Label", eng::Color::white());
    legacy::SetLabel(t, "info/title", Language::GetLanguage(Language::bingzhong));
}

// Builds the five rows on the first call after a binding; later calls only refresh the rows that
// are there.
void UpgreadeUI::ShowUpView() {
    eng::Transform* t = transform.get();
    legacy::SetActive(t, "info/upview", true);
    legacy::SetActive(t, "info/heroview", false);
    const auto levels = LegacyServices::Instance().Upgrades().levels;
    if (binititem) {
        // Rows are found by the names "0" to "4" they got when built. InitUpItem ignores a row
        // that is not found.
        for (int32_t j = 0; j < kEntries; ++j)
            InitUpItem(uifind::Child(t, "info/upview/Grid/" + std::to_string(j)), j,
                       levels[static_cast<size_t>(j)]);
        return;
    }
    binititem = true;
    GameObject* tmpl = uifind::Child(t, "info/upitem");
    GameObject* grid = uifind::Child(t, "info/upview/Grid");
    UIHostBase* h = host.get();
    if (!tmpl || !grid || !h) return;
    // The template is switched on while it is copied so that the copies start active, and is
    // hidden again after the loop.
    tmpl->SetActive(true);
    for (int32_t j = 0; j < kEntries; ++j) {
        const size_t k = static_cast<size_t>(j);
        GameObject* row = GameObject::Instantiate(*tmpl, grid);
        row->transform()->localScale = eng::Vector3::one();
        row->transform()->localPosition = eng::Vector3(0, 0, 0);
        // The name is the entry's index, and the refresh branch above finds the row by it.
        row->SetName(std::to_string(j));
        eng::Transform* r = row->transform();
        legacy::SetLabel(r, "name", kEntryNames[k]);
        legacy::SetLabel(r, "desc", kEntryDescs[k]);
        InitUpItem(row, j, levels[k]);
        h->AddClick(uifind::Child(r, "Button"),
                    UIHostBase::VoidDelegate::Bind(this, &UpgreadeUI::UpItemClick));
        const int32_t pick = BattleFuncion::GetRandom(0, static_cast<int32_t>(kUpModels.size()) - 1);
        // The clamp keeps the index inside the four names whatever the random call returns.
        SetSprite(r, "model", kUpModels[static_cast<size_t>(std::clamp(pick, 0, 3))]);
    }
    tmpl->SetActive(false);
    // Every row was placed at the origin, so the grid has to lay them out once all of them exist.
    if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
}

// The table has four rows for five entries, so the video entry (4) falls outside it and costs 0,
// as does a level below 0 or above 11. Cost(1, 2) reads the third value of the second row, 5000.
int32_t UpgreadeUI::Cost(int32_t entry, int32_t level) const {
    if (entry < 0 || entry >= 4 || level < 0 || level >= kLevels) return 0;
    return upgold[entry][level];
}

// Fills one row for entry j at level L, both when it is built and on each refresh. The three tips
// are hidden first, then the entry's own is shown: tip1 for 0 and 1, tip2 for 3, tip3 for 4, and
// none for 2.
void UpgreadeUI::InitUpItem(GameObject* item, int32_t j, int32_t L) {
    if (!item) return;
    eng::Transform* r = item->transform();
    for (const char* tip : {"tip1", "tip2", "tip3"}) legacy::SetActive(r, tip, false);
    const auto run = LegacyServices::Instance().Upgrades();
    auto& data = DataManager::Instance();
    // Shows the step from the current id to the next as two model sprites, or "MAX" once id
    // reaches max. The result tells the caller whether the entry is at its end. With an id of 4
    // and a max of 11, the sprites are those of heroes 4 and 5.
    auto pair = [&](int32_t id, int32_t max) {
        legacy::SetActive(r, "tip1", true);
        if (id >= max) {
            legacy::SetActive(r, "tip1/m1", false);
            legacy::SetActive(r, "tip1/m2", false);
            legacy::SetLabel(r, "tip1/Label", "MAX");
            return true;
        }
        if (auto a = data.GetHeroData(id)) SetSprite(r, "tip1/m1", a->Model() + "0");
        if (auto b = data.GetHeroData(id + 1)) SetSprite(r, "tip1/m2", b->Model() + "0");
        return false;
    };
    bool atMax = false;
    if (j == 0) atMax = pair(run.maxHCID, MaxHeroNum);
    // This entry ends one id earlier than entry 0: at 10 when MaxHeroNum is 11.
    if (j == 1) atMax = pair(run.zyMaxID, MaxHeroNum - 1);
    if (j == 3) {
        legacy::SetActive(r, "tip2", true);
        // Positions now and after the next step: a start of 3 with two upgrades shows 5 and 6.
        const int32_t n = run.changePosStartNum + run.levels[3];
        legacy::SetLabel(r, "tip2/m1", std::to_string(n));
        legacy::SetLabel(r, "tip2/m2", std::to_string(n + 1));
    }
    if (j == 4) {
        legacy::SetActive(r, "tip3", true);
        legacy::SetActive(r, "Button/Label", false);
        legacy::SetActive(r, "level", false);
        legacy::SetActive(r, "Button/gk", true);
    }
    if (j >= 0 && j < 4) UpdataItemGold(item, Cost(j, L));
    legacy::SetLabel(r, "level", (L > 8 ? "Lv." : "Lv.0") + std::to_string(L));
    if (j == 4) {
        legacy::SetActive(r, "Button", true);
        legacy::SetActive(r, "Button2", false);
    }
    // Checked last so that it overrides the button states set above, including the one entry 4 has
    // just switched on.
    if (atMax || L > 10) {
        legacy::SetActive(r, "Button", false);
        legacy::SetActive(r, "Button2", false);
    }
}

// Grants the video's gold. The save follows the change so that it includes the gold, and the rows
// are refreshed afterwards.
void UpgreadeUI::ADBack() {
    GameData::Instance().AddGold(1000);
    LegacyServices::Instance().AddGoldEffect(1000);
    GameData::Instance().Save();
    UpdateUpItem();
}

// Refreshes the rows by their position in the grid, not by name, so it relies on ShowUpView having
// added them in entry order.
void UpgreadeUI::UpdateUpItem() {
    GameObject* grid = uifind::Child(transform.get(), "info/upview/Grid");
    if (!grid) return;
    const auto levels = LegacyServices::Instance().Upgrades().levels;
    eng::Transform* g = grid->transform();
    // Bounded by both counts, so neither an extra child in the grid nor a missing row leads to a
    // read past the end.
    const int32_t n = std::min<int32_t>(g->childCount(), static_cast<int32_t>(levels.size()));
    for (int32_t i = 0; i < n; ++i)
        InitUpItem(g->GetChild(i)->gameObject(), i, levels[static_cast<size_t>(i)]);
}

// Looks for at least one upgrade priced below the player's gold and stops at the first. The video
// entry is left out because it has no price. With entry 0 at level 2 (2000) and 2500 gold the
// answer is true.
bool UpgreadeUI::BUPItemGood() const {
    const auto run = LegacyServices::Instance().Upgrades();
    const int32_t gold = GameData::Instance().GetGold();
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t level = run.levels[static_cast<size_t>(j)];
        if (level < 0 || level > 8) continue;
        // These two ends are the same as in InitUpItem, where the row reads "MAX"; a finished
        // entry must not count as available.
        if (j == 0 && run.maxHCID >= MaxHeroNum) continue;
        if (j == 1 && run.zyMaxID >= MaxHeroNum - 1) continue;
        if (Cost(j, level) < gold) return true;
    }
    return false;
}

void UpgreadeUI::ShowTipHeroUI(GameObject* go) {
    (void)legacy::ParentIndex(go);
}

// --- unit card ---------------------------------------------------------------------

void UnitInfoUI::Open(int32_t hero, int32_t lv, std::function<void()> back) {
    // The fields are set before the panel is created because BindPanel reads the hero and level
    // from them.
    heroid = hero;
    level = lv;
    backaction = std::move(back);
    PanelManager::Instance().CreatePanel(EUILogicType::UnitInfoUI);
}

void UnitInfoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "info/Button"), UIHostBase::VoidDelegate([this](GameObject*) {
                    // The caller may pass no action; the card then simply closes.
                    if (backaction) backaction();
                    CloseUI();
                }));
    // Looked up after the back button is wired, so a card for an unknown hero can still be closed.
    auto row = DataManager::Instance().GetHeroData(heroid);
    if (!row) return;  // an unknown hero leaves the card as it is
    SetSprite(t, "info/model", row->Model() + "0");
    legacy::SetLabel(t, "info/name", row->Name());
    // Adds a tenth of the base value per level, with the fraction of the increase cut off: 55 at
    // level 3 gains 16.5, taken as 16, and shows 71. Level 0 shows the base value, and a missing
    // value stays missing.
    auto grown = [this](std::optional<int32_t> a) -> std::optional<int32_t> {
        if (!a) return a;
        const float extra = static_cast<float>(*a) * 0.1f * static_cast<float>(level);
        return static_cast<int32_t>(static_cast<int64_t>(*a) + static_cast<int64_t>(extra));
    };
    legacy::SetLabel(t, "info/Grid/a1", Text(grown(Att(*row, 0))));
    legacy::SetLabel(t, "info/Grid/a2", Text(grown(Att(*row, 1))));
    // The third value does not grow with the level and is stored in tenths, so 15 shows as "1.5".
    const auto a2 = Att(*row, 2);
    legacy::SetLabel(t, "info/Grid/a3", a2 ? Tenths(*a2) : std::string());
}

// --- scouting list ---------------------------------------------------------------------

void ZhenchaUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::ZhenchaUI);
}

// Only looks up the templates and lists; the rows come later, one CreateEnemy call per enemy.
void ZhenchaUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    heroitem = uifind::Child(t, "info/heroitem");
    parent = uifind::Child(t, "info/list/Grid");
    heroitem2 = uifind::Child(t, "info/heroitem2");
    parent2 = uifind::Child(t, "info/count/Grid");
}

void ZhenchaUI::CreateEnemy(int32_t heroId, int32_t count) {
    auto row = DataManager::Instance().GetHeroData(heroId);
    GameObject* tmpl = heroitem.get();
    GameObject* tmpl2 = heroitem2.get();
    GameObject* list = parent.get();
    GameObject* list2 = parent2.get();
    // Everything is checked before the first copy is made, so an enemy appears in both lists or in
    // neither.
    if (!row || !tmpl || !tmpl2 || !list || !list2) return;
    GameObject* item = GameObject::Instantiate(*tmpl, list);
    item->transform()->localScale = eng::Vector3::one();
    item->transform()->localPosition = eng::Vector3(0, 0, 0);
    eng::Transform* r = item->transform();
    legacy::SetLabel(r, "name", row->Name());
    // Values are shown as the table has them, without the level growth of the unit card.
    legacy::SetLabel(r, "a1", Text(Att(*row, 0)));
    legacy::SetLabel(r, "a2", Text(Att(*row, 1)));
    const auto a3 = Att(*row, 2);
    legacy::SetLabel(r, "a3", a3 ? Tenths(*a3) : std::string());
    SetSprite(r, "model", row->Model() + "0");
    // Switched on explicitly, so the row shows even if the template it was copied from is hidden.
    item->SetActive(true);

    // The second list holds the model and the number of units, a count of 5 reading "x5".
    GameObject* item2 = GameObject::Instantiate(*tmpl2, list2);
    item2->transform()->localScale = eng::Vector3::one();
    item2->transform()->localPosition = eng::Vector3(0, 0, 0);
    SetSprite(item2->transform(), "Sprite", row->Model() + "0");
    legacy::SetLabel(item2->transform(), "Label", "x" + std::to_string(count));
    item2->SetActive(true);
    // Both grids are laid out again after each enemy, since the new items start at the origin.
    for (GameObject* g : {list, list2})
        if (auto* grid = g->GetComponent<eng::ui::UIGrid>()) grid->Reposition();
}

// --- monster tip -----------------------------------------------------------------------

void MonsterTipUI::Open(BUnitbase* u) {
    // A null unit is accepted and leaves unitRoot empty. Both fields are set before the panel is
    // created.
    unit = u;
    unitRoot = u ? u->RootTrans : eng::Ref<GameObject>();
    PanelManager::Instance().CreatePanel(EUILogicType::MonsterTipUI);
}

// The background itself is the close button.
void MonsterTipUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    h->AddClick(uifind::Child(transform.get(), "bg"),
                UIHostBase::VoidDelegate([this](GameObject*) { CloseUI(); }));
}
