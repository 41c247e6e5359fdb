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

/// Lane k of the answer is `from[offset[k]]`, for offsets from 0 to 15 (moves only; reads the
/// sixteen floats from `from`).
SB_WIDE_LANES inline SBFloat8 sbPick16(const float* from, SBMask8 offset) noexcept
{
    const SBMask8 within = offset & 7;
    const SBFloat8 low = sbPermute8(sbLoad8(from), within);
    const SBFloat8 high = sbPermute8(sbLoad8(from + 8), within);
    return offset > 7 ? high : low;
}

/// Entries `index[k]` of a table of float pairs (entry n at 2n and 2n + 1): the first of each
/// pair into `first`, the second into `second` (moves only).
SB_WIDE_LANES inline void sbPairs8(const float* pairs, SBMask8 index, SBFloat8& first, SBFloat8& second) noexcept
{
    // The entries' offsets in floats, two to a 64-bit move out of the register.
    const __m256i offsets = _mm256_slli_epi32(reinterpret_cast<__m256i>(index), 1);
    const __m128i lowHalf = _mm256_castsi256_si128(offsets);
    const __m128i highHalf = _mm256_extracti128_si256(offsets, 1);
    const std::uint64_t o01 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lowHalf));
    const std::uint64_t o23 = static_cast<std::uint64_t>(_mm_extract_epi64(lowHalf, 1));
    const std::uint64_t o45 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(highHalf));
    const std::uint64_t o67 = static_cast<std::uint64_t>(_mm_extract_epi64(highHalf, 1));
    const auto at = [pairs](std::uint64_t offset) {
        return reinterpret_cast<const double*>(pairs + static_cast<std::uint32_t>(offset));
    };
    const __m128d p01 = _mm_loadh_pd(_mm_load_sd(at(o01)), at(o01 >> 32));
    const __m128d p23 = _mm_loadh_pd(_mm_load_sd(at(o23)), at(o23 >> 32));
    const __m128d p45 = _mm_loadh_pd(_mm_load_sd(at(o45)), at(o45 >> 32));
    const __m128d p67 = _mm_loadh_pd(_mm_load_sd(at(o67)), at(o67 >> 32));
    const __m256 low = _mm256_castpd_ps(_mm256_set_m128d(p23, p01));   // pairs 0 1 | 2 3
    const __m256 high = _mm256_castpd_ps(_mm256_set_m128d(p67, p45));  // pairs 4 5 | 6 7
    // Lanes 0 1 4 5 | 2 3 6 7 of each, then in order.
    const __m256 firsts = _mm256_shuffle_ps(low, high, 0x88);
    const __m256 seconds = _mm256_shuffle_ps(low, high, 0xdd);
    first = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(firsts), 0xd8));
    second = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(seconds), 0xd8));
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
