/*
 * Fixes the group type and the saved-state key for a videos list, and gives its rows the video
 * look.
 */
#include "Pellucor/screens/VQTVideosFeaturedVideosViewController.h"

#include "Pellucor/sources/KWTVideosSource.h"

const platform::ClassInfo& VQTVideosFeaturedVideosViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTVideosFeaturedVideosViewController>(
        "VQTVideosFeaturedVideosViewController", VQTVideosMediaGroupViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTVideosFeaturedVideosViewController);

VQTVideosFeaturedVideosViewController::VQTVideosFeaturedVideosViewController()
    : VQTVideosMediaGroupViewController(KWTVideosFeaturedVideosGroupTypeIdentifier, std::string(kPersistenceKey))
{
}

void VQTVideosFeaturedVideosViewController::loadView()
{
    // The base goes first because it may replace the theme prefix, which the style name below
    // starts with: "videos" gives "videosTableCellDetailsViewVideoStyles".
    VQTVideosMediaGroupViewController::loadView();
    setTableCellDetailsViewThemeStyleName(themePrefix() + "TableCellDetailsViewVideoStyles");
}
