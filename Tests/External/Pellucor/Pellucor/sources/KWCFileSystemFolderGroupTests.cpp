/*
 * Puts real files, folders and links into a temporary folder and checks how a folder group lists
 * them, follows later changes on disk and keeps its source's register of media objects in step.
 * Asking a group for a list starts loading it in the background, so tests ask, turn the main loop
 * until loading ends, and ask again. File changes also arrive by way of the main loop, which is
 * why those tests wait for a list to reach a certain size. Sources accept MP3 files unless a test
 * says otherwise.
 */
#include "Pellucor/sources/KWCFileSystemFolderGroup.h"

#include "Pellucor/sources/KWCFileSystemMediaObject.h"
#include "Pellucor/sources/KWCFileSystemSource.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/UniformType.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

// A list that has not been loaded gives the same empty result as a loaded empty one, so tests that
// need the difference check the optional itself. The order is kept, which makes comparisons check
// sorting too.
std::vector<std::string> fileNames(const std::optional<KWCMediaObjectArray>& objects)
{
    std::vector<std::string> names;
    if (objects)
        for (const auto& object : *objects) names.push_back(object->URL().lastPathComponent());
    return names;
}

std::vector<std::string> groupNames(const std::optional<KWCMediaGroupArray>& groups)
{
    std::vector<std::string> names;
    if (groups)
        for (const auto& group : *groups) names.push_back(group->name());
    return names;
}

/// A root folder of files and folders, shown by a source of MP3 files.
class KWCFileSystemFolderGroupTest : public ::testing::Test {
protected:
    // Root holds two plain MP3 files among others that must be passed over: another type, plain
    // text and a hidden file. Outside lies next to Root, as a target for links that leave it. The
    // contents are no audio, so what is listed cannot depend on decoding a file.
    void SetUp() override
    {
        for (const char* file : {"Root/b.mp3", "Root/a.mp3", "Root/c.m4a", "Root/notes.txt", "Root/.hidden.mp3", "Root/Sub1/s1.mp3",
                                 "Root/Sub2/s2.mp3", "Outside/far.mp3"})
            folder.writeFile(file, "not really audio");
    }
    // Background listings must end, and the main-thread work they queued must get a chance to run,
    // before the temporary folder is destroyed with the fixture.
    void TearDown() override
    {
        KWCFileSystemFolderGroup::queue()->waitUntilAllOperationsAreFinished();
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }

    Ref<KWCFileSystemSource> makeSource(bool rollup, std::string allowed = std::string(UniformType::kMP3)) const
    {
        return make<KWCFileSystemSource>(std::set<std::string>{std::move(allowed)}, rollup);
    }
    static bool settles(KWCFileSystemFolderGroup& group)
    {
        return qbtest::MainLoopWaiter::runUntil([&] { return !group.isLoading(); });
    }
    /// Asks for both lists and waits for them.
    static bool listed(KWCFileSystemFolderGroup& group)
    {
        // The return values of these first calls are dropped because they only start the loads.
        // The lists are asked for again after loading has ended, and the result is true only if
        // both are present, empty or not.
        group.childGroups();
        group.mediaObjects();
        return settles(group) && group.childGroups() && group.mediaObjects();
    }
    // The target is a full path, while the link's own place is given relative to the temporary
    // folder.
    void link(const std::string& target, const std::string& relative) const
    {
        std::filesystem::create_symlink(target, folder.pathOf(relative));
    }

    qbtest::TemporaryFolder folder;
};

TEST_F(KWCFileSystemFolderGroupTest, ListsItsSubfoldersAndOnlyFilesOfExactlyAnAllowedType)
{
    const auto source = makeSource(false);
    const auto root = source->addRootFolderURL(URL::fileURL(folder.pathOf("Root")));
    EXPECT_FALSE(root->childGroups());
    // The unanswered question just above started this load, which cannot have delivered its list
    // yet because the main loop has not turned.
    const Ref<Operation> listing = root->childGroupsLoadOperation();
    ASSERT_NE(listing, nullptr);
    EXPECT_FALSE(root->childGroups());
    EXPECT_EQ(root->childGroupsLoadOperation(), listing);  // the second asking started nothing
    EXPECT_TRUE(root->isLoadingMediaGroups());
    ASSERT_TRUE(listed(*root));

    EXPECT_EQ(groupNames(root->childGroups()), (std::vector<std::string>{"Sub1", "Sub2"}));
    const auto* sub = dynamic_cast<KWCFileSystemFolderGroup*>(root->childGroups()->front().get());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parent(), root);
    EXPECT_EQ(sub->typeIdentifier(), KWCFileSystemFolderGroupTypeIdentifier);
    EXPECT_EQ(sub->identifier(), URL::fileURL(folder.pathOf("Root/Sub1")).absoluteString());
    // b.mp3 was written before a.mp3, so the order comes from sorting by name. The M4A file, the
    // text file and the hidden MP3 are left out.
    EXPECT_EQ(fileNames(root->mediaObjects()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    EXPECT_EQ(sub->mediaObjectsLoadOperation(), nullptr);  // without roll-up nothing is listed until asked
    EXPECT_EQ(root->mediaObjectsMappedByURL().size(), 2U);
    const auto& first = root->mediaObjects()->front();
    EXPECT_EQ(first->mediaSource(), source);
    // Listing a file also registers it with the source, under the object's identifier, and the
    // lookup gives back the very same object.
    EXPECT_EQ(source->mediaObjectForIdentifier(first->identifier()), first);

    // public.mp3 conforms to public.audio, which is not the same type.
    const auto broad = makeSource(false, std::string(UniformType::kAudio));
    const auto same = broad->addRootFolderURL(URL::fileURL(folder.pathOf("Root")));
    ASSERT_TRUE(listed(*same));
    EXPECT_TRUE(same->mediaObjects()->empty());
}

TEST_F(KWCFileSystemFolderGroupTest, FollowsLinksOnlyInsideTheRootAndNeverIntoAnAncestor)
{
    // Only "beside" and "near.mp3" may appear. "up" leads to the parent and "self" to the folder
    // itself, either of which would make the tree endless, while "away" and "far.mp3" leave the
    // root.
    link(folder.pathOf("Root"), "Root/Sub1/up");
    link(folder.pathOf("Root/Sub1"), "Root/Sub1/self");
    link(folder.pathOf("Root/Sub2"), "Root/Sub1/beside");
    link(folder.pathOf("Outside"), "Root/Sub1/away");
    link(folder.pathOf("Outside/far.mp3"), "Root/Sub1/far.mp3");
    link(folder.pathOf("Root/a.mp3"), "Root/Sub1/near.mp3");
    const auto source = makeSource(false);
    const auto root = source->addRootFolderURL(URL::fileURL(folder.pathOf("Root")));
    ASSERT_TRUE(listed(*root));
    const auto sub = root->childGroupWithIdentifier(URL::fileURL(folder.pathOf("Root/Sub1")).absoluteString());
    ASSERT_NE(sub, nullptr);
    auto& group = dynamic_cast<KWCFileSystemFolderGroup&>(*sub);
    ASSERT_TRUE(listed(group));
    // Linked items go by the name of the link, not of its target: "beside" rather than Sub2,
    // "near.mp3" rather than a.mp3.
    EXPECT_EQ(groupNames(group.childGroups()), (std::vector<std::string>{"beside"}));
    EXPECT_EQ(fileNames(group.mediaObjects()), (std::vector<std::string>{"near.mp3", "s1.mp3"}));
}

TEST_F(KWCFileSystemFolderGroupTest, WithRollUpAFolderAnswersItsOwnFilesThenEachSubfoldersInOrder)
{
    const auto source = makeSource(true);
    const auto root = source->addRootFolderURL(URL::fileURL(folder.pathOf("Root")));
    int notices = 0;
    const Observation observed = root->observe(KWCMediaGroup::kMediaObjects.name(), Observe::none, [&](const Change&) { ++notices; });
    const std::vector<std::string> all{"a.mp3", "b.mp3", "s1.mp3", "s2.mp3"};
    // The list is compared anew on each turn because it grows as sub-folders deliver theirs.
    // Root's own files come first, then those of Sub1, then those of Sub2.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return fileNames(root->mediaObjects()) == all; }));
    EXPECT_GE(notices, 1);  // the sub-folders' lists arrived as changes of the root's
    const auto deepest = root->mediaObjects()->back();
    EXPECT_TRUE(root->containsMediaObject(*deepest));
    // The last object is s2.mp3, which belongs to Sub2. The qualified call bypasses the override
    // and looks only at the group's own files, so it shows that root reports the file without
    // holding it.
    EXPECT_FALSE(root->KWCMutableMediaGroup::containsMediaObject(*deepest));
}

TEST_F(KWCFileSystemFolderGroupTest, FollowsFilesAndFoldersMadeAndDeletedOnDisk)
{
    const auto source = makeSource(false);
    const auto root = source->addRootFolderURL(URL::fileURL(folder.pathOf("Root")));
    ASSERT_TRUE(listed(*root));
    // The copied array keeps the media objects alive, so that object identity can be compared
    // after the changes.
    const KWCMediaObjectArray before = *root->mediaObjects();

    folder.writeFile("Root/later.txt", "not listed");
    folder.writeFile("Root/a.mp3", "written again");  // already held: stays once
    // The copy is the only one of the three changes that adds to the list, so waiting for more
    // than two files waits for exactly this one.
    ASSERT_TRUE(FileManager::copy(folder.pathOf("Root/b.mp3"), folder.pathOf("Root/copied.mp3")));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return root->mediaObjects()->size() > 2; }));
    EXPECT_EQ(fileNames(root->mediaObjects()), (std::vector<std::string>{"a.mp3", "b.mp3", "copied.mp3"}));
    // Rewriting a file that is already held must keep its media object, not replace it with an
    // equal one.
    EXPECT_EQ(root->mediaObjects()->front(), before.front());
    const URL copied = URL::fileURL(folder.pathOf("Root/copied.mp3"));
    EXPECT_TRUE(root->mediaObjectsMappedByURL().contains(copied));
    EXPECT_NE(source->mediaObjectForIdentifier(copied.absoluteString()), nullptr);

    ASSERT_TRUE(FileManager::remove(copied.path()));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return root->mediaObjects()->size() == 2; }));
    EXPECT_FALSE(root->mediaObjectsMappedByURL().contains(copied));
    // Deletion has to clear all three places: the list, the group's map by URL and the source's
    // register.
    EXPECT_EQ(source->mediaObjectForIdentifier(copied.absoluteString()), nullptr);

    ASSERT_TRUE(FileManager::createFolder(folder.pathOf("Root/Sub3")));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return root->childGroups()->size() == 3; }));
    EXPECT_EQ(root->childGroups()->back()->name(), "Sub3");
    // Sub1 still contains a file, so this removes a whole subtree, and the group for it must leave
    // the list.
    ASSERT_TRUE(FileManager::remove(folder.pathOf("Root/Sub1")));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return root->childGroups()->size() == 2; }));
    EXPECT_EQ(groupNames(root->childGroups()), (std::vector<std::string>{"Sub2", "Sub3"}));
}

TEST_F(KWCFileSystemFolderGroupTest, ChangesItCannotPlaceChangeNothing)
{
    const auto source = makeSource(false);
    const auto root = source->addRootFolderURL(URL::fileURL(folder.pathOf("Root")));
    // A change that comes before the first listing is ignored. It must not create a partial list
    // holding just this file.
    root->presentedSubitemDidChangeAtURL(URL::fileURL(folder.pathOf("Root/a.mp3")));  // nothing listed yet
    EXPECT_FALSE(root->mediaObjects());
    ASSERT_TRUE(listed(*root));
    const std::vector<std::string> held = fileNames(root->mediaObjects());
    // Each item fails for its own reason: it lies in a sub-folder, does not exist, has the wrong
    // type, is hidden, or is outside the root.
    for (const char* item : {"Root/Sub1/s1.mp3", "Root/gone.mp3", "Root/notes.txt", "Root/.hidden.mp3", "Elsewhere/x.mp3"})
        root->presentedSubitemDidChangeAtURL(URL::fileURL(folder.pathOf(item)));
    EXPECT_EQ(fileNames(root->mediaObjects()), held);
    EXPECT_EQ(root->childGroups()->size(), 2U);
}

TEST_F(KWCFileSystemFolderGroupTest, NamesAFolderByItsNameWithoutAnUnknownLocalizedEnding)
{
    const auto source = makeSource(false);
    // The group is made without a parent and not added to the source as a root, since the name
    // comes from the folder's URL alone. A name set later replaces it.
    const auto localized = make<KWCFileSystemFolderGroup>(URL::fileURL(folder.makeFolder("Music.localized")), nullptr, source);
    EXPECT_EQ(localized->name(), "Music");
    const auto plain = make<KWCFileSystemFolderGroup>(URL::fileURL(folder.pathOf("Root")), nullptr, source);
    EXPECT_EQ(plain->name(), "Root");
    plain->setName("Crates");
    EXPECT_EQ(plain->name(), "Crates");
}

TEST_F(KWCFileSystemFolderGroupTest, AFolderThatIsNotThereIsUnavailableAndListsEmpty)
{
    const auto source = makeSource(false);
    const auto missing = source->addRootFolderURL(URL::fileURL(folder.pathOf("Missing")));
    EXPECT_FALSE(missing->isAvailable());
    // Loading still completes for a missing folder and gives two present but empty lists, so
    // callers are not left waiting.
    ASSERT_TRUE(listed(*missing));
    EXPECT_TRUE(missing->childGroups()->empty());
    EXPECT_TRUE(missing->mediaObjects()->empty());
}

TEST_F(KWCFileSystemFolderGroupTest, AGroupThatGoesUnregistersItsFiles)
{
    const auto source = makeSource(false);
    {
        const auto root = source->addRootFolderURL(URL::fileURL(folder.pathOf("Root")));
        ASSERT_TRUE(listed(*root));
        EXPECT_EQ(source->mediaObjectsMappedByURL().size(), 2U);
        // Removing the root and leaving the block, which drops the test's own reference, together
        // let the group go. Its two files must then be gone from the source's register, which
        // outlives the group.
        source->removeRootFolderURL(root->folderURL());
    }
    EXPECT_TRUE(source->mediaObjectsMappedByURL().empty());
}

}  // namespace
