/*
 * Fills the base class's stored properties from one photo-library asset, all in the constructor,
 * and keeps the asset itself for later reading. The identifier it sets is the one KWTVideosSource
 * searches for when it turns a stored identifier back into an object.
 */
#include "Pellucor/sources/KWTPhotosMediaObject.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/UniformType.h"

using platform::Value;

namespace {

const platform::DateFormatter& dateFormatter()
{
    // Built on first use and then shared by every object, since only the date differs between
    // calls.
    static const platform::DateFormatter formatter(platform::DateFormatter::Style::shortStyle, platform::DateFormatter::Style::shortStyle);
    return formatter;
}

}  // namespace

const platform::ClassInfo& KWTPhotosMediaObject::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<KWTPhotosMediaObject>("KWTPhotosMediaObject", KWCMediaObject::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(KWTPhotosMediaObject);

KWTPhotosMediaObject::KWTPhotosMediaObject(platform::PhotoAsset asset, const platform::Ref<KWCMediaSource>& source) : _asset(std::move(asset))
{
    setMediaSource(source);
    // The "photos" prefix is what KWTVideosSource::groupTypeForIdentifier tests to pick the
    // photo-library group, so the two must change together.
    setIdentifier("photos:" + _asset.localIdentifier);
    setURL(platform::URL::fileURL(_asset.path));
    setContentType(std::string(_asset.mediaType == platform::PhotoAsset::kMediaTypeVideo ? platform::UniformType::kVideo
                                                                                         : platform::UniformType::kAudio));
    platform::ValueDictionary attributes{{std::string(KWCMediaObjectDurationKey), Value(_asset.duration)}};
    // Without a creation date the object gets neither a name from here nor the added-date
    // attribute.
    if (_asset.creationDate) {
        setName(dateFormatter().stringFromDate(*_asset.creationDate));
        attributes.emplace(KWCMediaObjectAddedDateKey, Value(*_asset.creationDate));
    }
    if (!_asset.momentTitle.empty()) attributes.emplace(KWCMediaObjectArtistKey, Value(_asset.momentTitle));
    setAttributes(std::move(attributes));
}
