/*
 * Checks the source that keeps a list of root folders and a map of the files found in them. Each
 * root folder is a child group of one root group, and the order of those children is the order the
 * user sees and moves. Media objects are registered with the source and found again by file URL or
 * by the URI made from it. Most tests work on folders in a temporary directory and need no
 * waiting; the last one lets a folder load before it clears the list.
 */
#include "Pellucor/sources/KWCFileSystemSource.h"

#include "Pellucor/model/KWCMediaGroupChildMediaGroupsPresentation.h"
#include "Pellucor/sources/KWCFileSystemFolderGroup.h"
#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Platform/Foundation/UniformType.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The set limits the source to MP3 files. The second argument is passed on as the rollup setting,
// which only the test that counts loaded files turns on.
Ref<KWCFileSystemSource> makeSource(bool rollup = false)
{
    return make<KWCFileSystemSource>(std::set<std::string>{std::string(UniformType::kMP3)}, rollup);
}

// Reads the root folders in their order by last path component, so a test can compare short names
// instead of temporary paths.
std::vector<std::string> rootNames(const KWCFileSystemSource& source)
{
    std::vector<std::string> names;
    for (const URL& folder : source.rootFolderURLs()) names.push_back(folder.lastPathComponent());
    return names;
}

TEST(KWCFileSystemSourceTest, AnswersFileAndHoldsItsRootFoldersInOneRootGroup)
{
    const auto source = makeSource();
    EXPECT_EQ(source->identifier(), "file");
    ASSERT_EQ(source->groups().size(), 1U);
    // The map of groups and rootMediaGroup() must give the very same object, not two groups with
    // equal contents.
    EXPECT_EQ(source->groups().at(std::string(KWCFileSystemGroupTypeIdentifier)), source->rootMediaGroup());
    EXPECT_EQ(source->rootMediaGroup()->typeIdentifier(), KWCFileSystemGroupTypeIdentifier);
    EXPECT_EQ(source->rootMediaGroup()->presentationClass(), &KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo());
    EXPECT_EQ(source->rootMediaGroup()->source(), source);
}

TEST(KWCFileSystemSourceTest, AddingARootFolderAgainReplacesItsGroupInPlace)
{
    const qbtest::TemporaryFolder folder;
    const auto source = makeSource();
    const URL a = URL::fileURL(folder.makeFolder("A"));
    const auto first = source->addRootFolderURL(a);
    source->addRootFolderURL(URL::fileURL(folder.makeFolder("B")));
    // The trailing slash does not make it another folder: "A/" finds the entry of "A". The group
    // is a new object but takes the old one's place at index 0, ahead of B.
    const auto again = source->addRootFolderURL(URL::fileURL(folder.pathOf("A") + "/"));
    EXPECT_NE(again, first);
    EXPECT_EQ(rootNames(*source), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(source->rootMediaGroup()->childGroups()->front(), again);
    EXPECT_EQ(again->identifier(), a.absoluteString());
    // A root folder's group has no parent, although it is listed among the root group's children.
    EXPECT_EQ(again->parent(), nullptr);
    EXPECT_TRUE(again->isAvailable());

    source->removeRootFolderURL(a);
    EXPECT_EQ(rootNames(*source), (std::vector<std::string>{"B"}));
    // Removing a folder that was never added leaves the list as it is.
    source->removeRootFolderURL(URL::fileURL(folder.pathOf("unknown")));
    EXPECT_EQ(rootNames(*source), (std::vector<std::string>{"B"}));
}

struct MoveCase {
    const char* name;
    std::vector<std::string> moved;
    // Counts positions in the list that is left once the moved folders are taken out. Moving A to
    // 2 in A B C D leaves B C D, and inserting at 2 gives B C A D.
    std::ptrdiff_t index;
    std::vector<std::string> expected;
};

class KWCFileSystemSourceMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(KWCFileSystemSourceMoveTest, MovesTheGivenFoldersInTheirOrder)
{
    const qbtest::TemporaryFolder folder;
    const auto source = makeSource();
    for (const char* name : {"A", "B", "C", "D"}) source->addRootFolderURL(URL::fileURL(folder.makeFolder(name)));
    std::vector<URL> moved;
    // Only A to D exist as root folders. The path of "X" is built the same way but was never
    // added, which is the unknown case.
    for (const std::string& name : GetParam().moved) moved.push_back(URL::fileURL(folder.pathOf(name)));
    source->moveRootFolderURLs(moved, GetParam().index);
    EXPECT_EQ(rootNames(*source), GetParam().expected);
}

// An index outside the remaining list means its end: with A and B taken out only C and D remain,
// so 3 acts like 2, and -1 also appends. Moved folders land in the order given, so C, B goes in
// front as C, B and not as B, C.
INSTANTIATE_TEST_SUITE_P(Table, KWCFileSystemSourceMoveTest,
                         ::testing::Values(MoveCase{"ToTheFront", {"C", "B"}, 0, {"C", "B", "A", "D"}},
                                           MoveCase{"Inside", {"A"}, 2, {"B", "C", "A", "D"}},
                                           MoveCase{"ToTheEndOfTheRest", {"A", "B"}, 2, {"C", "D", "A", "B"}},
                                           MoveCase{"PastTheRest", {"A", "B"}, 3, {"C", "D", "A", "B"}},
                                           MoveCase{"Negative", {"B"}, -1, {"A", "C", "D", "B"}},
                                           MoveCase{"UnknownIgnored", {"X", "D"}, 0, {"D", "A", "B", "C"}},
                                           MoveCase{"NothingKnown", {"X"}, 0, {"A", "B", "C", "D"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KWCFileSystemSourceTest, FindsARegisteredFileByItsURLAndByItsMediaModelURI)
{
    const qbtest::TemporaryFolder folder;
    const auto source = makeSource();
    const std::string path = folder.writeFile("Set/One Song.mp3", "not really");
    // Passing a source to the object does not register it; the next call does.
    const auto object = make<KWCFileSystemMediaObject>(URL::fileURL(path), source);
    source->registerMediaObject(object);

    EXPECT_EQ(source->mediaObjectForIdentifier(object->identifier()), object);
    const std::string uri = object->pellucorURI().absoluteString();
    // The URI is the source's identifier "file", a colon and the whole file URL, hence the doubled
    // prefix. The lookup has to accept this form as well as the bare URL.
    EXPECT_EQ(uri.rfind("file:file://", 0), 0U);
    EXPECT_EQ(source->mediaObjectForIdentifier(uri), object);
    // A file that is not registered, text that is no URL and an empty string all give null.
    EXPECT_EQ(source->mediaObjectForIdentifier(URL::fileURL(folder.pathOf("other.mp3")).absoluteString()), nullptr);
    EXPECT_EQ(source->mediaObjectForIdentifier("not a url"), nullptr);
    EXPECT_EQ(source->mediaObjectForIdentifier(""), nullptr);

    // Another object of the same file may not unregister the one registered.
    const auto twin = make<KWCFileSystemMediaObject>(URL::fileURL(path), source);
    // The twin has the same identifier, so the source must compare the objects themselves before
    // it drops an entry.
    source->unregisterMediaObject(*twin);
    EXPECT_EQ(source->mediaObjectForIdentifier(object->identifier()), object);
    source->unregisterMediaObject(*object);
    EXPECT_EQ(source->mediaObjectForIdentifier(object->identifier()), nullptr);
}

TEST(KWCFileSystemSourceTest, RemovingEveryRootFolderForgetsEveryFile)
{
    const qbtest::TemporaryFolder folder;
    // The file is written before the folder is added, so the group's first load finds it.
    folder.writeFile("A/a.mp3", "x");
    const auto source = makeSource(true);
    const auto group = source->addRootFolderURL(URL::fileURL(folder.pathOf("A")));
    // Nothing here asks the group for its contents: adding the folder with rollup on is enough to
    // get its files loaded and registered.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !group->isLoading(); }));
    EXPECT_EQ(source->mediaObjectsMappedByURL().size(), 1U);
    source->removeAllRootFolderURLs();
    EXPECT_TRUE(source->rootFolderURLs().empty());
    // The files registered by the groups have to go with their folders, or a lookup would still
    // answer with files of a folder no longer listed.
    EXPECT_TRUE(source->mediaObjectsMappedByURL().empty());
}

}  // namespace
