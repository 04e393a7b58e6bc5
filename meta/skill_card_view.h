#pragma once
// The skill card shown by hero choice, the codex and the achievement detail:
// a card object with the children "qa", "qa/icon", "name", "lv", "desc" and
// "type", filled from one skill row.
#include "engine/object.h"

class SkillConfig;

namespace skillcard {

void Fill(eng::GameObject* card, const SkillConfig* skill);

}  // namespace skillcard
