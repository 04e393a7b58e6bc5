/*
 * Shows the details of one card. Open stores the card and creates the panel, and BindPanel then
 * reads that stored card to fill in the name, the picture and, for cards of Type 0, the attributes
 * and the list of buffs and skills. The picture is either a texture set at once or a model that
 * loads later, so its callback must cope with a panel that has closed in the meantime.
 */
#include "battle/panels/card_info_ui.h"

#include <string>
#include <utility>

#include "battle/panels/state_list.h"
#include "battle/run/battle_screen.h"
#include "battle/run/buff.h"
#include "battle/run/card_base.h"
#include "core/resource_manager.h"
#include "engine/ui/toolkit.h"
#include "ui/panel_manager.h"
#include "ui/ui_assets.h"
#include "ui/ui_find.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test comes first: without it the unsigned subtraction would wrap for a string
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Replaces the first occurrence only, and leaves the text alone if there is none.
void Replace(std::string& s, const std::string& what, const std::string& with) {
    const auto at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
}

void Text(eng::Transform* root, const char* path, const std::string& text) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(root, path)) l->SetText(text);
}

}  // namespace

void CardInfoUI::Open(std::shared_ptr<CardBase> c) {
    // Stored before the panel is created, since BindPanel reads it. The shared pointer keeps the
    // card alive even if the run drops it.
    card = std::move(c);
    PanelManager::Instance().CreatePanel(EUILogicType::CardInfoUI);
}

// Fills the placeholders of the configured text: "s1" takes the buff's value and "s2" its layers.
// With value 5 and 3 layers, "s1 damage, s2 layers" becomes "5 damage, 3 layers", after the name
// and a colon. A buff without config gives an empty string.
std::string CardInfoUI::GetBuffDesc(const Buff& buff) {
    if (!buff.buffConfig) return {};
    std::string d = buff.buffConfig->Desc();
    Replace(d, "s1", std::to_string(buff.GetBuffValue()));
    Replace(d, "s2", std::to_string(buff.Layer));
    return buff.buffConfig->Name() + ":" + d;
}

void CardInfoUI::close(eng::GameObject*) {
    CloseUI();
}

// The ending of the model name picks the way: "_iconpkg" goes into both textures, "_modelpkg" is
// loaded and placed as an object. Another ending, or no name, leaves the picture empty.
void CardInfoUI::SetPicture() {
    eng::Transform* root = transform.get();
    auto* tex = uifind::Get<eng::ui::UITexture>(root, "info/model/Texture");
    auto* back = uifind::Get<eng::ui::UITexture>(root, "info/model/back");
    const std::string model = card && card->cardConfig ? card->cardConfig->Model() : std::string();
    UILogicBase* screen = GetBattleScreen()->ScreenLogic();
    UIHostBase* screenHost = screen ? screen->host.get() : nullptr;
    // The battle screen's host is preferred; the panel's own stands in when there is none.
    if (!screenHost) screenHost = host.get();
    if (EndsWith(model, "_iconpkg")) {
        if (screenHost) {
            if (tex) screenHost->SetUITexture(tex, model);
            if (back) screenHost->SetUITexture(back, model);
        }
        return;
    }
    // Clears the textures first, so no earlier picture shows behind the model or in place of a
    // missing one.
    if (tex) tex->SetMainTexture(nullptr);
    if (back) back->SetMainTexture(nullptr);
    if (!EndsWith(model, "_modelpkg")) return;
    eng::Ref<eng::GameObject> anchor = uifind::Child(root, "info/model");
    // The callback holds a reference that reads null once the object is destroyed, and its own
    // copy of the name, so it needs nothing from this panel.
    ResourceManager::Instance().CreateResource(model, [anchor, model](int32_t, const std::any&) {
        auto* parent = anchor.get();
        if (!parent) return;  // the panel went while the model loaded
        auto tmpl = uiassets::AsTemplate(ResourceManager::Instance().GetResource(model));
        if (!tmpl) return;
        auto* go = eng::GameObject::Instantiate(*tmpl, parent);
        go->transform()->localScale = eng::Vector3::one();
        go->transform()->localPosition = eng::Vector3(0, 0, 0);
        go->SetActive(true);
        if (auto* p = go->GetComponent<eng::ui::UIPanel>()) p->depth = 1100;
    });
}

void CardInfoUI::BindPanel(UIHostBase* h) {
    UILogicBase::BindPanel(h);
    eng::Transform* root = transform.get();
    h->AddClick(uifind::Child(root, "bg"), UIHostBase::VoidDelegate::Bind(this, &CardInfoUI::close));
    // The background tap is already wired by now, so a panel without a card can still be closed.
    if (!card) return;
    const auto& cfg = card->cardConfig;
    std::string name = cfg ? cfg->Name() : std::string();
    Text(root, "info/name", name);
    Text(root, "info/desc", cfg ? cfg->Desc() : std::string());
    SetPicture();

    // Only Type 0 has attributes and a state list; other cards stop at name, description and
    // picture.
    if (card->Type != 0) {
        uifind::SetActive(uifind::Child(root, "info/bs"), false);
        return;
    }
    if (name.empty()) Text(root, "info/name", "小怪兽");
    uifind::SetActive(uifind::Child(root, "info/bs"), true);
    uifind::SetActive(uifind::Child(root, "info/bs/item"), false);
    uifind::SetActive(uifind::Child(root, "info/bs/buffitem"), false);
    Text(root, "info/bs/att/0/Label", std::to_string(card->HP));
    Text(root, "info/bs/att/1/Label", std::to_string(card->Attack));
    Text(root, "info/bs/att/2/Label", std::to_string(card->Defense));
    Text(root, "info/bs/att/3/Label", std::to_string(card->Gold));
    // Blanks the description set above, which Type 0 does not show.
    Text(root, "info/desc", "");

    // The templates live in the panel itself. They are hidden again after Build, so that only the
    // lines made from them remain.
    statelist::Templates t;
    t.parent = uifind::Child(root, "info/bs/SV");
    t.header = uifind::Child(root, "info/bs/tip");
    t.buff = uifind::Child(root, "info/bs/buffitem");
    t.skill = uifind::Child(root, "info/bs/item");
    statelist::Options o;
    o.startY = 215;
    o.alwaysSkillHeader = false;
    o.buffLine = [](const Buff& b) { return GetBuffDesc(b); };
    const int lines = statelist::Build(*card, t, o);
    for (auto* g : {t.header, t.buff, t.skill}) uifind::SetActive(g, false);
    // The marker appears only if Build made at least one line.
    uifind::SetActive(uifind::Child(root, "info/bs/more"), lines > 0);
}
