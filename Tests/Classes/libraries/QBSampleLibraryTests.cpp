/*
 * Tests of how the sample library turns audio files under Documents into user collections, and
 * what may be done to their samples and to the built-in packs. A typical test writes files with
 * make(), refreshes the library, asks for the collections of a type and then reads their samples.
 * Listed recordings are kept out of the samples, so the recording library is a second shared state
 * that the fixture must reset together with the sample library.
 */
#include "Classes/libraries/QBSampleLibrary.h"

#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Observation.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using platform::FileManager;

class SampleLibraryTest : public ::testing::Test {
protected:
    SampleLibraryTest()
    {
        // Both libraries are shared between tests, so they are refreshed once the container points
        // at this test's empty home.
        platform::ApplicationContainer::setRootOverride(home.path());
        FileManager::createFolder(platform::ApplicationContainer::dataFolder());
        library->refresh();
        QBRecordingLibrary::sharedLibrary()->refresh();
    }
    ~SampleLibraryTest() override
    {
        // The refreshes run while the temporary home still exists, as it is destroyed after this
        // body.
        library->refresh();
        QBRecordingLibrary::sharedLibrary()->refresh();
        platform::ApplicationContainer::setRootOverride({});
    }
    static std::string document(const std::string& relative)
    {
        return platform::ApplicationContainer::documentsFolder() + "/" + relative;
    }
    static std::string make(const std::string& relative)
    {
        const std::string path = document(relative);
        // The part before the last slash is the folder to make first: "Alpha/2 hit.aif" needs
        // Documents/Alpha. A slash is certain to be found, since document() puts one in.
        FileManager::createFolder(path.substr(0, path.rfind('/')));
        EXPECT_TRUE(FileManager::writeAtomically(platform::Data::fromString("audio"), path));
        return path;
    }
    std::vector<std::string> userCollections()
    {
        std::vector<std::string> names;
        for (const auto& collection : library->collectionsForType(QBSampleLibrary::kUser)) names.push_back(collection->name());
        return names;
    }
    static std::vector<std::string> sampleNames(QBSampleCollection& collection)
    {
        std::vector<std::string> names;
        for (const auto& sample : collection.samples()) names.push_back(sample->filename());
        return names;
    }

    qbtest::TemporaryFolder home;
    platform::Ref<QBSampleLibrary> library = QBSampleLibrary::sharedLibrary();
};

TEST_F(SampleLibraryTest, DocumentsAndItsSubfoldersWithAudioAreTheUsersCollections)
{
    EXPECT_TRUE(userCollections().empty());
    // A file directly in Documents goes to the collection "My Samples", which is sorted by name
    // among the subfolders. Notes holds no audio and gives no collection.
    make("Loop.WAV");
    make("Zed/horn.mp3");
    make("Notes/read me.txt");
    make("Alpha/10 hit.aif");
    make("Alpha/2 hit.aif");
    library->refresh();
    EXPECT_EQ(userCollections(), (std::vector<std::string>{"Alpha", "My Samples", "Zed"}));
    const auto collections = library->collectionsForType(QBSampleLibrary::kUser);
    // Numbers in names are ordered by value, so 2 comes before 10; plain text order would put "10
    // hit.aif" first.
    EXPECT_EQ(sampleNames(*collections[0]), (std::vector<std::string>{"2 hit.aif", "10 hit.aif"}));
    EXPECT_EQ(sampleNames(*collections[1]), (std::vector<std::string>{"Loop.WAV"}));
    // A type without collections gives an empty list. Disabling Zed below leaves two of the three
    // enabled.
    EXPECT_TRUE(library->collectionsForType(7).empty());
    collections[2]->setEnabled(false);
    EXPECT_EQ(library->enabledCollectionsForType(QBSampleLibrary::kUser).size(), 2u);
}

TEST_F(SampleLibraryTest, RecordingsAreNoSamples)
{
    make("take.m4a");
    make("beat.wav");
    // Without an argument both files become recordings, which the count of two confirms before the
    // list is made anew.
    QBRecordingLibrary::sharedLibrary()->createRecordingsPlistIfNecessary();
    QBRecordingLibrary::sharedLibrary()->refresh();
    ASSERT_EQ(QBRecordingLibrary::sharedLibrary()->recordings().size(), 2u);
    // Only take.m4a stays listed as a recording.
    FileManager::remove(QBRecordingLibrary::sharedLibrary()->listPath());
    // An existing list is kept as it is, so it had to be removed for this call to leave beat.wav
    // out.
    QBRecordingLibrary::sharedLibrary()->createRecordingsPlistIfNecessary(document("beat.wav"));
    QBRecordingLibrary::sharedLibrary()->refresh();
    // The sample library is refreshed last, so that it sees the new recording list.
    library->refresh();
    const auto collections = library->collectionsForType(QBSampleLibrary::kUser);
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(sampleNames(*collections[0]), (std::vector<std::string>{"beat.wav"}));
}

TEST_F(SampleLibraryTest, ARecordingMadeAfterTheCollectionsWereListedIsNoSample)
{
    make("take.m4a");
    make("beat.wav");
    library->refresh();
    const auto collections = library->collectionsForType(QBSampleLibrary::kUser);
    // The samples are deliberately not read yet. The collection was made while no recording list
    // existed, and the check at the end shows that recordings are filtered when the samples are
    // read.
    ASSERT_EQ(collections.size(), 1u);
    // take.m4a is listed as a recording only now, before the collection's samples are read.
    QBRecordingLibrary::sharedLibrary()->createRecordingsPlistIfNecessary(document("beat.wav"));
    QBRecordingLibrary::sharedLibrary()->refresh();
    ASSERT_EQ(QBRecordingLibrary::sharedLibrary()->recordings().size(), 1u);
    EXPECT_EQ(sampleNames(*collections[0]), (std::vector<std::string>{"beat.wav"}));
}

TEST_F(SampleLibraryTest, ARenamedSampleMovesItsFileAndThePadsThatPlayIt)
{
    const std::string old = make("kick.wav");
    auto sampler = platform::make<Sampler>();
    // The pad gets the old path before the rename, so there is something to move along.
    sampler->playerNumber(5)->setFilePath(old);
    library->refresh();
    const auto sample = library->sampleForPath(old);
    ASSERT_TRUE(sample);
    EXPECT_FALSE(sample->validateName(""));
    EXPECT_TRUE(sample->validateName("kick"));
    // The slash becomes a dash and the extension stays, giving "Big-Kick.wav". The sampler is
    // passed in, and its pad 5 must afterwards hold the new path.
    sample->setNameFollowingPads("Big/Kick", sampler.get());
    EXPECT_EQ(sample->filename(), "Big-Kick.wav");
    EXPECT_TRUE(FileManager::exists(document("Big-Kick.wav")));
    EXPECT_EQ(sampler->playerNumber(5)->filePath(), document("Big-Kick.wav"));
    EXPECT_TRUE(sample->deleteItem());
    EXPECT_FALSE(FileManager::exists(document("Big-Kick.wav")));
}

TEST_F(SampleLibraryTest, BuiltInPacksAreNamedWithoutTheirNumbersAndStayAsTheyAre)
{
    const auto packs = library->collectionsForType(QBSampleLibrary::kBuiltIn);
    ASSERT_FALSE(packs.empty());
    EXPECT_EQ(packs.front()->name(), "Essentials");
    ASSERT_FALSE(packs.front()->samples().empty());
    // A built-in sample refuses deletion, and setName, which reports nothing, must leave both the
    // file and the path as they were.
    const auto sample = packs.front()->samples().front();
    const std::string path = sample->path();
    EXPECT_FALSE(sample->deleteItem());
    sample->setName("Renamed");
    EXPECT_TRUE(FileManager::exists(path));
    EXPECT_EQ(sample->path(), path);
    // The lookup by path finds built-in samples as well as the user's.
    EXPECT_TRUE(library->sampleForPath(path)->isEqual(*sample));
}

TEST_F(SampleLibraryTest, WildcardsInANameMatchOnlyThemselves)
{
    make("ab.wav");
    library->refresh();
    // ab.wav would match both names if "*" or "?" were taken as patterns, so null shows that the
    // characters are compared literally.
    EXPECT_EQ(library->sampleForPath(document("a*.wav")), nullptr);
    EXPECT_EQ(library->sampleForPath(document("a?.wav")), nullptr);
    // Now a file really has the star in its name; each path must find its own sample although both
    // files exist.
    make("a*.wav");
    library->refresh();
    const auto star = library->sampleForPath(document("a*.wav"));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->filename(), "a*.wav");
    EXPECT_EQ(library->sampleForPath(document("ab.wav"))->filename(), "ab.wav");
}

TEST_F(SampleLibraryTest, ReadingAUserCollectionAgainTellsTheSamplesGoneOrComeByTheirPlaces)
{
    // One change to the folder: the files to remove and add, the kind of notice expected (none
    // when empty) and the places it must name.
    struct Case {
        const char* what;
        std::vector<std::string> removed, added;
        std::optional<platform::ChangeKind> told;
        std::vector<std::size_t> indexes;
    };
    // Removals give places in the old list, so a.wav and c.wav are 0 and 2. Insertions give places
    // in the new one: bb.wav comes after a.wav and b.wav, at 2. When files go and come together,
    // the notice is a setting without places.
    const Case cases[] = {
        {"nothing changed", {}, {}, std::nullopt, {}},
        {"one file gone", {"b.wav"}, {}, platform::ChangeKind::removal, {1}},
        {"two files gone", {"a.wav", "c.wav"}, {}, platform::ChangeKind::removal, {0, 2}},
        {"a new file", {}, {"bb.wav"}, platform::ChangeKind::insertion, {2}},
        {"one gone and one come", {"a.wav"}, {"z.wav"}, platform::ChangeKind::setting, {}},
    };
    for (const Case& c : cases) {
        // Each round starts from the same three files; the end of the loop deletes what is left of
        // them.
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) make(name);
        library->refresh();
        const auto collections = library->collectionsForType(QBSampleLibrary::kUser);
        ASSERT_EQ(collections.size(), 1u) << c.what;
        QBSampleCollection& collection = *collections[0];
        // Reading the samples here also gives the collection a list to compare with when it is
        // refreshed below.
        ASSERT_EQ(sampleNames(collection).size(), 3u) << c.what;
        std::vector<platform::Change> told;
        // Declared after told, which the callback captures by reference, so the observation is
        // destroyed before the vector it writes to.
        const platform::Observation observation =
            collection.observe(platform::KeyPath("samples"), platform::Observe::none, [&](const platform::Change& change) { told.push_back(change); });
        for (const std::string& name : c.removed) FileManager::remove(document(name));
        for (const std::string& name : c.added) make(name);
        collection.refresh();
        // At most one notice per refresh, even with two files gone. The assertion also guards the
        // access to told[0] below.
        ASSERT_EQ(told.size(), c.told ? 1u : 0u) << c.what;
        if (c.told) {
            EXPECT_EQ(told[0].kind, *c.told) << c.what;
            EXPECT_EQ(told[0].indexes, c.indexes) << c.what;
        }
        // The list is the folder's as it is now.
        std::vector<std::string> expected{"a.wav", "b.wav", "c.wav"};
        for (const std::string& name : c.removed) std::erase(expected, name);
        for (const std::string& name : c.added) expected.push_back(name);
        // For these lower-case names plain sorting gives the collection's order, with bb.wav
        // between b.wav and c.wav.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sampleNames(collection), expected) << c.what;
        for (const std::string& name : expected) FileManager::remove(document(name));
    }
}

}  // namespace
