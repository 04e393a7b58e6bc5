/*
 * Fills a skill card from one config row, looking up each child by path and skipping the sprites
 * and labels a card does not have.
 */
#include "meta/skill_card_view.h"

#include <string>

#include "config/tables.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "ui/language.h"
#include "ui/ui_find.h"
#include "ui/ui_tools.h"

namespace skillcard {

void Fill(eng::GameObject* card, const SkillConfig* skill) {
    if (!card || !skill) return;
    // The frame sprite is chosen by name from the quality: quality 3 gives "q3".
    if (auto* q = uifind::Get<eng::ui::UISprite>(card, "qa"))
        q->SetSpriteName("q" + std::to_string(skill->Quality()));
    if (auto* icon = uifind::Get<eng::ui::UISprite>(card, "qa/icon")) icon->SetSpriteName(skill->Icon());
    UITools::SetSkillName(uifind::Child(card, "name"), skill);
    if (auto* lv = uifind::Get<eng::ui::UILabel>(card, "lv"))
        lv->SetText("最大等级：" + std::to_string(skill->Maxlevel()));
    // The description is requested with the fixed arguments 1 and 0, so it does not depend on the
    // state of a run.
    UITools::SetSkilldesc(uifind::Child(card, "desc"), skill, 1, 0);
    if (auto* type = uifind::Get<eng::ui::UILabel>(card, "type")) {
        std::string text = Language::GetLanguage(Language::leixing) + ":";
        // Cast type 1 adds the cooldown and mana cost to the type line; every other value gets the
        // passive word alone.
        if (skill->Cast_type() == 1)
            text += Language::GetLanguage(Language::zhudong) + "  CD:" + std::to_string(skill->Maxcd()) +
                    "  " + Language::GetLanguage(Language::mofa) + ":" + std::to_string(skill->Mp());
        else
            text += Language::GetLanguage(Language::beidong);
        type->SetText(text);
    }
}

}  // namespace skillcard
