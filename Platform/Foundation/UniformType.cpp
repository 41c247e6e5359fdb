/*
 * Answers questions about content types from one fixed table, in which each entry lists its direct
 * supertypes and its file extensions. Extension lookups scan the table from the top and take the
 * first match, while conformance climbs from an entry through its supertypes. Identifiers are
 * matched exactly, but a wanted extension is lowered first, so the table has to hold its
 * extensions in lower case.
 */
#include "Platform/Foundation/UniformType.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"

#include <algorithm>

namespace platform {
namespace {

// The views point at string literals, which last as long as the program; an entry built from a
// temporary string would dangle.
struct TypeEntry {
    std::string_view identifier;
    std::vector<std::string_view> supertypes;
    std::vector<std::string_view> extensions;  // the preferred one first
};

// The kinds the program meets in music folders, documents and bundles.
const std::vector<TypeEntry>& types()
{
    // Built on the first call and constant afterwards, so threads can read it without a lock. A
    // supertype needs an entry of its own for the climb to continue past it, and the links must
    // never form a circle, or conformsTo would not end.
    static const std::vector<TypeEntry> table = {
        TypeEntry{"public.item", {}, {}},
        TypeEntry{"public.content", {}, {}},
        TypeEntry{"public.data", {"public.item"}, {}},
        TypeEntry{"public.directory", {"public.item"}, {}},
        TypeEntry{"public.folder", {"public.directory"}, {}},
        TypeEntry{"public.audiovisual-content", {"public.data", "public.content"}, {}},
        TypeEntry{"public.audio", {"public.audiovisual-content"}, {}},
        TypeEntry{"public.movie", {"public.audiovisual-content"}, {}},
        TypeEntry{"public.video", {"public.movie"}, {}},
        TypeEntry{"public.mp3", {"public.audio"}, {"mp3"}},
        TypeEntry{"com.apple.m4a-audio", {"public.audio"}, {"m4a"}},
        TypeEntry{"public.aac-audio", {"public.audio"}, {"aac", "adts"}},
        TypeEntry{"public.aiff-audio", {"public.audio"}, {"aiff", "aif"}},
        TypeEntry{"public.aifc-audio", {"public.audio"}, {"aifc"}},
        TypeEntry{"com.microsoft.waveform-audio", {"public.audio"}, {"wav", "wave"}},
        TypeEntry{"com.apple.coreaudio-format", {"public.audio"}, {"caf"}},
        TypeEntry{"org.xiph.flac", {"public.audio"}, {"flac"}},
        TypeEntry{"org.xiph.ogg-audio", {"public.audio"}, {"ogg", "oga"}},
        TypeEntry{"org.xiph.opus", {"public.audio"}, {"opus"}},
        TypeEntry{"public.mpeg-4", {"public.movie"}, {"mp4", "mpeg4"}},
        TypeEntry{"com.apple.quicktime-movie", {"public.movie"}, {"mov", "qt"}},
        TypeEntry{"com.apple.m4v-video", {"public.movie"}, {"m4v"}},
        TypeEntry{"public.avi", {"public.movie"}, {"avi"}},
        TypeEntry{"public.mpeg", {"public.movie"}, {"mpg", "mpeg"}},
        TypeEntry{"org.matroska.mkv", {"public.movie"}, {"mkv"}},
        TypeEntry{"org.webmproject.webm", {"public.movie"}, {"webm"}},
        TypeEntry{"public.image", {"public.data", "public.content"}, {}},
        TypeEntry{"public.png", {"public.image"}, {"png"}},
        TypeEntry{"public.jpeg", {"public.image"}, {"jpg", "jpeg"}},
        TypeEntry{"public.text", {"public.data", "public.content"}, {}},
        TypeEntry{"public.plain-text", {"public.text"}, {"txt"}},
        TypeEntry{"public.comma-separated-values-text", {"public.text"}, {"csv"}},
        TypeEntry{"com.apple.property-list", {"public.data"}, {"plist"}},
    };
    return table;
}

// The pointer leads into the static table and so stays valid; it is null for an identifier without
// an entry.
const TypeEntry* entryFor(std::string_view identifier)
{
    const auto& table = types();
    const auto found = std::find_if(table.begin(), table.end(), [&](const TypeEntry& e) { return e.identifier == identifier; });
    return found == table.end() ? nullptr : &*found;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    // Changes ASCII letters only, so the result does not depend on the locale and the bytes of
    // other characters pass through untouched.
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

}  // namespace

std::string UniformType::forFileExtension(std::string_view extension)
{
    const std::string wanted = lowered(extension);
    if (!wanted.empty()) {
        for (const TypeEntry& entry : types())
            if (std::find(entry.extensions.begin(), entry.extensions.end(), wanted) != entry.extensions.end())
                return std::string(entry.identifier);
    }
    return std::string(kData);
}

std::string UniformType::forPath(const std::string& path)
{
    // Tested before the extension, so a folder called "Live.mp3" is still a folder.
    if (FileManager::isFolder(path)) return std::string(kFolder);
    return forFileExtension(paths::extension(path));
}

bool UniformType::conformsTo(std::string_view type, std::string_view supertype)
{
    // Comes before the lookup so that a type without an entry still conforms to itself.
    if (type == supertype) return true;
    const TypeEntry* entry = entryFor(type);
    if (!entry) return false;
    // From "public.mp3" to "public.data" the climb passes "public.audio" and
    // "public.audiovisual-content", whose first parent matches. Where an entry has two parents,
    // the second is tried only if the first fails.
    return std::any_of(entry->supertypes.begin(), entry->supertypes.end(),
                       [&](std::string_view parent) { return conformsTo(parent, supertype); });
}

std::string UniformType::preferredFileExtension(std::string_view type)
{
    const TypeEntry* entry = entryFor(type);
    // The order in the table decides: "public.jpeg" gives "jpg", not "jpeg".
    return entry && !entry->extensions.empty() ? std::string(entry->extensions.front()) : std::string();
}

std::vector<std::string> UniformType::supertypesOf(std::string_view type)
{
    const TypeEntry* entry = entryFor(type);
    if (!entry) return {};
    return {entry->supertypes.begin(), entry->supertypes.end()};
}

}  // namespace platform
