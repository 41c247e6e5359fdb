/*
 * Tests of how a recording library keeps a property list of file names in step with the audio
 * files of a Documents folder: making the list, adding, pruning, renaming and deleting. The first
 * fixture points the application container at a temporary folder and works on the shared library,
 * which outlives a test and so is refreshed around it. The second builds a library of its own from
 * a folder and a list path, with no shared state. Many checks look twice, at the list file on disk
 * and at the recording objects, because the two must agree.
 */
#include "Classes/libraries/QBRecordingLibrary.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using platform::FileManager;

class QBRecordingLibraryTest : public ::testing::Test {
protected:
    QBRecordingLibraryTest()
    {
        // The root moves first, so that the folder made next and the refresh both work in the
        // temporary home. The refresh is needed because the shared library may still hold
        // recordings from an earlier test.
        platform::ApplicationContainer::setRootOverride(home.path());
        FileManager::createFolder(platform::ApplicationContainer::dataFolder());
        library->refresh();
    }
    ~QBRecordingLibraryTest() override
    {
        // Members are destroyed after this body, so the temporary folder still exists during the
        // refresh; the override is replaced last.
        library->refresh();
        platform::ApplicationContainer::setRootOverride({});
    }

    static std::string document(const std::string& name) { return platform::ApplicationContainer::documentsFolder() + "/" + name; }
    static std::string make(const std::string& name, double ageSeconds = 0)
    {
        // EXPECT is used below because googletest's ASSERT macros return without a value, which a
        // function returning a string cannot do.
        const std::string path = document(name);
        EXPECT_TRUE(FileManager::writeAtomically(platform::Data::fromString("audio"), path));
        // The age becomes a modification time, so 60 means a minute ago; the cast drops fractions
        // of a second. It is set after the write, which would otherwise leave the current time.
        const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(std::int64_t(ageSeconds));
        std::filesystem::last_write_time(path, when);
        return path;
    }
    // Reads the list file itself, past the library's objects. A file that is missing or holds no
    // array gives an empty result, the same as an empty list.
    static std::vector<std::string> listed()
    {
        std::vector<std::string> names;
        const auto contents = platform::PropertyList::readFile(QBRecordingLibrary::sharedLibrary()->listPath());
        if (contents && contents->isArray())
            for (const auto& entry : contents->asArray()) names.push_back(entry.asString());
        return names;
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> found;
        for (const auto& recording : library->recordings()) found.push_back(recording->name());
        return found;
    }

    qbtest::TemporaryFolder home;
    platform::Ref<QBRecordingLibrary> library = QBRecordingLibrary::sharedLibrary();
};

TEST_F(QBRecordingLibraryTest, TheListIsMadeOnceFromTheRecordingsNewestFirst)
{
    // Ages decide the order: b.WAV at 60 seconds comes before a.m4a at 86400. notes.txt drops out
    // by its extension, and now.m4a because its path is passed as the one to leave out.
    make("a.m4a", 86400);
    make("b.WAV", 60);
    make("notes.txt");
    make("now.m4a");
    library->createRecordingsPlistIfNecessary(document("now.m4a"));   // being recorded
    EXPECT_EQ(listed(), (std::vector<std::string>{"b.WAV", "a.m4a"}));
    // c.wav is newer than both listed files, so a list made again would start with it; the
    // unchanged result shows that an existing list is kept.
    make("c.wav");
    library->createRecordingsPlistIfNecessary();
    EXPECT_EQ(listed(), (std::vector<std::string>{"b.WAV", "a.m4a"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(QBRecordingLibraryTest, ANewRecordingGoesOnTopAndAVanishedOneLeavesTheList)
{
    // The list is made while the folder is empty, so the entries that follow come from
    // addRecordingWithPath alone.
    library->createRecordingsPlistIfNecessary();
    make("first.wav");
    library->addRecordingWithPath(document("first.wav"));
    make("second.wav");
    library->addRecordingWithPath(document("second.wav"));
    library->addRecordingWithPath(document("missing.wav"));   // no file: nothing
    EXPECT_EQ(names(), (std::vector<std::string>{"second", "first"}));
    ASSERT_TRUE(FileManager::remove(document("first.wav")));
    library->refresh();
    EXPECT_EQ(names(), (std::vector<std::string>{"second"}));
    // The vanished file's entry is gone from the file on disk as well as from the objects.
    EXPECT_EQ(listed(), (std::vector<std::string>{"second.wav"}));
}

TEST_F(QBRecordingLibraryTest, AListedNameThatLeavesDocumentsIsNoRecording)
{
    // take.wav is the one entry that is a plain name of a file in Documents. The parent path, the
    // absolute path and ".." yield no recording.
    make("take.wav");
    ASSERT_TRUE(platform::PropertyList::writeFile(
        platform::Value(platform::ValueArray{"../Library/Preferences/x.plist", "/etc/hosts", "take.wav", ".."}),
        QBRecordingLibrary::sharedLibrary()->listPath(), platform::PropertyList::Format::xml));
    EXPECT_EQ(names(), (std::vector<std::string>{"take"}));
}

// One rename: the test's name suffix, the text typed, and the file name that must result.
struct RenameCase {
    const char* name;
    const char* text;
    const char* expectedFile;   // null: nothing changes
};

class QBRecordingRenameTest : public QBRecordingLibraryTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(QBRecordingRenameTest, RenamesTheFileAndTheListEntry)
{
    const RenameCase& c = GetParam();
    // The list is made before the files, so Taken.m4a lies in the folder unlisted and take.m4a,
    // added by path, is the front entry.
    library->createRecordingsPlistIfNecessary();
    make("take.m4a");
    make("Taken.m4a", 10);
    library->addRecordingWithPath(document("take.m4a"));
    const platform::Ref<QBRecording> recording = library->recordings().front();
    recording->setName(c.text);
    // A null expectation means the rename is refused, and the recording, the file and the list
    // entry must all still say take.m4a.
    const std::string expected = c.expectedFile ? c.expectedFile : "take.m4a";
    EXPECT_EQ(recording->path(), document(expected));
    EXPECT_TRUE(FileManager::exists(document(expected)));
    EXPECT_EQ(listed().front(), expected);
    // The neighbour must survive in each case, above all when the new name is its own.
    EXPECT_TRUE(FileManager::exists(document("Taken.m4a")));
}

// The extension is kept and the typed text cleaned: "My Set/1" gives "My Set-1.m4a", and ".." has
// its leading dot replaced, giving "_." plus ".m4a".
INSTANTIATE_TEST_SUITE_P(Names, QBRecordingRenameTest,
                         ::testing::Values(RenameCase{"Plain", "Friday", "Friday.m4a"},
                                           RenameCase{"SlashBecomesDash", "My Set/1", "My Set-1.m4a"},
                                           RenameCase{"OntoAnExistingFile", "Taken", nullptr},
                                           RenameCase{"NoHiddenFile", "..", "_..m4a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QBRecordingLibraryTest, ValidatesNamesAndDeletesTheFileAtOnce)
{
    library->createRecordingsPlistIfNecessary();
    make("take.wav");
    make("other.wav");
    library->addRecordingWithPath(document("take.wav"));
    const platform::Ref<QBRecording> recording = library->recordings().front();
    // An empty name and the name of another file in the folder are refused, even though other.wav
    // was not added to the list; the recording's own present name is accepted.
    EXPECT_FALSE(recording->validateName(""));
    EXPECT_TRUE(recording->validateName("take"));
    EXPECT_FALSE(recording->validateName("other"));
    EXPECT_TRUE(recording->validateName("fresh"));
    EXPECT_TRUE(recording->canLoad());
    EXPECT_TRUE(recording->deleteItem());
    EXPECT_FALSE(FileManager::exists(document("take.wav")));
    EXPECT_FALSE(recording->deleteItem());
    // The file is gone by now, so equality and hash must rest on the path and not on the file.
    EXPECT_TRUE(recording->isEqual(*platform::make<QBRecording>(document("take.wav"))));
    EXPECT_EQ(recording->hash(), platform::make<QBRecording>(document("take.wav"))->hash());
}

class QBRecordingLibraryFolderTest : public ::testing::Test {
protected:
    // A file in Documents modified `age` seconds ago.
    void write(const std::string& name, int age)
    {
        const std::string path = folder.pathOf(name);
        // The stream is a temporary, closed at the end of this statement, so its write cannot
        // change the time set below.
        std::ofstream(path) << "audio";
        const timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    platform::Value list() const
    {
        const auto read = platform::PropertyList::readFile(listPath);
        return read ? *read : platform::Value();
    }

    // The order of these members matters: listPath and library are initialized from folder.
    qbtest::TemporaryFolder folder;
    const std::string listPath = folder.pathOf(".corvandine-Recordings.plist");
    QBRecordingLibrary library{folder.path(), listPath};
};

TEST_F(QBRecordingLibraryFolderTest, ListsTheRecordingsFoundNewestFirstOnce)
{
    // notes.txt and song.flac are younger than newest.m4a and would lead the list if they were
    // admitted. folder.wav has a fitting extension but is a directory, so it is left out too.
    write("old.WAV", 300);
    write("newest.m4a", 10);
    write("middle.aifc", 100);
    write("notes.txt", 5);
    write("song.flac", 5);
    std::filesystem::create_directory(folder.pathOf("folder.wav"));
    library.createRecordingsPlistIfNecessary();
    EXPECT_EQ(list(), platform::Value(platform::ValueArray{"newest.m4a", "middle.aifc", "old.WAV"}));

    write("later.caf", 1);
    library.createRecordingsPlistIfNecessary();   // the list exists: kept as it is
    EXPECT_EQ(list().count(), 3u);
}

TEST_F(QBRecordingLibraryFolderTest, AnEmptyFolderGivesAnEmptyList)
{
    library.createRecordingsPlistIfNecessary();
    // With nothing to list, the file must still hold an array, with no entries.
    EXPECT_EQ(list(), platform::Value(platform::ValueArray{}));
}

}  // namespace
