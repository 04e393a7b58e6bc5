#pragma once
// The engine's own random numbers (apart from the game's seeded source): an
// xorshift128 generator, seeded by --seed (the runtime calls InitState).
#include <cstdint>

namespace eng {

class Random {
  public:
    // A whole number from min (included) to max (excluded); min when max <= min.
    static int Range(int min, int max);
    // A float from min to max, both included.
    static float Range(float min, float max);
    // A float from 0 to 1, both included.
    static float value();

    static void InitState(uint32_t seed);
    // The seed the run was started with (--seed), for other seeded sources.
    static uint32_t startSeed();
    static void SetStartSeed(uint32_t seed);
    static void Reset();
};

}  // namespace eng
