/*
 * Draws all numbers from one process-wide xorshift state behind a mutex, so threads share a single
 * sequence. The state is seeded explicitly or, failing that, from the start seed at the first
 * draw.
 */
#include "engine/random.h"

#include <mutex>

namespace eng {
namespace {
struct RandomState {
    std::mutex mutex;
    uint32_t x = 0, y = 0, z = 0, w = 0;
    uint32_t startSeed = 1;
    bool seeded = false;
};
RandomState& S() {
    static RandomState s;
    return s;
}
void Seed(RandomState& s, uint32_t seed) {
    s.x = seed;
    // The added 1 keeps the state from being all zero, where xorshift would stay forever: seed 0
    // gives y = 1.
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    s.seeded = true;
}
uint32_t Next() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.seeded) Seed(s, s.startSeed);
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}
}  // namespace

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Computed in 64 bits because max - min can overflow an int. Range(-3, 4) has span 7, so the
    // remainder 0 to 6 gives -3 to 3.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(Next() % span));
}

float Random::value() {
    // The low 23 bits divided by their own maximum, so exactly 1 can occur.
    return static_cast<float>((Next() & 0x7FFFFFu) / static_cast<double>(0x7FFFFFu));
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

void Random::InitState(uint32_t seed) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Leaves startSeed as it was, unlike SetStartSeed.
    Seed(s, seed);
}
uint32_t Random::startSeed() {
    return S().startSeed;
}
void Random::SetStartSeed(uint32_t seed) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.startSeed = seed;
    Seed(s, seed);
}
void Random::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.startSeed = 1;
    s.seeded = false;
}

}  // namespace eng
