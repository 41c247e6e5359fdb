#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qbfuzz {

using Bytes = std::vector<std::uint8_t>;

/// Makes inputs for a fuzz target from its seeds by the changes that break parsers: flipped
/// bits, bytes and integers at their edges, small sums, inserted, removed and repeated runs,
/// cuts and splices of another seed. The same seed and the same calls give the same inputs,
/// so a failure reproduces from the seed alone. One per run; not thread-safe.
class ByteMutator {
public:
    explicit ByteMutator(std::uint64_t seed) noexcept;

    /// A mutant of `input`: between one and eight stacked changes, none growing it past
    /// `maximumSize`; splices take their runs from `seeds`.
    Bytes mutate(Bytes input, std::span<const Bytes> seeds, std::size_t maximumSize);

    /// A number below `bound` (0 for a bound of 0).
    std::uint64_t below(std::uint64_t bound) noexcept;

private:
    std::uint64_t next() noexcept;
    void changeOnce(Bytes& bytes, std::span<const Bytes> seeds, std::size_t maximumSize);

    std::uint64_t _state;
};

}  // namespace qbfuzz
