/*
 * Presents a sound or movie file as a track by reading a file asset kept under the media object
 * attribute. Both factories end in trackWithURLAsset(), and the URL, tags, picture and media type
 * are read back through fileAsset(), each with an empty or base answer when there is no asset.
 * Stored name, artist and album attributes win over the file's tags. The decoded picture is a
 * cache outside the attributes, and a copy drops it.
 */
#include "Classes/tracks/DJTFileTrack.h"

#include "Platform/Foundation/FileBookmark.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Media/FileAsset.h"
#include "Platform/UI/Image.h"

#include <functional>

const platform::ClassInfo& DJTFileTrack::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTFileTrack>("DJTFileTrack", QBTrack::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTFileTrack);

platform::Ref<DJTFileTrack> DJTFileTrack::trackWithURL(const platform::URL& url)
{
    platform::Result<platform::Ref<platform::FileAsset>> asset = platform::FileAsset::assetWithURL(url);
    if (!asset) {
        platform::log("Error: unable to create asset from %@", url.absoluteString());
        return nullptr;
    }
    return trackWithURLAsset(*asset);
}

platform::Ref<DJTFileTrack> DJTFileTrack::trackWithURLAsset(const platform::Ref<platform::FileAsset>& asset)
{
    if (!asset) return nullptr;
    auto track = platform::make<DJTFileTrack>();
    track->setAttribute(kMediaObjectKey, platform::Value(asset));
    // Stored up front because persistentID() formats this attribute and does not ask the asset.
    track->setAttribute(kDurationKey, platform::Value(asset->durationSeconds()));
    return track;
}

platform::Ref<platform::FileAsset> DJTFileTrack::fileAsset() const
{
    return platform::dynamicRefCast<platform::FileAsset>(attribute(kMediaObjectKey).objectRef());
}

platform::Ref<platform::Object> DJTFileTrack::asset() const
{
    return fileAsset();
}

platform::URL DJTFileTrack::URL() const
{
    const auto asset = fileAsset();
    return asset ? asset->url() : platform::URL();
}

void DJTFileTrack::setURL(const platform::URL&) {}

platform::Value DJTFileTrack::persistentID() const
{
    const std::string stem = platform::paths::deletingExtension(URL().lastPathComponent());
    // A file song.mp3 of 183.27 seconds gives "song-183.3", so files of one name whose durations
    // round alike share an ID, whatever their folders.
    return platform::format("%@-%.1f", stem, attribute(kDurationKey).toDouble());
}

std::string DJTFileTrack::fileSystemPersistentID() const
{
    return "file:" + URL().absoluteString();
}

platform::Data DJTFileTrack::urlBookmarkData() const
{
    const platform::URL url = URL();
    if (!url.isFileURL()) return {};
    platform::Result<platform::Data> bookmark = platform::FileBookmark::make(url.path());
    return bookmark ? std::move(*bookmark) : platform::Data();
}

std::string DJTFileTrack::name() const
{
    // Only none falls through to the tag and then to the file name, so a stored empty string still
    // counts as the name.
    if (const platform::Value stored = attribute(kNameKey); !stored.isNone()) return stored.toString();
    const auto asset = fileAsset();
    if (asset && asset->title()) return *asset->title();
    return platform::paths::deletingExtension(URL().lastPathComponent());
}

std::string DJTFileTrack::artist() const
{
    if (const platform::Value stored = attribute(kArtistKey); !stored.isNone()) return stored.toString();
    const auto asset = fileAsset();
    return asset && asset->artist() ? *asset->artist() : std::string();
}

std::string DJTFileTrack::album() const
{
    if (const platform::Value stored = attribute(kAlbumKey); !stored.isNone()) return stored.toString();
    const auto asset = fileAsset();
    return asset && asset->album() ? *asset->album() : std::string();
}

platform::Ref<platform::Object> DJTFileTrack::artworkImage() const
{
    // Only a picture that decoded is kept; after a failure the next call reads the file again.
    if (_artwork) return _artwork;
    const auto asset = fileAsset();
    if (!asset) return nullptr;
    platform::Result<platform::Data> bytes = asset->artworkData();
    if (!bytes) return nullptr;
    platform::Result<platform::Ref<platform::Image>> image = platform::Image::fromData(*bytes);
    if (!image) return nullptr;
    _artwork = *image;
    return _artwork;
}

std::uint64_t DJTFileTrack::mediaType() const
{
    const auto asset = fileAsset();
    if (!asset) return QBTrack::mediaType();
    const std::uint64_t type =
        (asset->hasAudioTracks() ? kAudioMediaTypes : 0) | (asset->hasVideoTracks() ? kVideoMediaTypes : 0);
    // An asset that reports neither kind of track is still treated as audio.
    return type == 0 ? kAudioMediaTypes : type;
}

void DJTFileTrack::didCopy()
{
    // The copy decodes its own picture from its asset when first asked.
    _artwork = nullptr;
}

bool DJTFileTrack::isEqual(const platform::Object& other) const
{
    if (&other == this) return true;
    if (const auto* track = dynamic_cast<const DJTFileTrack*>(&other)) return URL() == track->URL();
    return QBTrack::isEqual(other);
}

std::size_t DJTFileTrack::hash() const
{
    // Follows the URL that isEqual() compares between file tracks; the two must change together,
    // or equal tracks could land in different hash buckets.
    return std::hash<std::string>{}(URL().absoluteString());
}
