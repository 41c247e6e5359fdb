/*
 * Registers a presentation that adds no behaviour of its own; the status text and interface
 * options come from KWTVideosGroupPresentation.
 */
#include "Pellucor/sources/KWTVideosPhotosVideosGroupPresentation.h"

const platform::ClassInfo& KWTVideosPhotosVideosGroupPresentation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTVideosPhotosVideosGroupPresentation>(
        "KWTVideosPhotosVideosGroupPresentation", KWTVideosGroupPresentation::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTVideosPhotosVideosGroupPresentation);
