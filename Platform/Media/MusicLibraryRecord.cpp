/*
 * Derives a record's stable identifier from its root and path, and the folded text that searches
 * run against from its tags and file name.
 */
#include "Platform/Media/MusicLibraryRecord.h"

#include "Platform/Foundation/Predicate.h"

namespace platform {

std::uint64_t MusicLibraryRecord::persistentIDFor(MusicLibraryRoot root, std::string_view relativePath)
{
    // FNV-1a over the root and the path: stable across runs, builds and machines.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    mix(static_cast<unsigned char>(root));
    mix('/');
    for (const char c : relativePath) mix(static_cast<unsigned char>(c));
    // 0 is kept free to mean no identifier, so a hash of 0 becomes 1.
    return hash == 0 ? 1 : hash;
}

std::string MusicLibraryRecord::fileName() const
{
    const std::size_t slash = relativePath.rfind('/');
    return slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
}

std::string MusicLibraryRecord::searchText() const
{
    std::string text;
    for (const std::optional<std::string>* field : {&tags.title, &tags.artist, &tags.albumTitle, &tags.albumArtist, &tags.genre,
                                                    &tags.composer, &tags.grouping, &tags.comments}) {
        if (!*field) continue;
        text += **field;
        // The line break keeps fields apart: title "Blue" and artist "Sky" give "blue", a break,
        // "sky", so the word "esk" does not match across them.
        text += '\n';
    }
    text += fileName();
    return Predicate::foldedForComparison(text);
}

}  // namespace platform
