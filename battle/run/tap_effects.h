#pragma once
// What a tap on a row card does, by the card's kind (the monster's attack is
// the combat turn's). The run calls it for every tap on a card that is not a
// monster.
#include <cstdint>
#include <string>

class Battlelogic;
class CardBase;

namespace battletap {

// Resolves a tap on slot `index` for every kind but the monster, including
// what follows it (the state's wait, or the used-up card leaving the row).
// Returns false for a monster or an empty slot, which it leaves alone.
bool TapEffect(Battlelogic& b, int32_t index);

// A potion's amount as raised by the hero's potion buff (type 20), if any;
// plays the buff's cue when it applies.
int32_t PotionAmount(CardBase* hero, int32_t amount);

// The cave a portal roll r (0..100) leads to.
struct PortalCave {
    int32_t cardId;
    int32_t count;
    std::string toast;
};
PortalCave PortalRoll(int32_t r);

}  // namespace battletap
