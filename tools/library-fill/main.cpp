// quib-library-fill: writes a music library index of synthetic rows through the index's own
// writer, for the benchmarks of a large library: quib-library-fill INDEX [COUNT] [SEED].
// Names are drawn from a seeded generator and carry accents, so searches and sorts meet the
// folding and collation a real library needs. The files the rows name do not exist.
#include "Platform/Media/MusicLibraryIndexWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr const char* kSyllables[] = {"la", "mé", "ro", "ça", "vi", "tõ", "ka", "zü", "ne", "dó", "sa", "pì", "fu", "ré", "go", "bå"};

// Takes one draw per syllable, so a generator in the same state yields the same word.
std::string word(std::mt19937_64& random, int syllables)
{
    std::string text;
    for (int i = 0; i < syllables; ++i) text += kSyllables[random() % std::size(kSyllables)];
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INDEX [COUNT] [SEED]\n", argv[0]);
        return 2;
    }
    // Text that is no number reads as 0, which the range check below refuses; a seed that is no
    // number is accepted as 0.
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000;
    const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    if (count <= 0 || count > 10000000) {
        std::fprintf(stderr, "COUNT must lie between 1 and 10000000\n");
        return 2;
    }
    auto writer = platform::MusicLibraryIndexWriter::start(argv[1]);
    if (!writer) {
        std::fprintf(stderr, "%s\n", writer.error().description().c_str());
        return 1;
    }
    std::mt19937_64 random(seed);
    // With 100000 rows there are 10000 album numbers. The lower bound of 1 keeps the remainders
    // below from dividing by zero when COUNT is small.
    const long artists = std::max(1L, count / 40), albums = std::max(1L, count / 10);
    for (long i = 0; i < count; ++i) {
        const long album = static_cast<long>(random() % static_cast<unsigned long long>(albums));
        // Rows of one album come up in random order, yet must agree on artist and title. A
        // generator seeded from the album number draws the same words each time, with no table to
        // keep. Album numbers stay below 1000003, so neighbouring seeds do not share generators:
        // seed 1 covers 1000003 upwards, seed 2 starts at 2000006.
        std::mt19937_64 albumRandom(seed * 1000003ULL + static_cast<unsigned long long>(album));
        const std::string artist = word(albumRandom, 2) + " " + word(albumRandom, 3) + " " + std::to_string(album % artists);
        const std::string albumTitle = word(albumRandom, 3) + " " + std::to_string(album);
        platform::MusicLibraryRecord record;
        // The row number makes each path unique, even within an album.
        record.relativePath = artist + "/" + albumTitle + "/" + std::to_string(i) + ".mp3";
        // Derived from the path, which must therefore be set first.
        record.persistentID = platform::MusicLibraryRecord::persistentIDFor(record.root, record.relativePath);
        record.fileSize = 4000000 + static_cast<std::int64_t>(random() % 4000000);
        // One higher for each row, so no two rows tie on it.
        record.modificationTime = 1700000000LL * 1000000000LL + i;
        record.tags.title = word(random, 2 + static_cast<int>(random() % 3)) + " " + word(random, 2) + " " + std::to_string(i % 997);
        record.tags.artist = artist;
        record.tags.albumTitle = albumTitle;
        record.tags.genre = word(random, 2);
        record.tags.year = 1960 + static_cast<std::int64_t>(random() % 65);
        record.tags.trackNumber = 1 + static_cast<std::int64_t>(random() % 14);
        record.tags.durationSeconds = 120.0 + static_cast<double>(random() % 360);
        record.tags.bitRate = 320;
        record.tags.sampleRate = 44100;
        record.addedDate = 1700000000.0 + static_cast<double>(i);
        (*writer)->write(std::move(record));
    }
    (*writer)->waitUntilWritten();
    // Printed after the wait, when the queued rows have been dealt with.
    std::printf("%ld rows written to %s\n", count, argv[1]);
    return 0;
}
