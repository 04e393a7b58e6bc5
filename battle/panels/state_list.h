#pragma once
// The scrolling list of buff and skill lines shared by the card details and
// the hero state panels.
#include <functional>
#include <string>

class CardBase;
class Buff;
namespace eng {
class GameObject;
}

namespace statelist {

struct Templates {
    eng::GameObject* parent = nullptr;  // the scroll view the lines go into
    eng::GameObject* header = nullptr;  // "Label"
    eng::GameObject* buff = nullptr;    // "m", "layer", "desc"
    eng::GameObject* skill = nullptr;   // "qa", "qa/icon", "name", "lv", "desc", "type"
};

struct Options {
    float startY = 0;
    bool alwaysSkillHeader = true;
    bool heroPanel = false;  // the type line adds the magic cost
    std::function<std::string(const Buff&)> buffLine;
};

// Builds the lines for `card` under the templates' parent; returns the
// number of lines made.
int Build(const CardBase& card, const Templates& t, const Options& o);

// The type line of a skill ("类型:主动  CD:2/5" and, on the hero panel, the
// magic cost).
std::string SkillTypeLine(bool active, int cd, int maxcd, bool withMp, int mpUse);

}  // namespace statelist
