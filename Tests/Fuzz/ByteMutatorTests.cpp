#include "Fuzz/ByteMutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using qbfuzz::ByteMutator;
using qbfuzz::Bytes;

std::vector<Bytes> series(std::uint64_t seed, const Bytes& start, int count)
{
    ByteMutator mutator(seed);
    const std::vector<Bytes> seeds{start, Bytes(40, 0x55)};
    std::vector<Bytes> made;
    for (int i = 0; i < count; ++i) made.push_back(mutator.mutate(start, seeds, 4096));
    return made;
}

TEST(ByteMutatorTest, TheSameSeedMakesTheSameInputs)
{
    const Bytes start{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(series(7, start, 500), series(7, start, 500));
    EXPECT_NE(series(7, start, 500), series(8, start, 500));
}

// Every size from empty up, with and without seeds to splice, stays inside the bound (the
// sanitizer builds check the indexing).
TEST(ByteMutatorTest, StaysWithinTheLargestSizeFromAnyStart)
{
    ByteMutator mutator(3);
    const std::vector<Bytes> seeds{Bytes(300, 0xaa), Bytes{}};
    for (std::size_t size = 0; size < 40; ++size) {
        for (const std::size_t maximum : {size, size + 1, std::size_t(64)}) {
            for (int i = 0; i < 300; ++i) {
                const Bytes made = mutator.mutate(Bytes(size, std::uint8_t(size)), i % 2 ? seeds : std::vector<Bytes>{}, maximum);
                ASSERT_LE(made.size(), maximum) << "size " << size << ", mutation " << i;
            }
        }
    }
}

// The kinds of change a parser's faults hide behind all show up: growing, shrinking, field
// edges in either byte order, and the other seed's bytes.
TEST(ByteMutatorTest, MakesEveryKindOfChange)
{
    ByteMutator mutator(11);
    const Bytes start(32, 0x10);
    const std::vector<Bytes> seeds{start, Bytes(32, 0xee)};
    std::set<std::size_t> sizes;
    bool edgeLittleEndian = false, edgeBigEndian = false, spliced = false;
    for (int i = 0; i < 20000; ++i) {
        const Bytes made = mutator.mutate(start, seeds, 1024);
        sizes.insert(made.size());
        for (std::size_t at = 0; at + 1 < made.size(); ++at) {
            edgeLittleEndian = edgeLittleEndian || (made[at] == 0xff && made[at + 1] == 0x7f);
            edgeBigEndian = edgeBigEndian || (made[at] == 0x7f && made[at + 1] == 0xff);
        }
        spliced = spliced || std::count(made.begin(), made.end(), 0xee) >= 8;
    }
    EXPECT_TRUE(sizes.count(0) && *sizes.rbegin() > 64 && sizes.count(31) && sizes.count(33));
    EXPECT_TRUE(edgeLittleEndian);
    EXPECT_TRUE(edgeBigEndian);
    EXPECT_TRUE(spliced);
}

}  // namespace
