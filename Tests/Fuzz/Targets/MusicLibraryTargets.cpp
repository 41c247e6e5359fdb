/*
 * Tests the reading of music tags, the opening of a library index and the search within one, all
 * through real files in a shared temporary folder. Tag and index inputs are written under fixed
 * names and then opened like files found on disk, while search inputs are terms put to one index
 * that is built on first use. Wherever an index is both written and read, the writer's scope ends
 * before the file is opened for reading. A run returns what broke, or an empty string.
 */
#include "Fuzz/Targets/MusicLibraryTargets.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Utf8Text.h"
#include "Platform/Media/MusicFileTags.h"
#include "Platform/Media/MusicLibraryIndexReader.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <array>
#include <cstring>
#include <filesystem>

namespace qbfuzz {

namespace {

using platform::MusicFileTags;

// The first byte picks the extension, so one target reaches every tag reader.
constexpr std::array kTagExtensions{"mp3", "flac", "m4a", "ogg", "wav", "aiff", "opus", "mp4"};

const qbtest::TemporaryFolder& scratch()
{
    static const qbtest::TemporaryFolder folder;
    return folder;
}

// The leading byte is an index into kTagExtensions, whose first four entries must keep the same
// order as the formats here: 2 means m4a in both. A format whose file cannot be written is skipped
// without shifting the others, because the byte comes from the loop counter.
std::vector<Bytes> tagSeeds()
{
    std::vector<Bytes> seeds;
    const char* formats[] = {"mp3", "flac", "m4a", "ogg"};
    for (std::size_t i = 0; i < std::size(formats); ++i) {
        const std::string path = scratch().pathOf(std::string("seed.") + formats[i]);
        if (!qbtest::TaggedAudioFiles::write(path, {"Déjà Vu", "Zoë", "Crates", "House", "Warm", 2019, 7})) continue;
        Bytes seed{static_cast<std::uint8_t>(i)};
        const std::vector<std::uint8_t> file = qbtest::AudioFixtureFiles::readBytes(path);
        seed.insert(seed.end(), file.begin(), file.end());
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

std::string readTags(std::span<const std::uint8_t> input)
{
    if (input.empty()) return {};
    // The remainder lets any byte pick an extension: 10 % 8 = 2 gives m4a. The emptiness test
    // above has to come first, as this reads byte 0.
    const std::string path = scratch().pathOf(std::string("input.") + kTagExtensions[input[0] % kTagExtensions.size()]);
    scratch().writeFile(std::filesystem::path(path).filename().string(), std::string(input.begin() + 1, input.end()));
    const platform::Result<MusicFileTags> tags = MusicFileTags::read(path);
    if (!tags) return {};
    for (const std::optional<std::string>* text : {&tags->title, &tags->artist, &tags->albumTitle, &tags->albumArtist, &tags->genre,
                                                   &tags->composer, &tags->grouping, &tags->comments}) {
        if (!*text) continue;
        if ((*text)->size() > MusicFileTags::kLongestTag) return "a tag longer than the cap was kept";
        if (platform::firstInvalidUtf8Offset(**text) != std::string::npos) return "a tag is not valid UTF-8";
    }
    // Written as a negation so that NaN fails as well as a negative number.
    if (!(tags->durationSeconds >= 0.0)) return "a negative or undefined duration";
    return {};
}

std::vector<Bytes> indexSeeds()
{
    const std::string path = scratch().pathOf("seed.sqlite");
    {
        // The inner scope ends the writer's life before the file's bytes are read back as the
        // seed.
        auto writer = platform::MusicLibraryIndexWriter::start(path);
        if (!writer) return {};
        for (int i = 0; i < 20; ++i) {
            platform::MusicLibraryRecord record;
            record.relativePath = "Artist " + std::to_string(i % 3) + "/Song " + std::to_string(i) + ".mp3";
            record.persistentID = platform::MusicLibraryRecord::persistentIDFor(record.root, record.relativePath);
            record.tags.title = "Song é " + std::to_string(i);
            (*writer)->write(std::move(record));
        }
        (*writer)->write(platform::MusicLibraryIndexWriter::Playlist{5, "list.m3u", "List", 1, {1, 2}});
    }
    std::vector<std::uint8_t> bytes = qbtest::AudioFixtureFiles::readBytes(path);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return {Bytes(bytes.begin(), bytes.end())};
}

// An index file found on disk is checked (the writer's complete check included), moved aside
// when damaged, and the index that results reads and searches without an error.
std::string openIndex(std::span<const std::uint8_t> input)
{
    const std::string path = scratch().pathOf("input.sqlite");
    // SQLite may apply a -wal file that lies beside a new database of the same name, so the
    // remains of the previous input go first, along with any files it had moved aside.
    for (const char* suffix : {"", "-wal", "-shm", ".damaged", ".damaged-wal", ".damaged-shm"}) std::filesystem::remove(path + suffix);
    scratch().writeFile("input.sqlite", std::string(input.begin(), input.end()));
    const platform::LogCapture quiet;
    {
        auto writer = platform::MusicLibraryIndexWriter::start(path);
        // No input may be refused here: even bytes that are no database at all must end in a
        // usable index.
        if (!writer) return "no index could be made from a file on disk: " + writer.error().description();
        (*writer)->waitUntilChecked();
    }
    auto reader = platform::MusicLibraryIndexReader::open(path);
    if (!reader) return "the prepared index does not open: " + reader.error().description();
    if (auto records = reader->records(platform::MusicLibraryRoot::music); !records)
        return "the prepared index cannot be read: " + records.error().description();
    if (auto playlists = reader->playlists(); !playlists)
        return "the prepared index's playlists cannot be read: " + playlists.error().description();
    if (auto found = reader->search("song é", {platform::MusicLibraryRoot::music}); !found)
        return "the prepared index cannot be searched: " + found.error().description();
    return {};
}

/// An index of twenty songs, written once, for the search target.
const std::string& searchIndex()
{
    // Runs on the first call only. A failure is kept too, as an empty path, and every search then
    // reports that there is no index.
    static const std::string path = [] {
        const std::string made = scratch().pathOf("search.sqlite");
        auto writer = platform::MusicLibraryIndexWriter::start(made);
        if (!writer) return std::string();
        for (int i = 0; i < 20; ++i) {
            platform::MusicLibraryRecord record;
            record.relativePath = "Artist " + std::to_string(i % 3) + "/Song " + std::to_string(i) + ".mp3";
            record.persistentID = platform::MusicLibraryRecord::persistentIDFor(record.root, record.relativePath);
            // The titles carry %, _ and a backslash, characters that can be special in SQL LIKE
            // patterns. Song 1 is "Song 100% é_1", while song 0 has a lone backslash and no %.
            record.tags.title = i % 2 ? "Song 100% é_" + std::to_string(i) : "Déjà \\ vu " + std::to_string(i);
            record.tags.artist = "Zoë";
            (*writer)->write(std::move(record));
        }
        return made;
    }();
    return path;
}

std::vector<Bytes> searchSeeds()
{
    std::vector<Bytes> seeds;
    // Beside ordinary words these try lone pattern characters, and a quote that would end an SQL
    // string literal if the term were pasted into a query.
    for (const char* term : {"song", "100%", "é_", "%", "_", "\\", "' OR 1=1 --", "dé vu", "zo"}) seeds.emplace_back(term, term + std::strlen(term));
    return seeds;
}

// The library search's term, as a user types it: the index answers without an error, and every
// song it finds holds every word of the term literally (no character of it acts as a pattern).
std::string searchIndexForTerm(std::span<const std::uint8_t> input)
{
    if (searchIndex().empty()) return "no index to search";
    auto reader = platform::MusicLibraryIndexReader::open(searchIndex());
    if (!reader) return "the index does not open: " + reader.error().description();
    const std::string term(input.begin(), input.end());
    const auto found = reader->search(term, {platform::MusicLibraryRoot::music});
    if (!found) return "a term was answered with an error: " + found.error().description();
    // The words come from the reader's own splitting of the term. If a % acted as a wildcard,
    // searching for it would also return song 0, whose title, artist and path hold none, and the
    // loop below would report it.
    const std::vector<std::string> words = platform::MusicLibraryIndexReader::searchWords(term);
    for (const platform::MusicLibraryRecord& record : *found) {
        const std::string text = record.searchText();
        for (const std::string& word : words)
            if (text.find(word) == std::string::npos) return "a song was found that does not hold a word of the term";
    }
    return {};
}

}  // namespace

std::vector<FuzzTarget> musicLibraryTargets()
{
    return {
        {"music-tags", tagSeeds, readTags},
        {"music-library-index", indexSeeds, openIndex},
        {"music-library-search", searchSeeds, searchIndexForTerm},
    };
}

}  // namespace qbfuzz
