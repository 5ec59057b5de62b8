#pragma once
// The deterministic noise of the scrambling effects: a unit hash on 32-bit
// values, all arithmetic modulo 2^32.
#include <cmath>
#include <cstdint>

namespace orlune {

inline constexpr std::uint32_t kPhi = 0x9E3779B1u;

// A number in [0, 1).
constexpr double unit_hash(std::uint32_t x) {
    const std::uint32_t h = ((x >> 15) ^ x) * 0x85EBCA77u;
    return static_cast<double>((h & 0xFFFFFFu) ^ (h >> 13)) / 16777216.0;
}

// Truncated towards zero, saturated to the 32-bit range; NaN gives 0.
inline std::uint32_t to_u32_saturated(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

// The tick value that changes `per_second` times a second: floor(rate E) × φ.
inline std::uint32_t anim_tick(double elapsed, double per_second) {
    return to_u32_saturated(std::floor(per_second * elapsed)) * kPhi;
}

}  // namespace orlune
