/*
 * Writes records through MusicLibraryIndexWriter and reads them back through
 * MusicLibraryIndexReader, both opened on one SQLite file in a temporary folder. The fixture's
 * writeAll starts a writer, hands it the records, waits until they are written and drops it, and
 * reader then opens the same path, so reads follow finished writes. Later tests damage or alter
 * the file directly, as raw bytes or by SQL, and then check whether the index is kept, rebuilt or
 * moved aside. They judge this by the log lines, the aside file and the titles left.
 */
#include "Platform/Media/MusicLibraryIndex.h"
#include "Platform/Media/MusicLibraryIndexReader.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"

#include "Platform/Foundation/Log.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

using namespace platform;

namespace {

MusicLibraryRecord makeRecord(std::string relativePath, std::string title, std::string artist = "Ana",
                              MusicLibraryRoot root = MusicLibraryRoot::music)
{
    MusicLibraryRecord record;
    record.root = root;
    record.relativePath = std::move(relativePath);
    // Computed from the record's own path, since the parameter has been moved from by now. Equal
    // root and path give an equal ID, which is how a later write finds the row it replaces.
    record.persistentID = MusicLibraryRecord::persistentIDFor(root, record.relativePath);
    record.fileSize = 1234;
    record.modificationTime = 5678;
    record.tags.title = std::move(title);
    record.tags.artist = std::move(artist);
    record.tags.durationSeconds = 61.5;
    record.addedDate = 1000.0;
    return record;
}

// Sorted, so a comparison does not depend on row order. Expected lists therefore have to be in
// byte order: "100% Pure" comes before "1000 Pure", as '%' is 0x25 and '0' is 0x30. A missing
// title counts as an empty string.
std::vector<std::string> titles(const std::vector<MusicLibraryRecord>& records)
{
    std::vector<std::string> found;
    for (const MusicLibraryRecord& record : records) found.push_back(record.tags.title.value_or(""));
    std::sort(found.begin(), found.end());
    return found;
}

class MusicLibraryIndexTest : public ::testing::Test {
protected:
    std::string path() const { return _folder.pathOf("Music Library.sqlite"); }
    // A failed ASSERT in here leaves only this helper, not the test that called it. An empty list
    // still starts a writer, and with it whatever opening the index sets off.
    void writeAll(const std::vector<MusicLibraryRecord>& records)
    {
        Result<std::unique_ptr<MusicLibraryIndexWriter>> writer = MusicLibraryIndexWriter::start(path());
        ASSERT_TRUE(writer) << writer.error().description();
        for (const MusicLibraryRecord& record : records) (*writer)->write(record);
        (*writer)->waitUntilWritten();
    }
    MusicLibraryIndexReader reader() const
    {
        Result<MusicLibraryIndexReader> opened = MusicLibraryIndexReader::open(path());
        // EXPECT rather than ASSERT, which works only in functions that return void.
        EXPECT_TRUE(opened) << opened.error().description();
        return std::move(*opened);
    }
    qbtest::TemporaryFolder _folder;
};

TEST_F(MusicLibraryIndexTest, KeepsRecordsAndTheirAddedDateWhenReplaced)
{
    MusicLibraryRecord first = makeRecord("A/one.mp3", "One");
    first.tags.albumTitle = "Crates";
    first.tags.year = 2001;
    first.mediaType = MusicLibraryRecord::kMediaTypeMusicVideo;
    writeAll({first, makeRecord("two.flac", "Two"), makeRecord("doc.mp3", "Doc", "Ana", MusicLibraryRoot::documents)});

    // The copy keeps the persistent ID, so writing it replaces the row instead of adding a second
    // one. Its later added date has to be ignored: 1000.0 stays, not 9999.0.
    MusicLibraryRecord changed = first;
    changed.tags.title = "One (Edit)";
    changed.addedDate = 9999.0;
    writeAll({changed});

    MusicLibraryIndexReader index = reader();
    Result<std::vector<MusicLibraryRecord>> music = index.records(MusicLibraryRoot::music);
    ASSERT_TRUE(music);
    EXPECT_EQ(titles(*music), (std::vector<std::string>{"One (Edit)", "Two"}));
    Result<std::optional<MusicLibraryRecord>> found = index.record(first.persistentID);
    // Two layers are checked: the outer one says the query worked, the inner one that a row was
    // found.
    ASSERT_TRUE(found && *found);
    const MusicLibraryRecord& record = **found;
    EXPECT_EQ(record.relativePath, "A/one.mp3");
    EXPECT_EQ(record.tags.albumTitle, "Crates");
    // A tag that was never set comes back absent, not as an empty string.
    EXPECT_FALSE(record.tags.genre);
    EXPECT_EQ(record.tags.year, 2001);
    EXPECT_EQ(record.mediaType, MusicLibraryRecord::kMediaTypeMusicVideo);
    EXPECT_DOUBLE_EQ(record.tags.durationSeconds, 61.5);
    EXPECT_DOUBLE_EQ(record.addedDate, 1000.0);
    // The states are keyed by relative path and limited to one root, so the two music files do not
    // appear here.
    Result<std::unordered_map<std::string, MusicLibraryIndexReader::FileState>> states = index.fileStates(MusicLibraryRoot::documents);
    ASSERT_TRUE(states);
    ASSERT_EQ(states->size(), 1U);
    EXPECT_EQ(states->at("doc.mp3").fileSize, 1234);
}

TEST_F(MusicLibraryIndexTest, PersistentIDsComeFromThePathAndAreNeverZero)
{
    const std::uint64_t id = MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "A/one.mp3");
    EXPECT_NE(id, 0U);
    EXPECT_EQ(id, MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "A/one.mp3"));
    // Letter case in the path counts, and so does the root in the next check.
    EXPECT_NE(id, MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "A/One.mp3"));
    EXPECT_NE(id, MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::documents, "A/one.mp3"));
    // An identifier above the signed range survives the trip through the index.
    MusicLibraryRecord record = makeRecord("big.mp3", "Big");
    // All 64 bits set, which a signed 64-bit SQLite integer holds as -1.
    record.persistentID = ~0ULL;
    writeAll({record});
    Result<std::optional<MusicLibraryRecord>> found = reader().record(~0ULL);
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->persistentID, ~0ULL);
}

// Identifiers are ordered as the signed integers SQLite stores. 1 << 63 becomes the smallest value
// and comes first, ~0 becomes -1, and (1 << 63) - 1 is the largest and comes last.
TEST_F(MusicLibraryIndexTest, TheTwoPartsOfTheTableHoldItsRecordsInItsOrder)
{
    std::vector<MusicLibraryRecord> records;
    for (int i = 0; i < 20; ++i) records.push_back(makeRecord(std::to_string(i) + ".mp3", "T" + std::to_string(i)));
    records[0].persistentID = ~0ULL;  // the top of the range is below 0 as stored
    records[1].persistentID = 1ULL << 63;
    records[2].persistentID = (1ULL << 63) - 1;
    records[3].persistentID = 1;
    // A record of the other root, which none of the music passes may return: the whole part has to
    // hold 20, not 21.
    records.push_back(makeRecord("doc.mp3", "Doc", "Ana", MusicLibraryRoot::documents));
    writeAll(records);
    MusicLibraryIndexReader index = reader();
    // Collects the identifiers in the order the callback receives them, without sorting, because
    // the order is under test.
    const auto idsOf = [&](MusicLibraryIndexReader::Part part) {
        std::vector<std::uint64_t> ids;
        EXPECT_TRUE(index.eachRecord(MusicLibraryRoot::music, [&](MusicLibraryRecord&& record) { ids.push_back(record.persistentID); }, part));
        return ids;
    };
    const std::vector<std::uint64_t> whole = idsOf(MusicLibraryIndexReader::Part::whole);
    std::vector<std::uint64_t> joined = idsOf(MusicLibraryIndexReader::Part::lower);
    const std::vector<std::uint64_t> upper = idsOf(MusicLibraryIndexReader::Part::upper);
    // Both parts need records, or a split that put everything on one side would pass the
    // comparison below.
    EXPECT_FALSE(joined.empty());
    EXPECT_FALSE(upper.empty());
    joined.insert(joined.end(), upper.begin(), upper.end());
    // Lower followed by upper has to equal the whole pass, so no record is lost, repeated or out
    // of order where the parts meet.
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(whole.size(), 20U);
    EXPECT_EQ(whole.front(), 1ULL << 63);
    EXPECT_EQ(whole.back(), (1ULL << 63) - 1);
}

TEST_F(MusicLibraryIndexTest, RemovesItemsAndKeepsPlaylistsInOrder)
{
    const MusicLibraryRecord a = makeRecord("a.mp3", "A"), b = makeRecord("b.mp3", "B"), c = makeRecord("c.mp3", "C");
    writeAll({a, b, c});
    {
        // The playlist goes in before b is removed, so the removal has to clear an entry that
        // already exists. The block drops the writer before the reader opens.
        Result<std::unique_ptr<MusicLibraryIndexWriter>> writer = MusicLibraryIndexWriter::start(path());
        ASSERT_TRUE(writer);
        (*writer)->write(MusicLibraryIndexWriter::Playlist{77, "Sets/Friday.m3u", "Friday", 1, {c.persistentID, a.persistentID, b.persistentID}});
        (*writer)->remove(b.persistentID);
        (*writer)->waitUntilWritten();
    }
    MusicLibraryIndexReader index = reader();
    Result<std::vector<MusicLibraryIndexReader::Playlist>> playlists = index.playlists();
    ASSERT_TRUE(playlists);
    ASSERT_EQ(playlists->size(), 1U);
    EXPECT_EQ(playlists->front().name, "Friday");
    // From c, a, b the removal leaves c, a. That is neither title nor path order, so the
    // playlist's own order was kept.
    EXPECT_EQ(playlists->front().items, (std::vector<std::uint64_t>{c.persistentID, a.persistentID}));
    EXPECT_EQ(titles(*index.records(MusicLibraryRoot::music)), (std::vector<std::string>{"A", "C"}));
}

TEST_F(MusicLibraryIndexTest, SearchesFoldedWordsLiterally)
{
    // Several titles are near misses for SQL wildcards: "axb side" would match "a_b" if '_' stood
    // for any character, and "1000 Pure" would match "100%" if '%' did its LIKE work.
    writeAll({makeRecord("1.mp3", "Déjà Vu", "Beyoncé"), makeRecord("2.mp3", "100% Pure", "DJ Ö"),
              makeRecord("3.mp3", "a_b side", "X"), makeRecord("4.mp3", "axb side", "X"), makeRecord("5.mp3", "Say \"Hi\"", "Y"),
              makeRecord("6.mp3", "Star * Light", "Z"), makeRecord("7.mp3", "1000 Pure", "Q"),
              makeRecord("8.mp3", "it's'; drop table items; --", "R"), makeRecord("9.mp3", "Docs", "Ana", MusicLibraryRoot::documents)});
    MusicLibraryIndexReader index = reader();
    const std::vector<MusicLibraryRoot> music{MusicLibraryRoot::music};
    // Each text is paired with the titles it has to find, even where the match is in the artist,
    // as with "beyonce". Case and accents are folded, a run of spaces counts as one gap, and a
    // match may start inside a word: "0%" finds "100% Pure". Text without any word finds nothing
    // rather than everything.
    const struct {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"beyonce", {"Déjà Vu"}},
        {"DEJA   vu", {"Déjà Vu"}},
        {"dj", {"100% Pure"}},
        {"dj ö", {"100% Pure"}},
        {"100%", {"100% Pure"}},
        {"0%", {"100% Pure"}},
        {"a_b", {"a_b side"}},
        {"_", {"a_b side"}},
        {"\"", {"Say \"Hi\""}},
        {"\"hi\"", {"Say \"Hi\""}},
        {"*", {"Star * Light"}},
        {"'; drop table items; --", {"it's'; drop table items; --"}},
        {"pure", {"100% Pure", "1000 Pure"}},
        {"ana", {}},  // the documents root is not searched
        {"", {}},
        {"   ", {}},
        {"%", {"100% Pure"}},
        {"\\", {}},
    };
    for (const auto& entry : cases) {
        Result<std::vector<MusicLibraryRecord>> found = index.search(entry.text, music);
        ASSERT_TRUE(found) << entry.text << ": " << found.error().description();
        EXPECT_EQ(titles(*found), entry.found) << entry.text;
    }
    // Control characters part words like white space: a NUL reaches no query.
    const std::vector<std::string> pure{"100% Pure", "1000 Pure"};
    // The explicit lengths keep the NUL bytes, which would otherwise end the literal. "pu\x01re"
    // splits into "pu" and "re", and both occur in "Pure"; the four control characters leave no
    // word and so find nothing.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {std::string("pure\0", 5), pure}, {std::string("\x10\0\0\0", 4), {}}, {"pu\x01re", pure}}) {
        Result<std::vector<MusicLibraryRecord>> found = index.search(text, music);
        ASSERT_TRUE(found) << found.error().description();
        EXPECT_EQ(titles(*found), expected);
    }
    // The six bytes are a, NUL, b, DEL, space and c. DEL and the space after it form one gap and
    // give no empty word between them.
    EXPECT_EQ(MusicLibraryIndexReader::searchWords(std::string("a\0b\x7f c", 6)), (std::vector<std::string>{"a", "b", "c"}));
    // The text that found nothing under the music root finds its record once the documents root is
    // searched.
    EXPECT_EQ(titles(*index.search("ana", {MusicLibraryRoot::documents})), std::vector<std::string>{"Docs"});
    EXPECT_EQ(index.records(MusicLibraryRoot::music)->size(), 8U);  // nothing was dropped
}

TEST_F(MusicLibraryIndexTest, MovesADamagedOrForeignFileAsideOnceAndRebuilds)
{
    std::mt19937 random(3);
    std::string noise(8192, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // A sound SQLite database with someone else's table in it, so it has to be moved aside and not
    // simply overwritten.
    const auto foreign = [this] {
        Result<std::unique_ptr<SqliteDatabase>> other = SqliteDatabase::open(path(), SqliteDatabase::Access::readWrite);
        ASSERT_TRUE(other);
        ASSERT_TRUE((*other)->execute("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('keep me')"));
    };
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"random bytes", [&] { _folder.writeFile("Music Library.sqlite", noise); }},
        {"a truncated index",
         [&] {
             writeAll({makeRecord("a.mp3", "A"), makeRecord("b.mp3", "B")});
             // 1500 bytes keep SQLite's 100-byte file header but cut off most of the database
             // behind it.
             std::filesystem::resize_file(path(), 1500);
         }},
        {"another program's database", foreign},
        // Passes the quick check at opening; only the writer's complete check finds it.
        {"a search table out of step with its items",
         [&] {
             writeAll({makeRecord("a.mp3", "A"), makeRecord("b.mp3", "B")});
             Result<std::unique_ptr<SqliteDatabase>> database = SqliteDatabase::open(path(), SqliteDatabase::Access::readWrite);
             ASSERT_TRUE(database && (*database)->execute("INSERT INTO item_text (rowid, folded) VALUES (999, 'ghost')"));
         }},
    };
    for (const auto& entry : cases) {
        // Every case starts without either file. A leftover aside file from the case before would
        // satisfy the exists check below even if nothing had been moved. Removing a file that is
        // not there is no error.
        std::filesystem::remove(path());
        std::filesystem::remove(MusicLibraryIndex::asidePath(path()));
        entry.make();
        // Capture starts after the damage is done, so only lines from the opening and rebuilding
        // are counted.
        const LogCapture captured;
        writeAll({makeRecord("fresh.mp3", "Fresh")});
        EXPECT_EQ(captured.count("music library index"), 1U) << entry.name;
        EXPECT_TRUE(std::filesystem::exists(MusicLibraryIndex::asidePath(path()))) << entry.name;
        // Only the new record is there: the rebuild starts empty and takes nothing over from the
        // old file, not even the readable a and b of the last case.
        EXPECT_EQ(titles(*reader().records(MusicLibraryRoot::music)), std::vector<std::string>{"Fresh"}) << entry.name;
        // The rebuilt index opens quietly from now on.
        const LogCapture again;
        // Starts a writer on the rebuilt file without writing a record, and has to log nothing at
        // all.
        writeAll({});
        EXPECT_TRUE(again.lines().empty()) << entry.name;
    }
}

TEST_F(MusicLibraryIndexTest, RunsTheCompleteCheckOnlyWhenAskedOrBeforeAWrite)
{
    // Passes the quick check at opening; only the complete check finds it.
    const auto outOfStep = [this] {
        std::filesystem::remove(path());
        std::filesystem::remove(MusicLibraryIndex::asidePath(path()));
        writeAll({makeRecord("a.mp3", "A"), makeRecord("b.mp3", "B")});
        Result<std::unique_ptr<SqliteDatabase>> database = SqliteDatabase::open(path(), SqliteDatabase::Access::readWrite);
        ASSERT_TRUE(database && (*database)->execute("INSERT INTO item_text (rowid, folded) VALUES (999, 'ghost')"));
    };
    // How the owner treats the complete check: drops the writer without asking, waits for the
    // verdict, or calls it off and then waits.
    enum class Use { none, ask, skipThenAsk };
    const struct {
        const char* name;
        Use use;
        // Expected answer of waitUntilChecked, and also whether a log line, an aside file and an
        // emptied index have to follow.
        bool replaced;
    } cases[] = {
        {"started and dropped", Use::none, false},
        {"asked for the verdict", Use::ask, true},
        {"skipped by a stopping owner", Use::skipThenAsk, false},
    };
    for (const auto& entry : cases) {
        outOfStep();
        const LogCapture captured;
        {
            Result<std::unique_ptr<MusicLibraryIndexWriter>> writer = MusicLibraryIndexWriter::start(path());
            ASSERT_TRUE(writer) << entry.name;
            // Has to come before the wait, which then returns false and leaves the index in place
            // although it is out of step.
            if (entry.use == Use::skipThenAsk) (*writer)->skipCheck();
            if (entry.use != Use::none) { EXPECT_EQ((*writer)->waitUntilChecked(), entry.replaced) << entry.name; }
        }
        EXPECT_EQ(captured.count("music library index"), entry.replaced ? 1U : 0U) << entry.name;
        EXPECT_EQ(std::filesystem::exists(MusicLibraryIndex::asidePath(path())), entry.replaced) << entry.name;
        // No record is written after the check, so a replaced index is empty, while a kept one
        // still has both of its items.
        const std::vector<std::string> kept = entry.replaced ? std::vector<std::string>() : std::vector<std::string>{"A", "B"};
        EXPECT_EQ(titles(*reader().records(MusicLibraryRoot::music)), kept) << entry.name;
    }
}

TEST_F(MusicLibraryIndexTest, RebuildsAnIndexOfAnOlderLayout)
{
    writeAll({makeRecord("a.mp3", "A")});
    {
        Result<std::unique_ptr<SqliteDatabase>> database = SqliteDatabase::open(path(), SqliteDatabase::Access::readWrite);
        // user_version is an integer in the SQLite file header that a program may set freely. Only
        // this number changes; the tables and the record stay intact.
        ASSERT_TRUE(database && (*database)->execute("PRAGMA user_version=0"));
    }
    const LogCapture captured;
    writeAll({makeRecord("b.mp3", "B")});
    EXPECT_EQ(captured.count("older layout"), 1U);
    // Unlike a damaged or foreign file, an old layout is not kept aside. The record "A" is gone
    // and the index holds only what was written afterwards.
    EXPECT_FALSE(std::filesystem::exists(MusicLibraryIndex::asidePath(path())));
    EXPECT_EQ(titles(*reader().records(MusicLibraryRoot::music)), std::vector<std::string>{"B"});
}

}  // namespace
