/*
 * Finds the movies shipped in a bundle folder and publishes them as the group's list. The first
 * request for the list starts the load; a missing folder gives an empty list at once, while a
 * present one is walked on a global queue and its paths are handed back to the main queue, where
 * the media objects are made. One loading task spans both hops.
 */
#include "Pellucor/sources/KWTVideosFeaturedVideosGroup.h"

#include "Pellucor/sources/KWTBundledContentMediaObject.h"
#include "Pellucor/sources/KWTVideosFeaturedVideosGroupPresentation.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/FolderListing.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/UniformType.h"

#include <vector>

using platform::Ref;
using platform::Weak;

const platform::ClassInfo& KWTVideosFeaturedVideosGroup::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<KWTVideosFeaturedVideosGroup>("KWTVideosFeaturedVideosGroup", KWCMutableMediaGroup::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTVideosFeaturedVideosGroup);

KWTVideosFeaturedVideosGroup::KWTVideosFeaturedVideosGroup(const Ref<KWCMediaSource>& source) : KWCMutableMediaGroup(source)
{
    setName(platform::LocalizedStrings::main().localizedString("Featured"));
    setTypeIdentifier(std::string(KWTVideosFeaturedVideosGroupTypeIdentifier));
    setPresentationClass(&KWTVideosFeaturedVideosGroupPresentation::staticClassInfo());
}

const std::optional<KWCMediaObjectArray>& KWTVideosFeaturedVideosGroup::mediaObjects()
{
    // Only a missing list starts a load. An empty list counts as a list, so a bundle without
    // movies is not searched again on each request.
    if (!_mediaObjects && !isLoading()) loadContent();
    return KWCMutableMediaGroup::mediaObjects();
}

void KWTVideosFeaturedVideosGroup::loadContent()
{
    const std::string folder = platform::paths::join(platform::Bundle::main().resourcePath(), kContentFolderName);
    if (platform::FileManager::isFolder(folder)) {
        loadMediaObjectsFromRootFolderURL(platform::URL::fileURL(folder));
        return;
    }
    // An empty list, not none: with none, mediaObjects() would call loadContent again every time
    // it is asked.
    setMediaObjects(KWCMediaObjectArray{});
    setLoaded(true);
}

void KWTVideosFeaturedVideosGroup::loadMediaObjectsFromRootFolderURL(const platform::URL& folder)
{
    // Started before the walk is queued, so the task already covers the time the block waits for
    // its turn.
    const std::string task = startTask();
    // The walk must not keep the group alive; if the group goes away meanwhile, the paths found
    // are dropped.
    const Weak<KWTVideosFeaturedVideosGroup> weak(this);
    // The walk gives paths only: media objects belong to the main thread, made there.
    platform::globalQueue().async([weak, task, root = folder.path()] {
        std::vector<std::string> movies;
        for (const platform::FolderListing::Entry& file : platform::FolderListing::filesBelow(root))
            if (platform::UniformType::conformsTo(platform::UniformType::forFileExtension(platform::paths::extension(file.path)),
                                                  platform::UniformType::kMovie))
                movies.push_back(file.path);
        platform::mainQueue().async([weak, task, movies = std::move(movies)] {
            // The strong reference keeps the group alive until the list is published and the task
            // finished.
            const Ref<KWTVideosFeaturedVideosGroup> group = weak.lock();
            if (!group) return;
            const Ref<KWCMediaSource> source = group->source();
            KWCMediaObjectArray objects;
            objects.reserve(movies.size());
            for (const std::string& path : movies) objects.push_back(platform::make<KWTBundledContentMediaObject>(platform::URL::fileURL(path), source));
            // The list and the loaded flag come before the end of the task, so code that reacts to
            // the end finds both in place.
            group->setMediaObjects(std::move(objects));
            group->setLoaded(true);
            group->finishTask(task);
        });
    });
}
