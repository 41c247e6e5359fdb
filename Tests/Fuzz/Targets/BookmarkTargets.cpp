#include "Fuzz/Targets/BookmarkTargets.h"

#include "Platform/Foundation/FileBookmark.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TemporaryFolder.h"

#include <string>

namespace qbfuzz {

using platform::FileBookmark;

namespace {

const qbtest::TemporaryFolder& workFolder()
{
    static const qbtest::TemporaryFolder folder;
    return folder;
}

// A bookmark from stored data: what reads is an absolute path of a version this build knows,
// and what resolves is that path with a file, never a folder, at it.
std::string readBookmark(std::span<const std::uint8_t> input)
{
    const platform::Data data(input.data(), input.size());
    const platform::Result<FileBookmark::Contents> contents = FileBookmark::read(data);
    const platform::Result<std::string> resolved = FileBookmark::resolve(data);
    if (!contents) return resolved ? "a bookmark that does not read resolves" : "";
    if (contents->path.empty() || contents->path.front() != '/') return "a bookmark read as a path that is not absolute";
    if (!resolved) return {};
    if (*resolved != contents->path) return "a bookmark resolves to another path than it holds";
    const auto attributes = platform::FileManager::attributes(*resolved);
    if (!attributes || attributes->isFolder) return "a bookmark resolves to no file";
    return {};
}

std::vector<Bytes> bookmarkSeeds()
{
    std::vector<Bytes> seeds;
    const std::string file = workFolder().writeFile("Track é.mp3", "not really audio");
    for (const std::string& path : {file, workFolder().path()}) {
        const platform::Result<platform::Data> bookmark = FileBookmark::make(path);
        if (!bookmark) continue;
        seeds.push_back(bookmark->vector());
        // The same bookmark as XML, which a settings file edited by hand may hold.
        if (const auto list = platform::PropertyList::read(*bookmark))
            if (const auto xml = platform::PropertyList::write(*list, platform::PropertyList::Format::xml))
                seeds.push_back(xml->vector());
    }
    return seeds;
}

}  // namespace

std::vector<FuzzTarget> bookmarkTargets()
{
    return {{"file-bookmark", bookmarkSeeds, readBookmark}};
}

}  // namespace qbfuzz
