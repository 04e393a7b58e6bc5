#pragma once
// Whole numbers in JSON that someone else wrote (files, replies, tables).
// nlohmann keeps an integer as signed or unsigned, and get<int64_t>() of an
// unsigned one beyond int64's range wraps it to a negative number; these
// read either kind by its value.
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>

namespace eng {

// The value when `v` is a JSON integer within lo..hi; none for any other
// type, a float (1.0 and -0.0 too) or an integer outside the bounds.
template <class Json>
std::optional<int64_t> JsonIntIn(const Json& v, int64_t lo, int64_t hi) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.template get<uint64_t>();
        if (hi < 0 || u > static_cast<uint64_t>(hi)) return std::nullopt;
        const auto x = static_cast<int64_t>(u);
        if (x < lo) return std::nullopt;
        return x;
    }
    if (!v.is_number_integer()) return std::nullopt;
    const auto x = v.template get<int64_t>();
    if (x < lo || x > hi) return std::nullopt;
    return x;
}

// The same over the whole range of the integer type T.
template <class T, class Json>
std::optional<T> JsonIntOf(const Json& v) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(int64_t) &&
                      (std::is_signed_v<T> || sizeof(T) < sizeof(int64_t)),
                  "T's range must lie within int64's");
    const auto x = JsonIntIn(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (!x) return std::nullopt;
    return static_cast<T>(*x);
}

}  // namespace eng
