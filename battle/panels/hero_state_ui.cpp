/*
 * Fills a read-only panel with the hero's values as they are when it is bound; nothing here
 * refreshes them afterwards. BindPanel writes name, picture and attributes, then leaves the list
 * of buffs and skills to statelist::Build. The digits 0 to 5 that name the attribute widgets link
 * the two halves: they place the values and, on a tap, tell AttClick which explanation to show.
 */
#include "battle/panels/hero_state_ui.h"

#include <string>

#include "battle/panels/state_list.h"
#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "config/data_manager.h"
#include "engine/ui/toolkit.h"
#include "ui/language.h"
#include "ui/panel_manager.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {
void Text(eng::Transform* root, const std::string& path, const std::string& text) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(root, path)) l->SetText(text);
}
}  // namespace

void HeroStateUI::Open() {
    PanelManager::Instance().CreatePanel(EUILogicType::HeroStateUI);
}

void HeroStateUI::Close(eng::GameObject*) {
    CloseUI();
}

void HeroStateUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* root = transform.get();
    h->AddClick(uifind::Child(root, "info/btn/back"),
                UIHostBase::VoidDelegate::Bind(this, &HeroStateUI::Close));
    uifind::SetActive(uifind::Child(root, "info/atttip"), false);
    const CHero* hero = Battlelogic::Instance().Hero.get();
    // Without a hero the panel can still be closed, since the back button is bound above.
    if (!hero) return;
    if (auto cfg = DataManager::Instance().GetHeroData(hero->ID)) {
        Text(root, "info/name", cfg->Name() + ":" + cfg->Name2());
        if (auto* tex = uifind::Get<eng::ui::UITexture>(root, "info/Texture"))
            h->SetUITexture(tex, cfg->Model());
    }
    // The order follows the widget names and must match Language::atttip: MP is index 3 here, so
    // tip 3 has to explain MP.
    const int32_t att[6] = {hero->HP, hero->Attack, hero->Defense, hero->MP, hero->XingYun, hero->Diaolv};
    for (int i = 0; i < 6; ++i) {
        Text(root, "info/att/" + std::to_string(i) + "/Label", std::to_string(att[i]));
        h->AddClick(uifind::Child(root, "info/att/" + std::to_string(i)),
                    UIHostBase::VoidDelegate::Bind(this, &HeroStateUI::AttClick));
    }
    statelist::Templates t;
    t.parent = uifind::Child(root, "info/SV");
    t.header = uifind::Child(root, "info/tip");
    t.buff = uifind::Child(root, "info/buffitem");
    t.skill = uifind::Child(root, "info/item");
    statelist::Options o;
    o.startY = 300;
    o.alwaysSkillHeader = true;
    o.heroPanel = true;
    statelist::Build(*hero, t, o);
    // Hidden only after Build has used them, as they are patterns for the list and not entries of
    // it.
    for (auto* g : {t.header, t.buff, t.skill}) uifind::SetActive(g, false);
}

void HeroStateUI::AttClick(eng::GameObject* go) {
    if (!go) return;
    int i = -1;
    const std::string& n = go->name();
    // Takes a single digit only: "4" gives 4, while "12" leaves i at -1 and the tap is ignored.
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '5') i = n[0] - '0';
    const auto& tips = Language::atttip;
    if (i < 0 || static_cast<size_t>(i) >= tips.size()) return;
    eng::Transform* root = transform.get();
    Text(root, "info/atttip/Label", tips[static_cast<size_t>(i)]);
    auto* tip = uifind::Child(root, "info/atttip");
    uifind::SetActive(tip, true);
    if (auto* tw = tip ? tip->GetComponent<eng::ui::TweenAlpha>() : nullptr) {
        // Rewound first, so that a further tap plays the fade from its start again.
        tw->ResetToBeginning();
        tw->PlayForward();
    }
}
