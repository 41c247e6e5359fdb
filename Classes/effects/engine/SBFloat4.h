#pragma once
#include <cstdint>
#include <cstring>

/// Four floats that go through one SSE instruction (a GCC and Clang vector): the unit in which
/// the 32-lane banks run. Lane-wise arithmetic rounds exactly as the four scalar operations do;
/// only sums across lanes (`sbSum4`) group their terms differently from a running sum.
using SBFloat4 = float __attribute__((vector_size(16)));
/// A lane-wise comparison's answer: all bits set where it holds. `mask ? a : b` picks lanes.
using SBMask4 = std::int32_t __attribute__((vector_size(16)));

inline SBFloat4 sbLoad4(const float* from) noexcept
{
    SBFloat4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

inline void sbStore4(float* to, SBFloat4 v) noexcept { std::memcpy(to, &v, sizeof v); }

inline SBFloat4 sbSplat4(float x) noexcept { return SBFloat4{x, x, x, x}; }

/// The four lanes added pairwise.
inline float sbSum4(SBFloat4 v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }

/// `v` clamped lane by lane into [low, high], as std::clamp does.
inline SBFloat4 sbClamp4(SBFloat4 v, SBFloat4 low, SBFloat4 high) noexcept
{
    const SBFloat4 raised = v < low ? low : v;
    return high < raised ? high : raised;
}
