#pragma once
// The game's MT19937 source. Seeding leaves the position at the start of the
// seeded state, so the first 624 outputs are the tempered seeded words and
// the first regeneration comes with the 625th draw: output 624 + k equals
// output k of the reference generator with the same seed.
#include <array>
#include <cstddef>
#include <cstdint>

class MersenneTwister {
  public:
    static constexpr uint32_t MAX_SEED_NUM = 624;

    // Seeded with the low 32 bits of the UTC time in 100 ns ticks since
    // 0001-01-01, read from the engine's wall clock (fixed in fixed-step runs).
    MersenneTwister();
    explicit MersenneTwister(uint32_t seed);

    void init(uint32_t seed);
    // The next output.
    uint32_t rand();
    // An output from the smaller to the larger bound, both included; no draw
    // when they are equal.
    uint32_t rand(uint32_t min, uint32_t max);
    // The next output modulo n (n = 0 stands for 2^32: the output itself).
    uint32_t rand(uint32_t n);

    // The clock seed the constructor without arguments would use now.
    static uint32_t ClockSeed();

  private:
    void Regenerate();

    std::array<uint32_t, MAX_SEED_NUM> m_MT{};
    int32_t m_index = 0;
};
