/*
 * Checks how a list of recordings is built from the audio files in a folder and kept as a property
 * list. The fixture writes files with chosen ages into a temporary folder, and the tests read the
 * resulting list back from disk.
 */
#include "Classes/audio/QBRecordingLibrary.h"

#include "Platform/Foundation/PropertyList.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

class QBRecordingLibraryTest : public ::testing::Test {
protected:
    // A file in Documents modified `age` seconds ago.
    void write(const std::string& name, int age)
    {
        const std::string path = folder.pathOf(name);
        std::ofstream(path) << "audio";
        // Ages are set explicitly because files written in the same moment would have no
        // dependable newest-first order.
        const timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    platform::Value list() const
    {
        const auto read = platform::PropertyList::readFile(listPath);
        return read ? *read : platform::Value();
    }

    // Must stay the first member: listPath and library are both initialised from it.
    qbtest::TemporaryFolder folder;
    const std::string listPath = folder.pathOf(".corvandine-Recordings.plist");
    QBRecordingLibrary library{folder.path(), listPath};
};

TEST_F(QBRecordingLibraryTest, ListsTheRecordingsFoundNewestFirstOnce)
{
    write("old.WAV", 300);
    write("newest.m4a", 10);
    write("middle.aifc", 100);
    // This file, the flac and the directory are newer than the recordings, so they would head the
    // list if they were not filtered out.
    write("notes.txt", 5);
    write("song.flac", 5);
    std::filesystem::create_directory(folder.pathOf("folder.wav"));
    library.createRecordingsPlistIfNecessary();
    EXPECT_EQ(list(), platform::Value(platform::ValueArray{"newest.m4a", "middle.aifc", "old.WAV"}));

    write("later.caf", 1);
    library.createRecordingsPlistIfNecessary();   // the list exists: kept as it is
    EXPECT_EQ(list().count(), 3u);
}

TEST_F(QBRecordingLibraryTest, AnEmptyFolderGivesAnEmptyList)
{
    library.createRecordingsPlistIfNecessary();
    EXPECT_EQ(list(), platform::Value(platform::ValueArray{}));
}

}  // namespace
