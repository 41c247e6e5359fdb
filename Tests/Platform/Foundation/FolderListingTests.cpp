/*
 * Checks which entries a folder listing shows and how the walk below a root is built on the same
 * rules. The fixture makes a small tree with a hidden file and links that stay inside, leave,
 * dangle or lead back up. `list` is given the folder, the root that bounds links, and the
 * identities of the folders entered so far, which is how cycles are noticed.
 */
#include "Platform/Foundation/FolderListing.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

std::vector<std::string> namesOf(const std::vector<FolderListing::Entry>& entries)
{
    std::vector<std::string> names;
    // Keeps only the last path component, so expectations do not depend on where the temporary
    // folder lies.
    for (const auto& entry : entries) names.push_back(std::filesystem::path(entry.path).filename().string());
    return names;
}

/// root/a.mp3, root/.hidden.mp3, root/Sub/b.mp3, and links: root/inside → Sub/b.mp3,
/// root/outside → a file of another folder, root/dangling → nothing, root/Sub/up → root.
class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = library.makeFolder("root");
        library.writeFile("root/a.mp3", "a");
        library.writeFile("root/.hidden.mp3", "h");
        library.writeFile("root/Sub/b.mp3", "b");
        std::filesystem::create_symlink(library.pathOf("root/Sub/b.mp3"), library.pathOf("root/inside"));
        // Lies in a second temporary folder, so the link leaves the root for certain.
        std::filesystem::create_symlink(elsewhere.writeFile("secret.mp3", "s"), library.pathOf("root/outside"));
        std::filesystem::create_symlink(library.pathOf("root/missing"), library.pathOf("root/dangling"));
        std::filesystem::create_symlink(root, library.pathOf("root/Sub/up"));
    }

    qbtest::TemporaryFolder library, elsewhere;
    std::string root;
};

TEST_F(FolderListingTest, FollowsOnlyLinksThatStayInsideTheRootAndSkipsHiddenEntries)
{
    const auto top = FolderListing::list(root, root, {*FolderListing::identityOf(root)});
    ASSERT_TRUE(top) << top.error().description();
    // Missing here are .hidden.mp3, the link out of the root and the dangling one.
    EXPECT_EQ(namesOf(*top), (std::vector<std::string>{"Sub", "a.mp3", "inside"}));
    const auto& inside = (*top)[2];
    EXPECT_EQ(inside.resolvedPath, library.pathOf("root/Sub/b.mp3"));
    EXPECT_FALSE(inside.isFolder);
    EXPECT_TRUE((*top)[0].isFolder);
}

TEST_F(FolderListingTest, AFolderAboveIsLeftOutWhateverPathLeadsToIt)
{
    const std::string sub = library.pathOf("root/Sub");
    // The link "up" has a path of its own but the root's identity, which is in the list, so it is
    // left out.
    const auto below = FolderListing::list(sub, root, {*FolderListing::identityOf(root), *FolderListing::identityOf(sub)});
    ASSERT_TRUE(below);
    EXPECT_EQ(namesOf(*below), (std::vector<std::string>{"b.mp3"}));
}

TEST_F(FolderListingTest, NothingIsListedPastTheDepthCapAndAMissingFolderIsAnError)
{
    // One identity more than the cap allows; the result is an empty listing and not an error.
    const std::vector<FolderListing::Identity> deep(FolderListing::kMaximumDepth + 1);
    const auto capped = FolderListing::list(root, root, deep);
    ASSERT_TRUE(capped);
    EXPECT_TRUE(capped->empty());
    const auto missing = FolderListing::list(library.pathOf("none"), root, {});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().description().find("none"), std::string::npos);
}

TEST_F(FolderListingTest, FilesBelowTheRootComeDepthFirstByTheListingsRules)
{
    library.writeFile("root/Sub/Deeper/c.mp3", "c");
    library.writeFile("root/Z/d.mp3", "d");
    std::vector<std::string> relative;
    for (const auto& file : FolderListing::filesBelow(root)) {
        EXPECT_FALSE(file.isFolder);
        // Cuts off the root and the slash after it.
        relative.push_back(file.path.substr(root.size() + 1));
    }
    // The link back up to the root is a cycle, the one outside the root is left out.
    EXPECT_EQ(relative, (std::vector<std::string>{"Sub/Deeper/c.mp3", "Sub/b.mp3", "Z/d.mp3", "a.mp3", "inside"}));
    // Unlike `list`, the walk reports a missing folder as no files.
    EXPECT_TRUE(FolderListing::filesBelow(library.pathOf("none")).empty());
}

}  // namespace
