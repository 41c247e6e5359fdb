/*
 * Sets up the shared video list with the group type of the music videos and the persistence key
 * "videosiTunes"; loading, layout and cells are left to the base class.
 */
#include "Pellucor/screens/VQTVideosiTunesVideosViewController.h"

#include "Pellucor/sources/KWTVideosSource.h"

const platform::ClassInfo& VQTVideosiTunesVideosViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTVideosiTunesVideosViewController>(
        "VQTVideosiTunesVideosViewController", VQTVideosMediaGroupViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTVideosiTunesVideosViewController);

VQTVideosiTunesVideosViewController::VQTVideosiTunesVideosViewController()
    : VQTVideosMediaGroupViewController(KWTVideosiTunesVideosGroupTypeIdentifier, std::string(kPersistenceKey))
{
}
