/*
 * One scope class works over a per-architecture mask and register accessors, saving the whole
 * control word and restoring it at the end.
 */
#include "Platform/RealTime/DenormalFlush.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace platform::rt {

namespace {

#if defined(__x86_64__) || defined(__i386__)
constexpr std::uint32_t kFlushBits = 0x8000u | 0x0040u;   // FTZ | DAZ
std::uint64_t controlWord() noexcept { return _mm_getcsr(); }
void setControlWord(std::uint64_t word) noexcept { _mm_setcsr(std::uint32_t(word)); }
#elif defined(__aarch64__)
constexpr std::uint64_t kFlushBits = 1ull << 24;   // FPCR.FZ
std::uint64_t controlWord() noexcept
{
    std::uint64_t word = 0;
    asm volatile("mrs %0, fpcr" : "=r"(word));
    return word;
}
void setControlWord(std::uint64_t word) noexcept { asm volatile("msr fpcr, %0" : : "r"(word)); }
#else
constexpr std::uint64_t kFlushBits = 0;
std::uint64_t controlWord() noexcept { return 0; }
void setControlWord(std::uint64_t) noexcept {}
#endif

}  // namespace

// ORing keeps the rounding mode and exception masks; a nested scope saves a word already flushing,
// so its end leaves flushing on.
DenormalFlushScope::DenormalFlushScope() noexcept : _previous(controlWord()) { setControlWord(_previous | kFlushBits); }

DenormalFlushScope::~DenormalFlushScope() { setControlWord(_previous); }

// Without the zero test, an empty mask would compare 0 == 0 and answer true.
bool DenormalFlushScope::isFlushing() noexcept { return kFlushBits != 0 && (controlWord() & kFlushBits) == kFlushBits; }

}  // namespace platform::rt
