#pragma once
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>

class VQPellucorViewController;

/// What the library view controller asks of its host. Main thread.
class VQPellucorViewControllerDelegate {
public:
    virtual ~VQPellucorViewControllerDelegate() = default;
    /// The user chose `mediaObject`, row `index` of `objects`, shown in `collection` grouped by
    /// `groupingType` (0 songs, 1 album, 2 artist, 3 genre, 4 playlist, 5 match, above 5 others).
    virtual void libraryViewControllerDidSelectMediaObject(VQPellucorViewController& controller,
                                                           const platform::Value& mediaObject, std::uint64_t index,
                                                           const platform::ValueArray& objects,
                                                           const platform::Value& collection, std::int32_t groupingType) = 0;
    /// The user asked to analyse these objects.
    virtual void libraryViewControllerShouldAnalyseMediaObjects(VQPellucorViewController& controller,
                                                                const platform::ValueArray& objects) = 0;
    /// The user asked to put these objects into the play queue, or to take them out of it.
    virtual void libraryViewControllerAddMediaObjectsToQueue(VQPellucorViewController& controller, const platform::ValueArray& objects) {}
    virtual void libraryViewControllerRemoveMediaObjectsFromQueue(VQPellucorViewController& controller,
                                                                  const platform::ValueArray& objects)
    {
    }
    /// The library's display mode was flipped by the user.
    virtual void libraryDidChangedDisplayMode(VQPellucorViewController& controller) {}
    /// The text the library shows above its lists; empty for none.
    virtual std::string remainingTimeToDisplay(VQPellucorViewController& controller) { return {}; }
    /// The library was closed.
    virtual void libraryDidClose(VQPellucorViewController& controller) {}
};
