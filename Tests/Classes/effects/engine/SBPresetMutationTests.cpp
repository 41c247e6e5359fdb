// Preset files are outside input: a seeded mutation run over the bundled presets and presets of
// every body version, loaded into a live host. Every answer is 1, 2, 3 or 5, nothing reads
// outside the data (the sanitizer build checks), and a failed load leaves the host as it was.
#include "Classes/effects/engine/SBQuibLib.h"
#include "Support/EngineHostState.h"
#include "Support/PresetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kSeed = 20261215;
constexpr int kCases = 200000;

void setWord(std::vector<std::uint8_t>& bytes, std::size_t word, std::uint32_t value) {
    std::memcpy(bytes.data() + word * 4, &value, 4);
}

// One mutant of `seed`: bit flips, a cut, a huge length word or random words.
std::vector<std::uint8_t> mutant(const std::vector<std::uint8_t>& seed, int kind, std::mt19937& random) {
    std::vector<std::uint8_t> bytes = seed;
    const std::size_t words = bytes.size() / 4;
    const auto anyWord = [&] { return std::uniform_int_distribution<std::size_t>(0, words - 1)(random); };
    switch (kind) {
    case 0:
        for (int flips = std::uniform_int_distribution<int>(1, 8)(random); flips > 0; --flips) {
            const std::size_t bit = std::uniform_int_distribution<std::size_t>(0, bytes.size() * 8 - 1)(random);
            bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        }
        break;
    case 1: bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)); break;
    case 2: {
        constexpr std::uint32_t kHuge[] = {0x7fffffffu, 0xffffffffu, 0x80000000u, 0x10000u, 65u, 17u};
        setWord(bytes, anyWord(), kHuge[std::uniform_int_distribution<int>(0, 5)(random)]);
        break;
    }
    default:
        for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n) setWord(bytes, anyWord(), random());
        break;
    }
    return bytes;
}

}  // namespace

TEST(SBPresetMutationTest, MutatedPresetsAnswerCleanlyAndFailedLoadsChangeNothing) {
    const std::vector<std::vector<std::uint8_t>> files = qbtest::presetSeedFiles();
    ASSERT_EQ(files.size(), 11u);
    auto host = SBQuibLib::createHostForFXIndex(0, 44100.0);
    ASSERT_TRUE(host);
    std::mt19937 random(kSeed);
    int loaded = 0, failed = 0;
    host->setEnabled(true);  // loads into a running engine restart it
    std::vector<float> left(64), right(64);

    // Every cut at a word boundary of every seed, then random mutants.
    std::vector<std::vector<std::uint8_t>> cases;
    for (const auto& file : files)
        for (std::size_t words = 0; words < file.size() / 4; ++words)
            cases.emplace_back(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(words * 4));
    for (int n = 0; n < kCases; ++n) {
        std::vector<std::uint8_t> bytes =
            n < static_cast<int>(cases.size()) ? cases[static_cast<std::size_t>(n)]
                                               : mutant(files[static_cast<std::size_t>(n) % files.size()], n % 4, random);
        const qbtest::EngineHostState before = qbtest::EngineHostState::of(*host);
        const std::int32_t answer = host->loadPresetData(std::move(bytes));
        ASSERT_TRUE(answer == 1 || answer == 2 || answer == 3 || answer == 5) << "case " << n << " (seed " << kSeed << ")";
        if (answer == 1) {
            ++loaded;
        } else {
            ++failed;
            ASSERT_TRUE(qbtest::EngineHostState::of(*host) == before)
                << "case " << n << " answered " << answer << " (seed " << kSeed << ")";
        }
        if (n % 997 == 0) {  // whatever loaded still plays
            std::fill(left.begin(), left.end(), 0.25f);
            std::fill(right.begin(), right.end(), -0.25f);
            host->process(left.data(), right.data(), 64, 0.0);
            for (const float v : left) ASSERT_TRUE(std::isfinite(v)) << "case " << n << " (seed " << kSeed << ")";
        }
    }
    // Both sides were reached.
    EXPECT_GT(loaded, 1000);
    EXPECT_GT(failed, 1000);
}
