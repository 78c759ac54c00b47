#pragma once
// Denormal and non-finite guards shared by the signal code.

#include <bit>
#include <cstdint>

// Adds and removes a tiny offset: values too small to survive the addition (below about
// 1e-46 in magnitude, subnormals included) come out as exactly 0. Used on signal values.
inline double flushDenormal(double x) { return (x + 1e-30) - 1e-30; }

// True for a value a filter memory must not keep: zero, subnormal, below 2^-1021 in
// magnitude (biased exponent field 0 or 1), or not finite (exponent field all ones).
inline bool isDeadFilterMemory(double x) {
    const auto exponent = static_cast<unsigned>(std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FFu;
    return ((exponent + 1u) & 0x7FFu) <= 2u;
}

// A filter memory with its dead values replaced by 0.
inline double cleanFilterMemory(double x) { return isDeadFilterMemory(x) ? 0.0 : x; }
