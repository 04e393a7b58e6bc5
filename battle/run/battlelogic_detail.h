#pragma once
// Helpers shared by the run's source files (not part of the run's interface).
#include <cstddef>
#include <type_traits>

#include "battle/run/battle_types.h"
#include "engine/ui/tween.h"

class Battlelogic;

namespace battledetail {

// One skill slot of a skill list, whether the list holds records or pointers.
template <class List>
decltype(auto) SkillAt(List& list, size_t i) {
    auto& e = list[i];
    if constexpr (requires { *e; })
        return (*e);
    else
        return (e);
}

// Starts a tween after `delay` seconds.
inline void Delayed(eng::ui::UITweener* tw, float delay) {
    if (!tw) return;
    tw->delay = delay;
    tw->ResetToBeginning();
    tw->PlayForward();
}

// The long press's potion explosion (used when the screen installs none).
void PotionExplosion(Battlelogic& b, int index);

}  // namespace battledetail
