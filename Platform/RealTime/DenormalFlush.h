#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>

namespace platform::rt {

/// Makes the calling thread flush denormal results to zero and read denormal inputs as zero
/// (x86: MXCSR FTZ and DAZ; arm64: FPCR FZ), for the length of a scope. Decaying recursions
/// (filter tails, envelopes, a stretcher's state) would otherwise sink into denormals, which
/// cost many times a normal operation. Render and worker threads open one where they enter;
/// a register write, no system call.
class PLATFORM_API DenormalFlushScope {
public:
    DenormalFlushScope() noexcept;
    ~DenormalFlushScope();
    DenormalFlushScope(const DenormalFlushScope&) = delete;
    DenormalFlushScope& operator=(const DenormalFlushScope&) = delete;

    /// Whether the calling thread flushes denormals now.
    static bool isFlushing() noexcept;

private:
    std::uint64_t _previous;
};

}  // namespace platform::rt
