#pragma once
// Sums and products of the run's values in 64 bits, clamped to the 32-bit
// range: hit points, attributes and amounts come from the save, the snapshot
// and the tables, and a huge one must not wrap (or be undefined) on the way.
#include <cmath>
#include <cstdint>
#include <limits>

namespace runmath {

inline int32_t Clamp32(int64_t v) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}
inline int32_t Add(int64_t a, int64_t b) {
    return Clamp32(a + b);
}
inline int32_t Add(int64_t a, int64_t b, int64_t c) {
    return Clamp32(a + b + c);
}
inline int32_t Sub(int64_t a, int64_t b) {
    return Clamp32(a - b);
}
inline int32_t Mul(int64_t a, int64_t b) {
    return Clamp32(a * b);
}
// A float made whole toward zero, clamped; NaN reads 0.
inline int32_t Trunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
// a + b in place, clamped.
inline void AddTo(int32_t& a, int64_t b) {
    a = Add(a, b);
}

}  // namespace runmath
