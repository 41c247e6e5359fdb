/*
 * Groups the playable audio files into collections, one per folder, and finds a sample by its
 * path. Each of the two types has its own cache slot, filled by a folder scan on first request and
 * handed out as a copy of the list. The collection objects themselves are shared, so a change to
 * one is seen by everyone who holds it. refresh() empties the user slot alone, and the next
 * request scans Documents again.
 */
#include "Classes/libraries/QBSampleLibrary.h"

#include "Classes/core/QBFinderLikeSorting.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"

#include <algorithm>

namespace {

// A folder that cannot be listed counts as holding no audio. Recordings do count here although a
// user collection leaves them out, so a collection can be listed and still have no samples.
bool holdsAudio(const std::string& folder)
{
    const auto names = platform::FileManager::contentsOfFolder(folder);
    return names && std::any_of(names->begin(), names->end(), [&](const std::string& name) {
               return QBSampleCollection::hasAudioExtension(name) &&
                      !platform::FileManager::isFolder(platform::paths::join(folder, name));
           });
}

}  // namespace

const platform::ClassInfo& QBSampleLibrary::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBSampleLibrary>("QBSampleLibrary", platform::Object::staticClassInfo())
            .property(kCollections, platform::ValueKind::array, [](platform::Object& o) {
                // Asking for this key scans the folders of any type not cached yet.
                platform::ValueArray items;
                for (const auto& collection : static_cast<QBSampleLibrary&>(o).collections())
                    items.emplace_back(platform::Ref<platform::Object>(collection.get()));
                return platform::Value(std::move(items));
            });
    return info;
}

platform::Ref<QBSampleLibrary> QBSampleLibrary::sharedLibrary()
{
    static const platform::Ref<QBSampleLibrary> library = platform::make<QBSampleLibrary>();
    return library;
}

std::vector<platform::Ref<QBSampleCollection>> QBSampleLibrary::collectionsAtPathBuiltIn(const std::string& root,
                                                                                      bool builtIn)
{
    std::vector<platform::Ref<QBSampleCollection>> collections;
    auto names = platform::FileManager::contentsOfFolder(root);
    if (!names) {
        platform::log("Error: %@", names.error().description());
        return collections;
    }
    std::sort(names->begin(), names->end(),
              [](const std::string& a, const std::string& b) { return QBFinderLikeSorting::finderLikeCompare(a, b) < 0; });
    // Keeps the root from being added once per audio file. With the sorted names Beats, kick.wav,
    // Loops, snare.wav, and audio in both folders, the result is Beats, the root, Loops.
    bool rootAdded = false;
    for (const std::string& name : *names) {
        const std::string path = platform::paths::join(root, name);
        if (platform::FileManager::isFolder(path)) {
            // The scan goes one level deep: folders inside a subfolder are not looked at.
            if (holdsAudio(path)) collections.push_back(platform::make<QBSampleCollection>(path, builtIn));
        } else if (!rootAdded && QBSampleCollection::hasAudioExtension(name)) {
            rootAdded = true;
            collections.push_back(platform::make<QBSampleCollection>(root, builtIn));
        }
    }
    return collections;
}

std::vector<platform::Ref<QBSampleCollection>> QBSampleLibrary::collectionsForType(std::int32_t type)
{
    // The type becomes an array index below, so any other value has to be turned away first; a
    // negative one would convert to a huge index.
    if (type != kBuiltIn && type != kUser) return {};
    // Taken by reference, so that the assignment below fills the slot itself.
    auto& cached = m_collections[std::size_t(type)];
    if (!cached) {
        cached = type == kBuiltIn
                     ? collectionsAtPathBuiltIn(platform::paths::join(platform::Bundle::main().resourcePath(), "Samples"), true)
                     : collectionsAtPathBuiltIn(platform::ApplicationContainer::documentsFolder(), false);
    }
    return *cached;
}

std::vector<platform::Ref<QBSampleCollection>> QBSampleLibrary::enabledCollectionsForType(std::int32_t type)
{
    // This is a copy, so erasing the disabled collections leaves the cached list whole.
    std::vector<platform::Ref<QBSampleCollection>> enabled = collectionsForType(type);
    std::erase_if(enabled, [](const auto& collection) { return !collection->isEnabled(); });
    return enabled;
}

std::vector<platform::Ref<QBSampleCollection>> QBSampleLibrary::collections()
{
    std::vector<platform::Ref<QBSampleCollection>> all = collectionsForType(kBuiltIn);
    const auto user = collectionsForType(kUser);
    all.insert(all.end(), user.begin(), user.end());
    return all;
}

void QBSampleLibrary::refresh()
{
    // The notice covers the reset. The user collections built afterwards are new objects, with
    // their samples unread and their enabled flag back at true.
    const platform::ChangeNotice notice(*this, kCollections);
    m_collections[kUser].reset();
}

platform::Ref<QBSample> QBSampleLibrary::sampleForPath(const std::string& path)
{
    // Plain comparisons: "*" and "?" in a name are characters like any other.
    const auto real = platform::FileManager::resolvingSymbolicLinks(path);
    // Collections store resolved paths, so the path asked for must be resolved as well before its
    // folder is compared. If that fails, it is compared as given.
    const std::string resolved = real ? *real : path;
    const std::string folder = platform::paths::deletingLastComponent(resolved);
    const std::string file = platform::paths::lastComponent(resolved);
    platform::Ref<QBSampleCollection> holder;
    for (const auto& collection : collections())
        if (collection->path() == folder) holder = collection;
    if (!holder) return nullptr;
    platform::Ref<QBSample> found;
    // Only the holding collection has its samples read. Its cached list is searched, so a file
    // added since that reading is not found until the collection is refreshed, and a recording
    // left out of the list gives null.
    for (const auto& sample : holder->samples())
        if (sample->filename() == file) found = sample;
    return found;
}
