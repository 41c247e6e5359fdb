/*
 * Points the inherited photo-library group at the videos smart album. The constructor only chooses
 * the collection and sets the identity, name and presentation; loading and following the library's
 * changes are the work of KWTPhotosAssetCollectionGroup.
 */
#include "Pellucor/sources/KWTVideosPhotosVideosGroup.h"

#include "Pellucor/sources/KWTVideosPhotosVideosGroupPresentation.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Media/PhotoLibrary.h"

const platform::ClassInfo& KWTVideosPhotosVideosGroup::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTVideosPhotosVideosGroup>("KWTVideosPhotosVideosGroup",
                                                                                       KWTPhotosAssetCollectionGroup::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTVideosPhotosVideosGroup);

KWTVideosPhotosVideosGroup::KWTVideosPhotosVideosGroup(const platform::Ref<KWCMediaSource>& source)
    : KWTPhotosAssetCollectionGroup(platform::PhotoLibrary::kAssetCollectionTypeSmartAlbum,
                                    platform::PhotoLibrary::kAssetCollectionSubtypeSmartAlbumVideos, source)
{
    // The group's identifier and type identifier are the same constant, which is also the key
    // KWTVideosSource files this group under and looks it up by.
    setIdentifier(std::string(KWTVideosPhotosVideosGroupTypeIdentifier));
    setTypeIdentifier(std::string(KWTVideosPhotosVideosGroupTypeIdentifier));
    setName(platform::LocalizedStrings::main().localizedString("My Videos"));
    setPresentationClass(&KWTVideosPhotosVideosGroupPresentation::staticClassInfo());
}
