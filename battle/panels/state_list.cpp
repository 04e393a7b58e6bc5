/*
 * Lays out a card's buffs and then its skills as one vertical column of cloned template lines.
 * Build keeps a running y that starts at startY and drops by the full height of each line, while
 * the clone itself is placed half that height lower. A missing template skips only the drawing: y
 * and the line count still advance, so the layout stays the same.
 */
#include "battle/panels/state_list.h"

#include <memory>
#include <string>

#include "battle/run/buff.h"
#include "battle/run/card_base.h"
#include "battle/run/hero_skill_slots.h"
#include "battle/run/skill_seams.h"
#include "config/data_manager.h"
#include "engine/ui/toolkit.h"
#include "ui/language.h"
#include "ui/ui_find.h"
#include "ui/ui_tools.h"

namespace statelist {
namespace {

// Gives null when the template or the parent is missing; callers test the result before they fill
// it.
eng::GameObject* Clone(eng::GameObject* tmpl, eng::GameObject* parent, float y) {
    if (!tmpl || !parent) return nullptr;
    auto* go = eng::GameObject::Instantiate(*tmpl, parent);
    go->transform()->localScale = eng::Vector3::one();
    go->transform()->localPosition = eng::Vector3(0, y, 0);
    go->SetActive(true);
    return go;
}

void Text(eng::GameObject* root, const char* path, const std::string& text) {
    if (auto* l = uifind::Get<eng::ui::UILabel>(root, path)) l->SetText(text);
}

void Sprite(eng::GameObject* root, const char* path, const std::string& name) {
    if (auto* s = uifind::Get<eng::ui::UISprite>(root, path)) s->SetSpriteName(name);
}

}  // namespace

std::string SkillTypeLine(bool active, int cd, int maxcd, bool withMp, int mpUse) {
    std::string t = Language::leixing + ":";
    // A passive skill's line ends here: cooldown and magic cost are left out even when withMp is
    // true.
    if (!active) return t + Language::beidong;
    t += Language::zhudong + "  CD:" + std::to_string(cd) + "/" + std::to_string(maxcd);
    if (withMp) t += "  " + Language::mofa + ":" + std::to_string(mpUse);
    return t;
}

// With startY 0, one shown buff and one skill, the buff heading sits at -25, the buff at -90, the
// skill heading at -155 and the skill at -260; the result is 4.
int Build(const CardBase& card, const Templates& t, const Options& o) {
    auto& dm = DataManager::Instance();
    float y = o.startY;
    int lines = 0;
    bool header = false;
    if (card.buffManager) {
        for (const auto& b : card.buffManager->buffList) {
            if (!b || !b->buffConfig || b->buffConfig->Bshow() != 1) continue;
            // The heading waits for the first buff that passes the filter, so a card without one
            // gets neither a heading nor a gap.
            if (!header) {
                if (auto* h = Clone(t.header, t.parent, y - 25)) Text(h, "Label", "状态：");
                y -= 50;
                header = true;
                ++lines;
            }
            if (auto* item = Clone(t.buff, t.parent, y - 40)) {
                Sprite(item, "m", b->buffConfig->Icon());
                // The layer number appears from 2 upwards; a single layer clears the label
                // instead.
                Text(item, "layer", b->Layer >= 2 ? std::to_string(b->Layer) : std::string());
                Text(item, "desc",
                     o.buffLine ? o.buffLine(*b) : b->buffConfig->Name() + ":" + b->buffConfig->Desc());
            }
            y -= 80;
            ++lines;
        }
    }
    if (o.alwaysSkillHeader || !card.SkillList.empty()) {
        if (auto* h = Clone(t.header, t.parent, y - 25)) Text(h, "Label", "技能：");
        y -= 50;
        ++lines;
    }
    for (const SkillData& s : card.SkillList) {
        // Entries without a positive id, and ids without a config, take up no space and are not
        // counted.
        if (s.ID <= 0) continue;
        auto cfg = dm.GetSkillConfig(s.ID);
        if (!cfg) continue;
        if (auto* item = Clone(t.skill, t.parent, y - 80)) {
            Sprite(item, "qa", "q" + std::to_string(cfg->Quality()));
            Sprite(item, "qa/icon", cfg->Icon());
            UITools::SetSkillName(uifind::Child(item, "name"), cfg.get());
            Text(item, "lv", "等级：" + std::to_string(s.Level) + "/" + std::to_string(cfg->Maxlevel()));
            UITools::SetSkilldesc(uifind::Child(item, "desc"), cfg.get(), s.Level, 1);
            int mpUse = cfg->Mp();
            // On the hero panel the cost goes through the hero's slots, with the config's cost as
            // the fallback. Elsewhere the type line omits the cost.
            if (o.heroPanel)
                if (HeroSkillSlots* slots = CurrentSkillRun().HeroSlots()) mpUse = slots->GetMPUse(cfg->Mp());
            Text(item, "type", SkillTypeLine(cfg->Cast_type() == 1, s.CD, cfg->Maxcd(), o.heroPanel, mpUse));
        }
        y -= 160;
        ++lines;
    }
    return lines;
}

}  // namespace statelist
