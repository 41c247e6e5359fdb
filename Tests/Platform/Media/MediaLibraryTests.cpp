/*
 * Runs the media library against real files in a temporary folder and reads the result back
 * through its contents, its file search and grouped queries. Most tests write tagged audio files
 * first, then start the library, whose scan fills an SQLite index, and query only once it is idle.
 * The large-library test writes the index itself, which spares it thousands of files. The two exit
 * tests need a process that really ends, so they run in child processes and judge by exit code and
 * by what was written to stderr.
 */
#include "Platform/Media/MediaLibrary.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/Media/MediaQuery.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include <unistd.h>

using namespace platform;
using qbtest::TaggedAudioFiles;

namespace {

// Gives each test a fresh music and documents folder and an index path beside them. The library is
// a local of the test, so the test's own reference goes before the fixture removes the folder.
class MediaLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = folder.makeFolder("Music");
        documents = folder.makeFolder("Documents");
    }
    // Call this after writing the files: it returns once the first scan is done, so queries right
    // after it see all of them. The start is checked with EXPECT because a fatal assertion can't
    // be used in a function that returns a value.
    Ref<MediaLibrary> startLibrary()
    {
        auto library = make<MediaLibrary>(MediaLibrary::Configuration{music, documents, folder.pathOf("index.sqlite")});
        EXPECT_TRUE(library->start());
        library->waitUntilIdle();
        return library;
    }
    // The path may contain subfolders, as in "Clips/clip.mp4". The tags are positional: title,
    // artist and album come first, year and track number last. A failed write ends only this
    // helper; the test goes on and fails at its own expectations.
    void tagged(const std::string& relative, TaggedAudioFiles::Tags tags)
    {
        ASSERT_TRUE(TaggedAudioFiles::write(music + "/" + relative, tags));
    }
    static std::vector<std::string> titlesOf(const MediaItemArray& items)
    {
        std::vector<std::string> titles;
        for (const auto& item : items) titles.push_back(item->title());
        return titles;
    }

    qbtest::TemporaryFolder folder;
    std::string music;
    std::string documents;
};

TEST_F(MediaLibraryTest, GroupsItemsIntoCollectionsWithSections)
{
    // Title order and track order are made to differ within Moon: "Éclair" is track 1 and "42
    // Stars" track 3, yet a plain song list puts the digits after every letter.
    tagged("a.mp3", {"Zebra", "Björk", "Post", "Pop", "", 1995, 2});
    tagged("b.flac", {"apple", "Björk", "Post", "Pop", "", 1995, 1});
    tagged("c.m4a", {"Éclair", "Air", "Moon", "Electronic", "", 1998, 1});
    tagged("d.ogg", {"42 Stars", "Air", "Moon", "Electronic", "", 1998, 3});
    const Ref<MediaLibrary> library = startLibrary();

    const auto songs = make<MediaQuery>(std::vector<MediaPropertyPredicate>{}, library);
    // Sorting ignores case and accents, so "apple" leads despite its small letter and "Éclair"
    // sorts as an E. Titles that begin with no letter come last.
    EXPECT_EQ(titlesOf(songs->items()), (std::vector<std::string>{"apple", "Éclair", "Zebra", "42 Stars"}));
    EXPECT_EQ(songs->collections().size(), 4U);
    // A section holds its letter, the index of its first entry and the number of entries: {"Z", 2,
    // 1} is one song at index 2.
    EXPECT_EQ(songs->itemSections(), (std::vector<MediaQuerySection>{{"A", 0, 1}, {"E", 1, 1}, {"Z", 2, 1}, {"#", 3, 1}}));

    const auto albums = make<MediaQuery>(std::vector<MediaPropertyPredicate>{}, library);
    albums->setGroupingType(MediaQuery::album);
    ASSERT_EQ(albums->collections().size(), 2U);
    EXPECT_EQ(titlesOf(albums->collections()[0]->items()), (std::vector<std::string>{"Éclair", "42 Stars"}));  // Moon, by track
    EXPECT_EQ(albums->collections()[1]->representativeItem()->albumTitle(), "Post");
    EXPECT_EQ(albums->collectionSections(), (std::vector<MediaQuerySection>{{"M", 0, 1}, {"P", 1, 1}}));
    // Item sections count songs where collection sections count albums. Moon holds two songs, so P
    // starts at item 2 here but at album 1 above.
    EXPECT_EQ(albums->itemSections(), (std::vector<MediaQuerySection>{{"M", 0, 2}, {"P", 2, 2}}));

    const auto byArtist = make<MediaQuery>(std::vector{MediaPropertyPredicate::equal("artist", Value("Björk"))}, library);
    byArtist->setGroupingType(MediaQuery::artist);
    EXPECT_EQ(titlesOf(byArtist->items()), (std::vector<std::string>{"apple", "Zebra"}));
    // The needle differs from the title in both case and accent, so it is found only if both sides
    // are folded.
    const auto searching = make<MediaQuery>(std::vector{MediaPropertyPredicate::containing("title", "ECLA")}, library);
    EXPECT_EQ(titlesOf(searching->items()), std::vector<std::string>{"Éclair"});
}

TEST_F(MediaLibraryTest, ASectionIsTheFirstLetterOfTheFoldedTitle)
{
    // Twenty combining accents fold away entirely: the letter after them names the section.
    std::string marked;
    // Each accent takes two bytes in UTF-8, so forty bytes stand before the B. Folding only a
    // short beginning of the title would find no letter there.
    for (int i = 0; i < 20; ++i) marked += "\u0301";
    tagged("a.mp3", {"Ärger", "Ana", "Crates", "House", "", 2020, 1});
    tagged("b.mp3", {marked + "Bravo", "Ana", "Crates", "House", "", 2020, 2});
    tagged("c.mp3", {"ñu", "Ana", "Crates", "House", "", 2020, 3});
    tagged("d.mp3", {"¿Qué?", "Ana", "Crates", "House", "", 2020, 4});
    const Ref<MediaLibrary> library = startLibrary();
    const auto songs = make<MediaQuery>(std::vector<MediaPropertyPredicate>{}, library);
    // Only the start of the folded title counts: "¿Qué?" goes under "#" and not under Q, because a
    // punctuation mark comes before its first letter.
    EXPECT_EQ(songs->itemSections(), (std::vector<MediaQuerySection>{{"A", 0, 1}, {"B", 1, 1}, {"N", 2, 1}, {"#", 3, 1}}));
}

TEST_F(MediaLibraryTest, ALargeLibraryIsOrderedAsASmallOne)
{
    // Enough items for the query to share its sort keys with a helper thread.
    constexpr int kCount = 12000;
    const std::string index = folder.pathOf("large.sqlite");
    {
        Result<std::unique_ptr<MusicLibraryIndexWriter>> writer = MusicLibraryIndexWriter::start(index);
        ASSERT_TRUE(writer);
        // Records are written from the highest number down, so songs that merely came back in the
        // order of writing would fail the checks below.
        for (int i = kCount; i >= 1; --i) {
            MusicLibraryRecord record;
            record.relativePath = std::to_string(i) + ".mp3";
            record.persistentID = MusicLibraryRecord::persistentIDFor(record.root, record.relativePath);
            record.tags.title = "Song " + std::to_string(i);
            // The remainder spreads the songs over seven albums, "Album 0" to "Album 6". As 12000
            // is 7 × 1714 + 2, albums 1 and 2 get 1715 songs and the others 1714.
            record.tags.albumTitle = "Album " + std::to_string(i % 7);
            record.tags.trackNumber = i;
            (*writer)->write(std::move(record));
        }
        (*writer)->waitUntilWritten();
    }
    const auto library = make<MediaLibrary>(MediaLibrary::Configuration{"", "", index});
    ASSERT_TRUE(library->start());
    const auto songs = make<MediaQuery>(std::vector<MediaPropertyPredicate>{}, library);
    const MediaItemArray& items = songs->items();
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kCount));
    // Numbers inside titles compare by value: "Song 2" comes before "Song 10", where plain text
    // order would put "Song 10" second. ASSERT stops at the first wrong place instead of reporting
    // thousands.
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(items[static_cast<std::size_t>(i)]->title(), "Song " + std::to_string(i + 1)) << i;
    EXPECT_EQ(songs->itemSections(), (std::vector<MediaQuerySection>{{"S", 0, kCount}}));

    const auto albums = make<MediaQuery>(std::vector<MediaPropertyPredicate>{}, library);
    albums->setGroupingType(MediaQuery::album);
    ASSERT_EQ(albums->collections().size(), 7U);
    for (std::size_t album = 0; album < 7; ++album) {
        const MediaItemArray& tracks = albums->collections()[album]->items();
        EXPECT_EQ(tracks.front()->albumTitle(), "Album " + std::to_string(album)) << album;
        // Track numbers equal the song numbers and are unique, so a strict comparison holds and
        // would also catch a song listed twice.
        for (std::size_t i = 1; i < tracks.size(); ++i)
            ASSERT_LT(tracks[i - 1]->albumTrackNumber(), tracks[i]->albumTrackNumber()) << album << " " << i;
    }
}

TEST_F(MediaLibraryTest, ItemsAnswerTheirPropertiesAndMediaTypes)
{
    tagged("Clips/clip.mp4", {"Clip", "Ana", "", "", "", 0, 0});
    tagged("song.mp3", {"Song", "Ana", "Crates", "House", "Warm", 2001, 4});
    const Ref<MediaLibrary> library = startLibrary();
    // Equality on the media type works as a mask: the clip's own type is music video, yet asking
    // for any video finds it.
    const auto videos = make<MediaQuery>(std::vector{MediaPropertyPredicate::equal("mediaType", Value(MediaItem::kMediaTypeAnyVideo))}, library);
    ASSERT_EQ(titlesOf(videos->items()), std::vector<std::string>{"Clip"});
    EXPECT_EQ(videos->items()[0]->mediaType(), MediaItem::kMediaTypeMusicVideo);
    const auto everything = make<MediaQuery>(std::vector{MediaPropertyPredicate::equal("mediaType", Value(MediaItem::kMediaTypeAny)),
                                                         MediaPropertyPredicate::equal("isCloudItem", Value(false))},
                                             library);
    ASSERT_EQ(everything->items().size(), 2U);
    // Items come by title, so "Clip" is at index 0 and the song at index 1.
    const Ref<MediaItem> song = everything->items()[1];
    EXPECT_EQ(song->valueForProperty("albumTitle").asString(), "Crates");
    EXPECT_EQ(song->valueForProperty("albumTrackNumber").toInt64(), 4);
    EXPECT_EQ(song->valueForProperty("year").toInt64(), 2001);
    EXPECT_EQ(song->valueForProperty("assetURL").asURL(), URL::fileURL(music + "/song.mp3"));
    // The identifier is computed from the root and the relative path alone, so a file keeps it
    // across scans while it isn't moved or renamed.
    EXPECT_EQ(song->valueForProperty("persistentID").toUInt64(), MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "song.mp3"));
    EXPECT_GT(song->playbackDuration(), 0.1);
    // A property the file has no value for answers none rather than an empty string.
    EXPECT_TRUE(song->valueForProperty("composer").isNone());
    EXPECT_FALSE(song->valueForProperty("isCloudItem").toBool());
}

TEST_F(MediaLibraryTest, PlaylistsHoldTheirEntriesInOrder)
{
    tagged("a.mp3", {"A", "", "", "", "", 0, 0});
    tagged("b.mp3", {"B", "", "", "", "", 0, 0});
    // The entries run against title order, so the result shows that the file's own order is kept.
    // The last entry is no item of the library and is left out of the playlist.
    folder.writeFile("Music/Warm up.m3u", "b.mp3\na.mp3\n/etc/passwd\n");
    // A playlist without entries is still listed; it just has no representative item.
    folder.writeFile("Music/Empty.m3u8", "#EXTM3U\n");
    const Ref<MediaLibrary> library = startLibrary();
    const auto playlists = make<MediaQuery>(std::vector<MediaPropertyPredicate>{}, library);
    playlists->setGroupingType(MediaQuery::playlist);
    ASSERT_EQ(playlists->collections().size(), 2U);
    // Playlists come by name, "Empty" before "Warm up". The query hands out the general collection
    // type, and the cast gives null for anything that is not a playlist, so both are checked
    // before use.
    const auto* empty = dynamic_cast<MediaPlaylist*>(playlists->collections()[0].get());
    const auto* warmUp = dynamic_cast<MediaPlaylist*>(playlists->collections()[1].get());
    ASSERT_TRUE(empty && warmUp);
    EXPECT_EQ(empty->name(), "Empty");
    EXPECT_EQ(empty->representativeItem(), nullptr);
    EXPECT_EQ(warmUp->name(), "Warm up");
    EXPECT_EQ(titlesOf(warmUp->items()), (std::vector<std::string>{"B", "A"}));
}

TEST_F(MediaLibraryTest, FollowsTheFoldersAndPostsChangesOnlyWhenAsked)
{
    tagged("a.mp3", {"A", "", "", "", "", 0, 0});
    const Ref<MediaLibrary> library = startLibrary();
    int changes = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(MediaLibrary::kDidChangeNotification, library.get(),
                                                                       [&](const Notification&) { ++changes; });
    // Observing alone is not enough: changes are posted only between this call and its counterpart
    // further down.
    library->beginGeneratingLibraryChangeNotifications();
    // A file copied in arrives under its temporary name first, as copying programs do.
    tagged(".incoming.mp3", {"B", "", "", "", "", 0, 0});
    // The rename makes the finished file appear under its final name in one step. The temporary
    // name starts with a dot and must not be counted as a third item.
    std::filesystem::rename(music + "/.incoming.mp3", music + "/b.mp3");
    // The main loop has to run for the change to arrive, so the test turns it instead of sleeping.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return changes > 0; }));
    EXPECT_EQ(library->contents()->items.size(), 2U);
    // The title is just "B", so this match comes from the file's name.
    EXPECT_EQ(library->search("b.mp3", {MusicLibraryRoot::music})->size(), 1U);

    library->endGeneratingLibraryChangeNotifications();
    // Reset only after posting has ended, so that changes from the first half are not counted in
    // the second.
    changes = 0;
    std::filesystem::remove(music + "/a.mp3");
    // With notifications off there is nothing to observe, so the removal is awaited by looking at
    // the contents. This also shows that the library keeps following the folder without posting.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return library->contents()->items.size() == 1U; }));
    library->waitUntilIdle();
    // The condition is never met, so this simply turns the loop for 100 ms and gives a
    // notification posted by mistake the time to arrive before the count is checked.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(changes, 0);
}

TEST_F(MediaLibraryTest, IndexesTheDocumentsFolderForTheFileSearchOnly)
{
    ASSERT_TRUE(TaggedAudioFiles::write(documents + "/Inbox/handed over.mp3", {"Handed", "", "", "", "", 0, 0}));
    folder.writeFile("Documents/.corvandine/Metadata/x.mp3", "hidden data");
    const Ref<MediaLibrary> library = startLibrary();
    // The contents list music only. The same index does hold the document, but only a search that
    // names the documents root reaches it.
    EXPECT_TRUE(library->contents()->items.empty());
    Result<std::vector<MusicLibraryRecord>> found = library->search("handed", {MusicLibraryRoot::documents});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1U);
    // A record stores its path relative to its root, so the library has to pick the documents
    // folder, not the music folder, to make it absolute.
    EXPECT_EQ(library->absolutePath(found->front()), documents + "/Inbox/handed over.mp3");
}

// Set by the detached thread and awaited by the exit handler. An atomic at namespace scope has no
// destructor to run, so both can still use it late in the exit.
std::atomic<bool> askedDuringTheExit{false};

// Pool work may still ask for the process's library while the process exits: it meets neither
// a destroyed library nor a new one, but none, once the library has ended. In a child process;
// a handler registered before the library's own waits there for the answer.
TEST_F(MediaLibraryTest, WorkAskingForTheDefaultLibraryDuringTheExitGetsNone)
{
    // In this style the child starts the test binary anew instead of carrying on from a fork, so
    // it doesn't inherit a half-copied state from threads running in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers run in reverse order of registration, so the one registered first here runs
    // after those the library adds when it starts. It holds the exit open until the thread has
    // seen no default library. If that never happens, the alarm kills the child after 60 seconds,
    // which is not exit code 0.
    EXPECT_EXIT(
        {
            ::alarm(60);
            std::atexit([] {
                while (!askedDuringTheExit.load(std::memory_order_acquire)) std::this_thread::yield();
            });
            MediaLibrary::setDefaultMediaLibrary(startLibrary());
            std::thread([] {
                while (MediaLibrary::defaultMediaLibrary()) std::this_thread::yield();
                // The text must be out before the flag is set: once the flag is seen the exit goes
                // on and may end the process before a later write.
                std::fputs("none during the exit\n", stderr);
                askedDuringTheExit.store(true, std::memory_order_release);
            }).detach();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "none during the exit");
}

// Whether a thread of this process carries the kernel name our thread of `className` gets.
bool threadRunsFor(std::string_view className)
{
    // Linux keeps only 15 characters of a thread's name, and "MusicLibraryIndexWriter" has 23, so
    // the comparison uses the name as the kernel stores it.
    const std::string name = Thread::kernelNameFor(Thread::nameForClass(className));
    std::error_code error;
    // Each thread of the process has a folder here. With the error code passed in, a folder that
    // can't be opened gives an empty range, and the answer is false.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string running;
        // A thread may end between being listed and being read; its name then can't be read and it
        // is skipped.
        if (std::getline(comm, running) && running == name) return true;
    }
    return false;
}

// A library that something still holds when the process exits stops scanning first: a scan
// that went on would read tags while the exit destroys what the readers use. In a child
// process; a handler registered before the library starts runs after the library's own and
// looks for its threads.
TEST_F(MediaLibraryTest, ALibraryStillAliveAtTheExitHasStoppedItsThreadsBeforeTheExitGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test from its start and so writes its own files. Forty of them give the
    // scan enough work to be under way when the exit begins.
    for (int index = 0; index < 40; ++index) tagged("song " + std::to_string(index) + ".mp3", {"Song", "Ana", "", "", "", 0, 0});
    // The exit codes tell the failures apart: 1 when a thread still runs during the exit, 2 when
    // the library didn't start, 3 when its threads were never seen. Only 0 together with the
    // message passes.
    EXPECT_EXIT(
        {
            ::alarm(60);
            std::atexit([] {
                for (const char* className : {"MediaLibrary", "MusicLibraryIndexWriter"}) {
                    if (threadRunsFor(className)) {
                        std::fprintf(stderr, "%s still runs during the exit\n", className);
                        // Ends the process at once with this code. Calling std::exit again from
                        // inside an exit handler is undefined.
                        std::_Exit(1);
                    }
                }
                std::fputs("stopped before the exit\n", stderr);
            });
            // Kept for good, as by an object nobody releases; a scan runs when the exit begins.
            // Static, so that the leak checker sees it held, as it would be in the program.
            static const auto* kept =
                new Ref<MediaLibrary>(make<MediaLibrary>(MediaLibrary::Configuration{music, documents, folder.pathOf("index.sqlite")}));
            if (!(*kept)->start()) std::_Exit(2);
            (*kept)->rescan();
            // Both threads name themselves as they begin.
            for (int wait = 0; !(threadRunsFor("MediaLibrary") && threadRunsFor("MusicLibraryIndexWriter")); ++wait) {
                // A thousand waits of 10 ms make about ten seconds, well below the alarm, so
                // threads that never appear are reported by their own code.
                if (wait == 1000) std::_Exit(3);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "stopped before the exit");
}

TEST(MediaLibraryConfigurationTest, TakesTheMusicFolderFromTheUsersDirectories)
{
    const qbtest::TemporaryFolder folder;
    folder.writeFile("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"" + folder.pathOf("Tunes") + "\"\n");
    folder.makeFolder("Tunes");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv below may invalidate the pointer that getenv returned. Afterwards
    // the pointer serves only to tell whether the variable was set at all.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", folder.pathOf("config").c_str(), 1);
    // The variable is changed just for this call and put back before anything is checked, so later
    // tests in the same process find the environment as it was.
    const MediaLibrary::Configuration configuration = MediaLibrary::defaultConfiguration();
    if (saved) ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(configuration.musicFolder, folder.pathOf("Tunes"));
    // Only the end of the path is checked, because what comes before it depends on the user
    // running the test.
    EXPECT_NE(configuration.indexPath.find("Library/Caches/Music Library.sqlite"), std::string::npos);
}

}  // namespace
