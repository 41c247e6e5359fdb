/*
 * Sets up the inherited music-library query for videos and keeps its filters in step with the
 * setting that hides cloud items. The filters are computed once during construction and again
 * whenever the setting changes. A group that has already loaded then runs its query again, while
 * one that has not just keeps the new filters for its first load.
 */
#include "Pellucor/sources/KWTVideosiTunesVideosGroup.h"

#include "Pellucor/sources/KWTVideosSource.h"
#include "Pellucor/sources/KWTVideosiTunesVideosGroupPresentation.h"
#include "Pellucor/sources/VQMediaQueryDataSource.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Media/MediaItem.h"

using platform::MediaItem;
using platform::MediaPropertyPredicate;

const platform::ClassInfo& KWTVideosiTunesVideosGroup::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<KWTVideosiTunesVideosGroup>("KWTVideosiTunesVideosGroup", KWTiTunesQueryGroup::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTVideosiTunesVideosGroup);

KWTVideosiTunesVideosGroup::KWTVideosiTunesVideosGroup(const platform::Ref<KWCMediaSource>& source)
    : KWTiTunesQueryGroup(0, std::nullopt, source)
{
    setIdentifier(std::string(KWTVideosiTunesVideosGroupTypeIdentifier));
    setTypeIdentifier(std::string(KWTVideosiTunesVideosGroupTypeIdentifier));
    setName(platform::LocalizedStrings::main().localizedString("iTunes"));
    setPresentationClass(&KWTVideosiTunesVideosGroupPresentation::staticClassInfo());
    // The callback uses a plain `this`, so the observation is held in a member and its lifetime is
    // tied to the group's.
    _hidingObservation = platform::Defaults::standard().observe(platform::KeyPath(VQMediaHideiTunesMatchItemsKey), platform::Observe::none,
                                                                [this](const platform::Change&) {
                                                                    // The filters must be replaced before the query
                                                                    // runs, or it would run with the old ones.
                                                                    updateFilterPredicates();
                                                                    if (isLoaded()) executeQuery();
                                                                });
    // Gives the group its first filters, as the callback above serves later changes of the
    // setting.
    updateFilterPredicates();
}

void KWTVideosiTunesVideosGroup::updateFilterPredicates()
{
    // Built from nothing each time and set as a whole, so turning the setting off drops the cloud
    // filter: two predicates while it is on, one while it is off.
    std::vector<MediaPropertyPredicate> predicates{
        MediaPropertyPredicate::equal(MediaItem::kPropertyMediaType.name(), platform::Value(MediaItem::kMediaTypeAnyVideo))};
    if (platform::Defaults::standard().boolForKey(VQMediaHideiTunesMatchItemsKey))
        predicates.push_back(MediaPropertyPredicate::equal(MediaItem::kPropertyIsCloudItem.name(), platform::Value(false)));
    setFilterPredicates(std::move(predicates));
}
