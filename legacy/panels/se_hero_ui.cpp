/*
 * Shows five heroes as rows cloned from one template and filled from the hero table. Open reports
 * the ad scene and then creates the panel; BindPanel builds the rows, and InitHeroItem fills each
 * one. A row's name is its index, which is how a click on its video button finds the hero's place
 * in HeroIDS.
 */
#include "legacy/panels/se_hero_ui.h"

#include <cstdio>
#include <string>

#include "config/data_manager.h"
#include "config/tables_gen.h"
#include "engine/ui/sprite.h"
#include "legacy/panels/legacy_panel.h"
#include "legacy/panels/legacy_services.h"
#include "ui/change_day_effect_ui.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

using eng::GameObject;

namespace {
const std::string kEnterEvent = "ads_scene_enter";
const std::string kSceneKey = "adsScene";
}  // namespace

void SeHeroUI::Open() {
    LegacyServices::Instance().Track(kEnterEvent, kSceneKey, kAdScene);
    PanelManager::Instance().CreatePanel(EUILogicType::SeHeroUI);
}

void SeHeroUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* t = transform.get();
    h->AddClick(uifind::Child(t, "B/info/Sprite2/Button"),
                UIHostBase::VoidDelegate::Bind(this, &SeHeroUI::Close));
    if (GameObject* b = uifind::Child(t, "B/info")) b->transform()->localPosition = eng::Vector3(0, -300, 0);
    legacy::SetActive(t, "info/type", false);
    GameObject* tmpl = uifind::Child(t, "info/heroitem");
    GameObject* grid = uifind::Child(t, "info/sv/Grid");
    if (tmpl && grid) {
        // The bound must match the length of HeroIDS, which is indexed below.
        for (int32_t i = 0; i < 5; ++i) {
            GameObject* row = GameObject::Instantiate(*tmpl, grid);
            row->transform()->localScale = eng::Vector3::one();
            row->transform()->localPosition = eng::Vector3();
            // ShowAD gets its index from the button's parent, so the row must carry its number as
            // its name.
            row->SetName(std::to_string(i));
            row->SetActive(true);
            InitHeroItem(row, HeroIDS[i]);
            h->AddClick(uifind::Child(row, "Button"),
                        UIHostBase::VoidDelegate::Bind(this, &SeHeroUI::SeHero));
            h->AddClick(uifind::Child(row, "Button1"),
                        UIHostBase::VoidDelegate::Bind(this, &SeHeroUI::ShowAD));
        }
        // The template is hidden once the rows exist; each row was activated on its own, so this
        // leaves them visible.
        tmpl->SetActive(false);
    }
    h->AddClick(uifind::Child(t, "info/tip"), UIHostBase::VoidDelegate([this](GameObject*) {
                    legacy::SetActive(transform.get(), "tipinfo", true);
                }));
    h->AddClick(uifind::Child(t, "tipinfo/bg"), UIHostBase::VoidDelegate([this](GameObject*) {
                    legacy::SetActive(transform.get(), "tipinfo", false);
                }));
    legacy::SetActive(t, "tipinfo", false);
}

// Fills one row from the hero's table entry. Sprite names are built as model, underscore, frame:
// "abc" becomes "abc_" and shows "abc_0".
void SeHeroUI::InitHeroItem(GameObject* row, int32_t heroId) {
    auto cfg = DataManager::Instance().GetHeroData(heroId);
    if (!row || !cfg) return;  // a hero without a table row leaves its row as the template shows it
    std::string model = cfg->Model();
    // The empty test must come first, since back() on an empty string is undefined. Testing for
    // the underscore keeps a name already completed and written back by SetModel from gaining a
    // second one.
    if (model.empty() || model.back() != '_') {
        model += "_";
        cfg->SetModel(model);
    }
    // Heroes 50 and 51 are drawn at scale 4, the others at 7 in x and y.
    if (GameObject* m = uifind::Child(row, "model"))
        m->transform()->localScale =
            heroId == 50 || heroId == 51 ? eng::Vector3(4, 4, 4) : eng::Vector3(7, 7, 4);
    if (auto* sp = uifind::Get<eng::ui::UISprite>(row, "model/sp")) {
        sp->SetSpriteName(model + "0");
        sp->MakePixelPerfect();
    }
    legacy::SetLabel(row->transform(), "name", cfg->Name());
    // A short attribute list leaves the missing entries empty.
    const auto& att = cfg->Att_value();
    // Gives a null pointer past the end of the list: with two attributes, entry(2) is null and a3
    // stays empty.
    auto entry = [&](size_t k) -> const int32_t* { return k < att.size() ? &att[k] : nullptr; };
    legacy::SetLabel(row->transform(), "a1", entry(0) ? std::to_string(*entry(0)) : "");
    legacy::SetLabel(row->transform(), "a2", entry(1) ? std::to_string(*entry(1)) : "");
    std::string a3;
    if (const int32_t* v = entry(2)) {
        char buf[32];
        // The third attribute is stored in tenths, and %g drops trailing zeros: 15 reads "1.5", 20
        // reads "2".
        std::snprintf(buf, sizeof buf, "%g", *v * 0.1);
        a3 = buf;
    }
    legacy::SetLabel(row->transform(), "a3", a3);
}

// The row index is stored before the ad is requested, so it is already set whenever AdBack runs.
void SeHeroUI::ShowAD(GameObject* go) {
    seIndex = legacy::ParentIndex(go);
    LegacyServices::Instance().ShowAd(kAdScene, [this] { AdBack(); });
}

// Starts the change-day effect first and closes 0.4 seconds later, so the panel goes away after
// the effect has begun.
void SeHeroUI::Close(GameObject*) {
    ChangeDayEffectUI::Instance().Open(1.0f);
    legacy::OneShot(0.4f, eng::Action([this] { CloseUI(); }));
}
