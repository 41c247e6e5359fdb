#pragma once
#include "Classes/effects/engine/SBFloat4.h"

#include <cstdint>
#include <cstring>

/// Eight floats that go through one AVX instruction: the banks' wide code path, which runs
/// where the processor has AVX2 and answers the very samples of the four-lane path (each lane
/// rounds exactly as there, and sums across lanes keep their order). Its functions carry
/// SB_WIDE_LANES and are called only when sbWideLanesAvailable() says so. Elsewhere
/// SB_WIDE_LANES_BUILT is 0 and the four-lane path is the only one.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SB_WIDE_LANES_BUILT 1
#define SB_WIDE_LANES __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define SB_WIDE_LANES_BUILT 0
#define SB_WIDE_LANES
#endif

/// Whether this processor runs the wide code path (asked once).
inline bool sbWideLanesAvailable() noexcept
{
#if SB_WIDE_LANES_BUILT
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

#if SB_WIDE_LANES_BUILT

using SBFloat8 = float __attribute__((vector_size(32)));
using SBMask8 = std::int32_t __attribute__((vector_size(32)));

SB_WIDE_LANES inline SBFloat8 sbLoad8(const float* from) noexcept
{
    SBFloat8 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

SB_WIDE_LANES inline void sbStore8(float* to, SBFloat8 v) noexcept { std::memcpy(to, &v, sizeof v); }

SB_WIDE_LANES inline SBFloat8 sbSplat8(float x) noexcept { return SBFloat8{x, x, x, x, x, x, x, x}; }

/// `low` in lanes 0 to 3, `high` in lanes 4 to 7.
SB_WIDE_LANES inline SBFloat8 sbJoin8(SBFloat4 low, SBFloat4 high) noexcept
{
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

/// `v` in both halves.
SB_WIDE_LANES inline SBFloat8 sbTwice8(SBFloat4 v) noexcept { return sbJoin8(v, v); }

SB_WIDE_LANES inline SBFloat4 sbLow4(SBFloat8 v) noexcept { return __builtin_shufflevector(v, v, 0, 1, 2, 3); }
SB_WIDE_LANES inline SBFloat4 sbHigh4(SBFloat8 v) noexcept { return __builtin_shufflevector(v, v, 4, 5, 6, 7); }

/// Whether any lane of `mask` is set.
SB_WIDE_LANES inline bool sbAny8(SBMask8 mask) noexcept
{
    return _mm256_movemask_ps(reinterpret_cast<__m256>(mask)) != 0;
}

/// Lane k of the answer is lane `index[k]` (0 to 7) of `v` (moves only).
SB_WIDE_LANES inline SBFloat8 sbPermute8(SBFloat8 v, SBMask8 index) noexcept
{
    return _mm256_permutevar8x32_ps(v, reinterpret_cast<__m256i>(index));
}

/// Transposes the two 4 x 4 blocks whose rows are the low (and the high) halves of `a`, `b`,
/// `c`, `d`, each block on its own (moves only: no rounding).
SB_WIDE_LANES inline void sbTranspose4x2(SBFloat8& a, SBFloat8& b, SBFloat8& c, SBFloat8& d) noexcept
{
    const SBFloat8 ab0 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const SBFloat8 ab1 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const SBFloat8 cd0 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const SBFloat8 cd1 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 10, 11, 6, 7, 14, 15);
}

#endif
