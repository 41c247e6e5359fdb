/*
 * Forwards every load to the shared DJTSongLoader and hands its result back unchanged. The four
 * entry points meet in loadMediaObjectOfTypeOnTurntableShowingErrors, the only one that touches
 * the shared loader, so a change made there reaches all of them. No state is kept here.
 */
#include "Classes/iOS/screens/QBSongLoader.h"

#include "Classes/core/Track.h"
#include "Classes/iOS/screens/DJTSongLoader.h"

bool QBSongLoader::loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                           bool showingErrors)
{
    // A caller that names no media type accepts all of them.
    return loadMediaObjectOfTypeOnTurntableShowingErrors(mediaObject, Track::kAllMediaTypes, turntable, showingErrors);
}

bool QBSongLoader::loadMediaObjectOnTurntableShowingErrorsUndoableAnimated(const platform::Value& mediaObject,
                                                                           Turntable& turntable, bool showingErrors, bool, bool)
{
    // The two unnamed flags end here; passing true or false gives the same load as the shorter
    // call.
    return loadMediaObjectOfTypeOnTurntableShowingErrors(mediaObject, Track::kAllMediaTypes, turntable, showingErrors);
}

bool QBSongLoader::loadMediaObjectOfTypeOnTurntableShowingErrors(const platform::Value& mediaObject, std::uint64_t mediaType,
                                                                 Turntable& turntable, bool showingErrors)
{
    // The type mask narrows what may be loaded and is passed on as given.
    return DJTSongLoader::sharedInstance().loadMediaObjectOfTypeOnTurntableShowingErrors(mediaObject, mediaType, turntable,
                                                                                         showingErrors);
}

bool QBSongLoader::loadMediaObjectOfTypeOnTurntableShowingErrorsUndoableAnimated(const platform::Value& mediaObject,
                                                                                 std::uint64_t mediaType, Turntable& turntable,
                                                                                 bool showingErrors, bool, bool)
{
    // Drops the last two flags but keeps the caller's media type.
    return loadMediaObjectOfTypeOnTurntableShowingErrors(mediaObject, mediaType, turntable, showingErrors);
}
