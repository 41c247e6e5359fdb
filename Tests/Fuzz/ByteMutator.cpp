#include "Fuzz/ByteMutator.h"

#include <algorithm>
#include <iterator>

namespace qbfuzz {

namespace {

// The values that sit on the edges of signed and unsigned fields, and the small counts that
// size fields often hold.
constexpr std::uint64_t kInterestingIntegers[] = {
    0, 1, 2, 3, 4, 7, 8, 15, 16, 17, 31, 32, 63, 64, 100, 127, 128, 255, 256, 512, 1000, 1024, 4096,
    0x7fff, 0x8000, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0xffffffff, 0x100000000,
    0x7fffffffffffffff, 0x8000000000000000, 0xffffffffffffffff,
    0xffffffffffffff80,   // -128
    0xffffffffffff8000,   // -32768
};

constexpr std::size_t kWidths[] = {1, 2, 4, 8};
constexpr std::size_t kLongestRun = 256;

std::ptrdiff_t offset(std::size_t at) { return static_cast<std::ptrdiff_t>(at); }

}  // namespace

ByteMutator::ByteMutator(std::uint64_t seed) noexcept : _state(seed) {}

std::uint64_t ByteMutator::next() noexcept
{
    // SplitMix64: a full period over 64 bits and good mixing from any seed, 0 included.
    std::uint64_t z = (_state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

std::uint64_t ByteMutator::below(std::uint64_t bound) noexcept
{
    return bound == 0 ? 0 : next() % bound;
}

Bytes ByteMutator::mutate(Bytes input, std::span<const Bytes> seeds, std::size_t maximumSize)
{
    // Mostly one or two changes, which keep the input close enough to pass early checks;
    // now and then a pile of them.
    std::size_t changes = 1;
    while (changes < 8 && below(2) == 0) ++changes;
    for (; changes > 0; --changes) changeOnce(input, seeds, maximumSize);
    if (input.size() > maximumSize) input.resize(maximumSize);
    return input;
}

namespace {

std::size_t shiftOf(std::size_t i, std::size_t width, bool bigEndian)
{
    return 8 * (bigEndian ? width - 1 - i : i);
}

std::uint64_t readInteger(const Bytes& bytes, std::size_t at, std::size_t width, bool bigEndian)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
        value |= std::uint64_t(bytes[at + i]) << shiftOf(i, width, bigEndian);
    return value;
}

void writeInteger(Bytes& bytes, std::size_t at, std::uint64_t value, std::size_t width, bool bigEndian)
{
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> shiftOf(i, width, bigEndian));
}

}  // namespace

void ByteMutator::changeOnce(Bytes& bytes, std::span<const Bytes> seeds, std::size_t maximumSize)
{
    const std::size_t size = bytes.size();
    const std::size_t at = below(size);
    const std::size_t room = maximumSize > size ? maximumSize - size : 0;
    // With nothing to change in place, only growing is possible.
    const std::uint64_t kind = size == 0 ? 6 : below(11);
    switch (kind) {
    case 0: bytes[at] ^= static_cast<std::uint8_t>(1u << below(8)); break;
    case 1: bytes[at] = static_cast<std::uint8_t>(next()); break;
    case 2: {
        const std::size_t width = kWidths[below(std::size(kWidths))];
        writeInteger(bytes, at, kInterestingIntegers[below(std::size(kInterestingIntegers))], width, below(2) == 0);
        break;
    }
    case 3: {
        // A small step up or down, as a length or count off by a few.
        const std::size_t width = kWidths[below(3)];
        const bool bigEndian = below(2) == 0;
        const std::uint64_t value = readInteger(bytes, at, width, bigEndian);
        const std::uint64_t step = 1 + below(16);
        writeInteger(bytes, at, below(2) == 0 ? value + step : value - step, width, bigEndian);
        break;
    }
    case 4: bytes.resize(at); break;
    case 5: bytes.erase(bytes.begin() + offset(at), bytes.begin() + offset(std::min(size, at + 1 + below(kLongestRun)))); break;
    case 6: {
        const std::size_t length = std::min<std::size_t>(room, 1 + below(16));
        const std::uint8_t fill = below(2) == 0 ? static_cast<std::uint8_t>(next()) : std::uint8_t(0);
        Bytes inserted(length, fill);
        if (below(2) == 0) for (auto& byte : inserted) byte = static_cast<std::uint8_t>(next());
        bytes.insert(bytes.begin() + offset(below(size + 1)), inserted.begin(), inserted.end());
        break;
    }
    case 7: {
        // A run of the input repeated elsewhere in it, as a duplicated chunk or record.
        const std::size_t length = std::min({size - at, room, 1 + below(kLongestRun)});
        const Bytes run(bytes.begin() + offset(at), bytes.begin() + offset(at + length));
        bytes.insert(bytes.begin() + offset(below(size + 1)), run.begin(), run.end());
        break;
    }
    case 8: {
        // A run copied over another place of the input.
        const std::size_t from = below(size);
        const std::size_t length = std::min({size - at, size - from, 1 + below(kLongestRun)});
        std::copy_n(Bytes(bytes.begin() + offset(from), bytes.begin() + offset(from + length)).begin(), length,
                    bytes.begin() + offset(at));
        break;
    }
    default: {
        // Splice: this input up to a point, another seed from a point on; or a run of a
        // seed inserted.
        if (seeds.empty()) break;
        const Bytes& other = seeds[below(seeds.size())];
        if (other.empty()) break;
        const std::size_t from = below(other.size());
        if (kind == 9) {
            bytes.resize(at);
            const std::size_t length = std::min(other.size() - from, maximumSize - std::min(maximumSize, at));
            bytes.insert(bytes.end(), other.begin() + offset(from), other.begin() + offset(from + length));
        } else {
            const std::size_t length = std::min({other.size() - from, room, 1 + below(kLongestRun)});
            bytes.insert(bytes.begin() + offset(at), other.begin() + offset(from), other.begin() + offset(from + length));
        }
    }
    }
}

}  // namespace qbfuzz
