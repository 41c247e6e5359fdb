#pragma once

#include "Fuzz/FuzzTarget.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qbfuzz {

/// Runs a fuzz target over its seeds and seeded mutations of them in a child process, so
/// that a crash, a hang or an allocation past the bound ends the child, not the run, and
/// the input that did it is known. Each input has a time limit (the child's interval timer
/// kills it) and a memory bound: the child's address space is capped, or under the
/// sanitizers (which map their shadow memory) each single allocation. The parent does
/// nothing but wait, so it may fork safely. Test thread.
class FuzzDriver {
public:
    struct Options {
        std::uint64_t seed = 1;
        std::uint64_t maximumRuns = 0;                    // 0: until the time is up
        std::chrono::milliseconds duration{5000};         // for the mutated inputs
        std::chrono::milliseconds inputTimeLimit{10000};
        std::chrono::milliseconds setupTimeLimit{120000}; // making the seeds
        /// Bytes of address space above the child's start; under the sanitizers the bytes of
        /// one allocation, at most kSanitizedAllocationBound.
        std::size_t memoryLimit = std::size_t(2) << 30;
        std::size_t maximumInputSize = std::size_t(1) << 20;
        /// When set, exactly these inputs run, without seeds or mutation (a replay).
        std::optional<std::vector<Bytes>> inputs;
    };

    enum class Outcome { passed, fault, crashed, hung, outOfMemory, setupFailed };

    struct Report {
        Outcome outcome = Outcome::setupFailed;
        std::uint64_t runs = 0;        // inputs that finished
        std::uint64_t failingRun = 0;  // the input that failed, counted from 0 (seeds first)
        Bytes input;                   // that input
        std::string detail;            // the fault, the signal or the setup error
    };

    /// The largest allocation an input may make under the sanitizers.
    static constexpr std::size_t kSanitizedAllocationBound = std::size_t(512) << 20;

    static Report run(const FuzzTarget& target, const Options& options);
    static const char* describe(Outcome outcome) noexcept;
    /// A sanitizer has begun reporting a fault in the child: the input crashed, however long
    /// the report takes. Called by the sanitizers' report hooks.
    static void sanitizerReportBegins() noexcept;
};

}  // namespace qbfuzz
