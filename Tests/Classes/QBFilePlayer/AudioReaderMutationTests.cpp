/*
 * Feeds damaged audio files of each format to the readers and requires every run to end without a
 * reported fault. The untouched seeds run first, to show that the format is accepted at all; a
 * repeatable series of mutated copies follows, drawn from one random generator. Being refused is a
 * good outcome for a mutation, so only the fault text is checked there.
 */
#include "Support/AudioReaderFuzzing.h"

#include <gtest/gtest.h>

#include "Support/TemporaryFolder.h"

#include <random>

namespace {

using qbtest::AudioReaderFuzzing;
using Format = AudioReaderFuzzing::Format;

// A few changes of the kinds that break parsers: flipped bits, integers at their edges,
// cut, removed and repeated runs.
AudioReaderFuzzing::Bytes mutated(AudioReaderFuzzing::Bytes bytes, std::mt19937& random)
{
    static constexpr std::uint32_t kEdges[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0xffff, 0x7fffffff, 0xffffffff};
    // Gives a number from 0 to bound - 1, and 0 for an empty range, where the remainder would
    // divide by zero.
    const auto below = [&random](std::size_t bound) { return bound == 0 ? 0 : std::size_t(random() % bound); };
    // Makes one to four changes, but stops once a cut or removal has left nothing, as there would
    // be no byte left to index.
    for (std::size_t changes = 1 + below(4); changes > 0 && !bytes.empty(); --changes) {
        const std::size_t at = below(bytes.size());
        switch (below(5)) {
        case 0: bytes[at] ^= std::uint8_t(1u << below(8)); break;
        // Writes the value lowest byte first, so 0x7fff becomes ff 7f 00 00, and stops early at
        // the end of the data.
        case 1:
            for (std::size_t i = 0, value = kEdges[below(std::size(kEdges))]; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = std::uint8_t(value >> (8 * i));
            break;
        case 2: bytes.resize(at); break;
        case 3: bytes.erase(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), at + 1 + below(64)))); break;
        default: {
            const std::size_t length = std::min(bytes.size() - at, 1 + below(256));
            // Copied out first, because a vector must not be given a range of its own elements to
            // insert.
            const AudioReaderFuzzing::Bytes run(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + length));
            bytes.insert(bytes.begin() + std::ptrdiff_t(below(bytes.size())), run.begin(), run.end());
        }
        }
    }
    return bytes;
}

// The name ends up in the test's name, so it must be unique and free of spaces and punctuation.
struct FormatCase {
    const char* name;
    Format format;
};

class AudioReaderMutationTest : public ::testing::TestWithParam<FormatCase> {};

// Every seed, and a fixed series of mutations of them, opens as a failure or plays by the
// readers' promises; none ends the process.
TEST_P(AudioReaderMutationTest, MutatedFilesFailCleanlyOrPlay)
{
    constexpr int kMutations = 60;
    const qbtest::TemporaryFolder folder;
    const auto seeds = AudioReaderFuzzing::seeds(GetParam().format);
    ASSERT_FALSE(seeds.empty());
    for (const auto& seed : seeds) ASSERT_FALSE(seed.empty()) << "a seed could not be made";
    bool anyAccepted = false;
    for (const auto& seed : seeds) {
        const auto outcome = AudioReaderFuzzing::run(GetParam().format, seed, folder.path());
        EXPECT_TRUE(outcome.fault.empty()) << outcome.fault;
        anyAccepted = anyAccepted || outcome.accepted;
    }
    // Without this, a format whose files are all refused would pass unnoticed.
    EXPECT_TRUE(anyAccepted);
    // The standard fixes this generator's output for a given seed, so a mutation number in a
    // failure message can be reproduced.
    std::mt19937 random(1);
    for (int i = 0; i < kMutations; ++i) {
        // Takes the seeds in turn, which spreads the mutations evenly over them.
        const auto input = mutated(seeds[std::size_t(i) % seeds.size()], random);
        const auto outcome = AudioReaderFuzzing::run(GetParam().format, input, folder.path());
        ASSERT_TRUE(outcome.fault.empty()) << "mutation " << i << ": " << outcome.fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioReaderMutationTest,
    ::testing::Values(FormatCase{"wav", Format::wav}, FormatCase{"aiff", Format::aiff}, FormatCase{"caf", Format::caf},
                      FormatCase{"mp3", Format::mp3}, FormatCase{"aac", Format::aac}, FormatCase{"alac", Format::alac},
                      FormatCase{"flac", Format::flac}, FormatCase{"movie", Format::movie}, FormatCase{"ogg", Format::ogg}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
