/*
 * Fills and drives the list of hero skills that a pick panel shows. List clones one row per
 * accepted skill and writes the skill's id into the row object's name; Select later reads that
 * name back, so the name is the only link between a tapped row and a skill. BindCommon parks the
 * marker and keeps the confirm button disabled until a successful Select enables it, so both must
 * be given the same marker.
 */
#include "battle/panels/skill_pick_list.h"

#include <charconv>

#include "battle/run/hero_skill_slots.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "ui/ui_find.h"
#include "ui/ui_tools.h"

namespace skillpick {

int List(UILogicBase& panel, const std::function<bool(const SkillData&)>& eligible,
         UIHostBase::VoidDelegate onTap) {
    eng::Transform* t = panel.transform.get();
    eng::GameObject* tmpl = uifind::Child(t, "info/item");
    eng::GameObject* grid = uifind::Child(t, "info/grid");
    HeroSkillSlots* slots = CurrentSkillRun().HeroSlots();
    // Stays 0 when the template, the grid or the hero's slots are missing, so callers see the same
    // result as for an empty list.
    int count = 0;
    if (tmpl && grid && slots) {
        for (const SkillData& s : slots->SkillList) {
            // Config is tested first, so `eligible` may read s.Config without a check of its own.
            if (!s.Config || !eligible(s)) continue;
            eng::GameObject* item = eng::GameObject::Instantiate(*tmpl, grid);
            item->SetName(std::to_string(s.ID));
            item->SetActive(true);
            item->transform()->localScale = {1, 1, 1};
            item->transform()->localPosition = {0, 0, 0};
            if (panel.host) panel.host->AddClick(item, onTap);
            eng::Transform* it = item->transform();
            if (auto* l = uifind::Get<eng::ui::UILabel>(it, "level"))
                l->SetText(std::to_string(s.Level) + "/" + std::to_string(s.MaxLevel));
            if (auto* l = uifind::Get<eng::ui::UILabel>(it, "name")) l->SetText(s.Config->Name());
            if (auto* q = item->GetComponent<eng::ui::UISprite>())
                q->SetSpriteName("q" + std::to_string(s.Config->Quality()));
            if (auto* icon = uifind::Get<eng::ui::UISprite>(it, "icon")) icon->SetSpriteName(s.icon);
            ++count;
        }
        if (auto* g = grid->GetComponent<eng::ui::UIGrid>()) g->Reposition();
    }
    uifind::SetActive(tmpl, false);
    return count;
}

int Select(UILogicBase& panel, TransformRef& marker, eng::GameObject* item) {
    if (!item) return 0;
    const std::string& name = item->name();
    int id = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    // The whole name must be a positive number: "12" gives 12, while "12a", "item" and "0" give 0
    // and leave the marker and the button as they were.
    if (ec != std::errc() || p != name.data() + name.size() || id <= 0) return 0;
    if (eng::Transform* se = marker.get()) {
        se->SetParent(item->transform());
        se->localPosition = {0, 0, 0};
    }
    UITools::SetButtonEnable(uifind::Child(panel.transform.get(), "info/Button"), true);
    return id;
}

void BindCommon(UILogicBase& panel, TransformRef& marker, UIHostBase::VoidDelegate onConfirm) {
    eng::Transform* t = panel.transform.get();
    if (auto* se = uifind::Child(t, "info/se")) {
        marker = se->transform();
        se->transform()->localPosition = {1100, 0, 0};
    }
    if (auto* btn = uifind::Child(t, "info/Button")) {
        UITools::SetButtonEnable(btn, false);
        if (panel.host) panel.host->AddClick(btn, onConfirm);
    }
}

}  // namespace skillpick
