#pragma once
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

/// Whether any lane of `mask` is set.
inline bool sbAny4(SBMask4 mask) noexcept
{
#if defined(__SSE__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

/// Transposes the 4 x 4 block whose rows are `a`, `b`, `c`, `d` (moves only: no rounding).
inline void sbTranspose4(SBFloat4& a, SBFloat4& b, SBFloat4& c, SBFloat4& d) noexcept
{
    const SBFloat4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const SBFloat4 ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const SBFloat4 cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const SBFloat4 cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

/// sbSum4 of four vectors at once, that of `a` in lane 0 to that of `d` in lane 3 (each adds its
/// lanes as sbSum4 does).
inline SBFloat4 sbSums4(SBFloat4 a, SBFloat4 b, SBFloat4 c, SBFloat4 d) noexcept
{
    sbTranspose4(a, b, c, d);
    return (a + b) + (c + d);
}
