#pragma once
// The game's shared static helpers: the one seeded random source that every
// game draw uses (effects and area tests are declared here as well).
#include <cstdint>
#include <string_view>

#include "core/battle_effects.h"

class MersenneTwister;

// Effects and area tests come from BattleFuncionEffects.
class BattleFuncion : public BattleFuncionEffects {
  public:
    // --- the seeded random source ---
    // A value from min to max, both included (see the .cpp for the rules on
    // negative bounds).
    static int32_t GetRandom(int32_t min, int32_t max);
    // A percentage roll: one of 0 to 100, both included.
    static int32_t GetRandomPCT();
    // Replaces the source with one seeded with Seed's unsigned bit pattern.
    static void SetRandomSeed(int32_t Seed);
    // The start-up's --seed N: N in decimal (negative, or up to 2^64 - 1),
    // its low 32 bits as the seed. False (nothing changed) for other text.
    static bool ApplySeedOption(std::string_view n);

    // The source itself (made on first use, clock-seeded).
    static MersenneTwister& seedRandom();
};
