/*
 * Writes configuration values into the labels and sprites found on the passed objects, and builds
 * the description strings shown in them. The setters look up the component first and skip a widget
 * that is absent, so callers may pass null for parts a cell lacks. Colour helpers report whether a
 * row exists, and a widget is recoloured only then. Description builders read base values and
 * growth from configured lists, scale them by level and substitute them into the text. No state is
 * kept between calls.
 */
#include "ui/ui_tools.h"

#include "config/data_manager.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "save/item_data.h"
#include "ui/language.h"
#include "ui/text_format.h"
#include "ui/ui_assets.h"

using eng::Color;
using eng::GameObject;
using eng::ui::UILabel;
using eng::ui::UISprite;

namespace {

// Maps 0 to 255 channels onto 0 to 1 with full opacity; the float divisor avoids integer division,
// which would turn 254 into 0.
Color Rgb(int r, int g, int b) {
    return Color(r / 255.f, g / 255.f, b / 255.f, 1);
}

UILabel* LabelOf(GameObject* go) {
    return go ? go->GetComponent<UILabel>() : nullptr;
}
UISprite* SpriteOf(GameObject* go) {
    return go ? go->GetComponent<UISprite>() : nullptr;
}

// A colour from a row of the tables below; false leaves the widget as it was.
bool ItemBackground(int quality, Color& out) {
    switch (quality) {
        case 1:
            out = Rgb(20, 46, 34);
            return true;
        case 2:
            out = Rgb(3, 27, 73);
            return true;
        case 3:
            out = Rgb(33, 14, 52);
            return true;
        case 4:
            out = Rgb(39, 10, 8);
            return true;
        default:
            return false;
    }
}

bool IconQualityBackground(int quality, Color& out) {
    switch (quality) {
        case 1:
            out = Rgb(0, 142, 97);
            return true;
        case 2:
            out = Rgb(0, 102, 69);
            return true;
        case 3:
            out = Rgb(99, 43, 150);
            return true;
        case 4:
            out = Rgb(162, 104, 65);
            return true;
        default:
            return false;
    }
}

// Unlike the switch tables above, this has no lower bound: zero and negative qualities get the
// colour of 1. Qualities above 3 keep the label's colour.
bool SkillNameColour(int quality, Color& out) {
    if (quality <= 1) {
        out = Rgb(0, 255, 0);
        return true;
    }
    if (quality == 2) {
        out = Rgb(222, 0, 255);
        return true;
    }
    if (quality == 3) {
        out = Rgb(255, 107, 25);
        return true;
    }
    return false;
}

// Keyed by the item's type, not its quality.
bool CardNameColour(int type, Color& out) {
    switch (type) {
        case 3:
            out = Rgb(0, 255, 0);
            return true;
        case 4:
            out = Rgb(255, 0, 0);
            return true;
        case 5:
            out = Rgb(255, 235, 4);
            return true;
        default:
            return false;
    }
}

// The opening parenthesis belongs to the prefix and the closing one to kClose, so 25 becomes
// "[00FF00](25)[-]".
const std::string kGreen = "[00FF00](";
const std::string kClose = ")[-]";

// An entry of a configured list; a short list reads 0 (the tables log the miss).
int32_t At(const tables::I32List& list, int i) {
    return list[i];
}

}  // namespace

const std::array<Color, 6> UITools::Quality_Color = {Rgb(255, 255, 255), Rgb(6, 255, 0),   Rgb(91, 166, 255),
                                                     Rgb(211, 106, 255), Rgb(252, 201, 0), Rgb(255, 0, 0)};

void UITools::SetItem(const ItemConfig* config, GameObject* name, GameObject* icon, GameObject* quality,
                      GameObject* background) {
    if (!config) return;
    if (auto* l = LabelOf(name)) l->SetText(config->Name());
    // A sprite takes the icon by name. Without one, a UITexture on the same object gets the loaded
    // picture; icon is tested again because SpriteOf also returns null for a null object.
    if (auto* s = SpriteOf(icon))
        s->SetSpriteName(config->Icon());
    else if (auto* t = icon ? icon->GetComponent<eng::ui::UITexture>() : nullptr)
        t->SetMainTexture(
            uiassets::SpritePicture(config->Icon()));  // a cell that draws the icon as a picture
    if (auto* s = SpriteOf(quality)) s->SetSpriteName("q_" + std::to_string(config->Quality()));
    Color c;
    // The colour is read only after ItemBackground returned true, since a quality outside 1 to 4
    // leaves it unwritten.
    if (auto* s = SpriteOf(background); s && ItemBackground(config->Quality(), c)) s->color = c;
}

void UITools::SetItem(const ItemData* item, GameObject* name, GameObject* icon, GameObject* quality,
                      GameObject* background) {
    if (!item) return;
    SetItem(item->Config.get(), name, icon, quality, background);
}

void UITools::SetItemIcon(int32_t itemId, GameObject*, GameObject* quality, GameObject* qualityBackground,
                          GameObject*) {
    auto config = DataManager::Instance().GetItemConfig(itemId);
    if (!config) return;  // the id must exist; a missing one changes nothing
    if (auto* s = SpriteOf(quality)) s->SetSpriteName("q_" + std::to_string(config->Quality()));
    Color c;
    if (auto* s = SpriteOf(qualityBackground); s && IconQualityBackground(config->Quality(), c)) s->color = c;
}

std::shared_ptr<eng::Texture2D> UITools::GetSprite(const std::string& path) {
    if (path.empty()) return nullptr;
    auto obj = eng::Resources::Load(path);
    // The plain path wins; the suffixed name is tried only when that load finds nothing, and the
    // error is logged after both have failed.
    if (!obj) obj = eng::Resources::Load(path + "_[Paint]");
    if (!obj) {
        eng::Log::Error("not find sprite path=" + path);
        return nullptr;
    }
    // An asset of another type yields null here without a log entry.
    return std::dynamic_pointer_cast<eng::Texture2D>(obj);
}

void UITools::SetButtonEnable(GameObject* target, bool enable) {
    if (!target) return;
    if (auto* b = target->GetComponent<eng::ui::UIButton>()) b->SetIsEnabled(enable);
}

void UITools::SetCardBg(GameObject* target, const ItemConfig* config) {
    if (!config) return;
    auto* s = SpriteOf(target);
    if (!s) return;
    int q = config->Quality();
    // Zero or negative quality keeps the current sprite; 4 and everything above share c28.
    if (q <= 0) return;
    s->SetSpriteName(q == 1 ? "c27" : q == 2 ? "c277" : q == 3 ? "c29" : "c28");
}

void UITools::SetCardName(GameObject* target, const ItemConfig* config) {
    if (!config) return;
    auto* l = LabelOf(target);
    if (!l) return;
    l->SetText(config->Name());
    Color c;
    if (CardNameColour(config->Type(), c)) l->color = c;
}

// Only type 3 builds an attribute list; other types return their configured description and ignore
// the level. Kinds and values are paired by index, so the two lists must stay aligned.
std::string UITools::CardDescLine(const ItemConfig& config, int level) {
    if (config.Type() != 3) return config.Desc();
    std::string line;
    const auto& kinds = config.Att_type();
    for (int i = 0; i < kinds.Count(); ++i) {
        int32_t k = kinds[i];
        if (k <= 0) continue;
        if (i != 0) line += ",";
        // Kinds without a name or suffix in the text tables show none.
        auto text = [](const std::vector<std::string>& table, int32_t kind) {
            return kind >= 0 && static_cast<size_t>(kind) < table.size() ? table[static_cast<size_t>(kind)]
                                                                         : std::string();
        };
        line += Language::GetLanguage(text(Language::attName, k));
        line += ":+";
        int32_t raw = At(config.Att_value(), i) * level;
        // These two kinds are scaled by 0.01 after the level is applied: a value of 250 at level 2
        // gives 500 and is passed on as 5. The other kinds print the integer product and take
        // their suffix from attName2.
        if (k == 18 || k == 19) {
            line += setNum(static_cast<float>(raw) * 0.01f);
            line += text(Language::attName3, k);
        } else {
            line += std::to_string(raw);
            line += text(Language::attName2, k);
        }
    }
    return line;
}

void UITools::SetCardDesc(GameObject* target, const ItemData* item) {
    // Config is checked too because it is dereferenced below.
    if (!item || !item->Config) return;
    if (auto* l = LabelOf(target)) l->SetText(CardDescLine(*item->Config, item->Level));
}

void UITools::SetCardDesc2(GameObject* target, const ItemConfig* config) {
    if (!config) return;
    // Level 1 leaves the configured values unmultiplied, as there is no owned item to supply a
    // level.
    if (auto* l = LabelOf(target)) l->SetText(CardDescLine(*config, 1));
}

std::string UITools::setNum(float value) {
    // Two decimals at most, cut rather than rounded.
    int hundredths = static_cast<int>((value + 0.00001f) * 100.f);
    return uitext::FormatFloat(static_cast<float>(hundredths) / 100.f);
}

std::string UITools::GetSkillDesc(const SkillConfig* config, int level, int mode) {
    if (!config) return {};
    std::string text = config->Describe();
    const auto& v1 = config->Skill_value1();
    const auto& add = config->Skill_leveladd();
    const int L = level;
    // The lists are read only if the placeholder occurs, so a text without it logs no miss for a
    // short list. The inserted strings contain no s2 or s3, so later passes cannot match them.
    if (text.find("s1") != std::string::npos) {
        int32_t v0 = At(v1, 0), a0 = At(add, 0);
        std::string s;
        // With base 10, growth 5 and level 3, mode 1 shows (25) and other modes show (10+5*Lv). A
        // base of zero or less is dropped there, leaving (5*Lv).
        if (mode == 1)
            s = kGreen + std::to_string(v0 + L * a0) + kClose;
        else if (v0 <= 0)
            s = kGreen + std::to_string(a0) + "*Lv" + kClose;
        else
            s = kGreen + std::to_string(v0) + "+" + std::to_string(a0) + "*Lv" + kClose;
        text = uitext::ReplaceAll(text, "s1", s);
    }
    // Uses the same first entries as s1, scaled by 0.01: base 150 and growth 25 at level 2 give
    // 1.5 + 0.25 * 2 = 2.
    if (text.find("s2") != std::string::npos) {
        int32_t v0 = At(v1, 0), a0 = At(add, 0);
        float base = static_cast<float>(v0) * 0.01f;
        float step = static_cast<float>(a0) * 0.01f;
        std::string s;
        if (mode == 1)
            s = kGreen + uitext::FormatFloat(base + step * static_cast<float>(L)) + kClose;
        else if (v0 <= 0)
            s = kGreen + uitext::FormatFloat(step) + "*Lv" + kClose;
        else
            s = kGreen + uitext::FormatFloat(base) + "+" + uitext::FormatOneDecimal(step) + "*Lv" + kClose;
        text = uitext::ReplaceAll(text, "s2", s);
    }
    // Reads the second entry of both lists, without scaling.
    if (text.find("s3") != std::string::npos) {
        int32_t v = At(v1, 1), a = At(add, 1);
        std::string s;
        if (mode == 1) {
            int32_t reached = v + L * a;
            // The reached value is capped at 70: base 40 with growth 8 at level 5 makes 80 and
            // shows 70. The formula shown in other modes carries no cap.
            s = kGreen + std::to_string(reached < 70 ? reached : 70) + kClose;
        } else if (v <= 0) {
            s = kGreen + std::to_string(a) + "*Lv" + kClose;
        } else {
            s = kGreen + std::to_string(v) + "+" + uitext::FormatOneDecimal(a) + "*Lv" + kClose;
        }
        text = uitext::ReplaceAll(text, "s3", s);
    }
    return text;
}

void UITools::SetSkilldesc(GameObject* target, const SkillConfig* config, int level, int mode) {
    if (!target || !config) return;
    if (auto* l = LabelOf(target)) l->SetText(GetSkillDesc(config, level, mode));
}

void UITools::SetSkilldesc(GameObject* target, int32_t skillId, int level, int mode) {
    auto config = DataManager::Instance().GetSkillConfig(skillId);
    // A null record is handled by the overload called here, which leaves the label alone.
    SetSkilldesc(target, config.get(), level, mode);
}

void UITools::SetSkillName(GameObject* target, const SkillConfig* config) {
    if (!target || !config) return;
    auto* l = LabelOf(target);
    if (!l) return;
    l->SetText(config->Name());
    Color c;
    if (SkillNameColour(config->Quality(), c)) l->color = c;
}

std::string UITools::GetBattleSkillDesc(const BattleSkillConfig* config, int level) {
    if (!config) return {};
    // Both placeholder styles are brought to the numbered form that FormatComposite fills.
    std::string text = uitext::ReplaceAll(config->Desc(), "%s", "{0}");
    const auto& values = config->Att_value();
    // Tested first because such a text needs two arguments. Both are plain integer products:
    // values 20 and 5 at level 3 give 60 and 15, whatever the attribute kind.
    if (text.find("{1}") != std::string::npos)
        return uitext::FormatComposite(text, std::to_string(At(values, 0) * level),
                                       std::to_string(At(values, 1) * level));
    if (text.find("{0}") == std::string::npos) return text;
    int32_t kind = At(config->Att_type(), 0);
    // The 0.01 scale needs type 1 as well as kind 18 or 19: a value of 150 at level 2 gives 300,
    // shown as 3. Other combinations print the integer 300.
    if (config->Type() == 1 && (kind == 18 || kind == 19))
        return uitext::FormatComposite(
            text, uitext::FormatFloat(static_cast<float>(At(values, 0) * level) * 0.01f));
    return uitext::FormatComposite(text, std::to_string(At(values, 0) * level));
}

std::string UITools::GetBookDesc(const ItemConfig* config, int level) {
    if (!config) return {};
    const std::string& desc = config->Desc();
    if (desc.find("%s") == std::string::npos) return desc;
    // Levels below 1 count as 1, so a value of 12 shows 12 at level 0 and 36 at level 3.
    int m = level > 1 ? level : 1;
    return uitext::ReplaceAll(desc, "%s", std::to_string(At(config->Att_value(), 0) * m));
}
