/*
 * Compares two lists of assets and checks the removed and inserted indexes that lead from one to
 * the other. The table spells each list as a short string, which assets() turns into PhotoAsset
 * values for between(). For an incremental change, applied() then replays the indexes on the old
 * list and must arrive at the new one, so the two sets of indexes are also shown to work together.
 */
#include "Platform/Media/PhotoLibraryChange.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

/// Assets named by one letter each; a digit after it marks changed facts.
std::vector<PhotoAsset> assets(const std::string& names)
{
    std::vector<PhotoAsset> list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(names[i]))) continue;
        PhotoAsset asset;
        asset.localIdentifier = std::string(1, names[i]);
        asset.path = "/videos/" + asset.localIdentifier + ".mp4";
        // The digit after a letter becomes that asset's duration: "ab5c" gives three assets, b
        // lasting 5.0 and the others 1.0. The bound is tested first because the last letter has no
        // character after it.
        asset.duration = i + 1 < names.size() && std::isdigit(static_cast<unsigned char>(names[i + 1])) ? names[i + 1] - '0' : 1.0;
        list.push_back(asset);
    }
    return list;
}

/// Applies the change to the list it starts from, as a group does.
std::vector<PhotoAsset> applied(const PhotoLibraryChange& change)
{
    std::vector<PhotoAsset> list = change.before;
    // Removed indexes count in the old list, so the highest goes first and the lower ones stay
    // valid. Going upwards with {0, 1} on "ab" would erase a and then look for index 1 in a list
    // of one.
    for (auto index = change.removedIndexes.rbegin(); index != change.removedIndexes.rend(); ++index) list.erase(list.begin() + *index);
    // Inserted indexes count in the new list and must ascend, so that each asset lands in its
    // final place. From "abc" to "acd", the removal leaves "ac" and d goes in at 2.
    for (const std::size_t index : change.insertedIndexes) list.insert(list.begin() + index, change.after[index]);
    return list;
}

struct ChangeCase {
    const char* name;
    const char* before;
    const char* after;
    std::vector<std::size_t> removed;
    std::vector<std::size_t> inserted;
    bool incremental;
};

class PhotoLibraryChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(PhotoLibraryChangeTest, RemovalsThenInsertionsTurnTheOldListIntoTheNew)
{
    const ChangeCase& expected = GetParam();
    const PhotoLibraryChange change = PhotoLibraryChange::between(assets(expected.before), assets(expected.after));
    EXPECT_EQ(change.removedIndexes, expected.removed);
    EXPECT_EQ(change.insertedIndexes, expected.inserted);
    EXPECT_EQ(change.hasIncrementalChanges, expected.incremental);
    // One side has to be a std::string, as two const char pointers would be compared by address.
    EXPECT_EQ(change.hasChanges(), std::string(expected.before) != expected.after);
    // The reordered row carries no indexes, so a replay would merely give back the old list.
    if (change.hasIncrementalChanges) {
        EXPECT_EQ(applied(change), change.after);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PhotoLibraryChangeTest,
                         ::testing::Values(ChangeCase{"Nothing", "abc", "abc", {}, {}, true},
                                           ChangeCase{"FirstRemoved", "abc", "bc", {0}, {}, true},
                                           ChangeCase{"NewestAdded", "abc", "nabc", {}, {0}, true},
                                           ChangeCase{"OneGoneOneCome", "abc", "acd", {1}, {2}, true},
                                           ChangeCase{"AllReplaced", "ab", "cd", {0, 1}, {0, 1}, true},
                                           ChangeCase{"FactsChanged", "abc", "ab5c", {1}, {1}, true},
                                           ChangeCase{"FromNothing", "", "ab", {}, {0, 1}, true},
                                           ChangeCase{"ToNothing", "ab", "", {0, 1}, {}, true},
                                           ChangeCase{"Reordered", "abc", "cab", {}, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
