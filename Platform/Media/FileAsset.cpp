/*
 * Builds an asset from a file URL by reading the file's facts once and storing them in a new
 * object. From then on the URL serves as its identity for comparison and hashing, and as the place
 * from which artwork is read again at each request.
 */
#include "Platform/Media/FileAsset.h"

#include "Platform/Media/MediaFileInfo.h"

#include <functional>

namespace platform {

const ClassInfo& FileAsset::staticClassInfo()
{
    static const auto info = ClassInfo::describe<FileAsset>("FileAsset", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(FileAsset);

Result<Ref<FileAsset>> FileAsset::assetWithURL(const URL& url)
{
    if (!url.isFileURL()) return Error("FileAsset", 1, url.absoluteString() + ": not a file URL");
    Result<MediaFileInfo> info = MediaFileInfo::read(url.path());
    if (!info) return info.error();
    // Made only after the read succeeded, so a failure never yields a half-filled asset.
    auto asset = make<FileAsset>();
    asset->_url = url;
    asset->_durationSeconds = info->durationSeconds;
    asset->_audioTracks = info->audioTrackCount;
    asset->_videoTracks = info->videoTrackCount;
    asset->_title = std::move(info->title);
    asset->_artist = std::move(info->artist);
    asset->_album = std::move(info->album);
    return asset;
}

Result<Data> FileAsset::artworkData() const
{
    return MediaFileInfo::readArtwork(_url.path());
}

bool FileAsset::isEqual(const Object& other) const
{
    const auto* asset = dynamic_cast<const FileAsset*>(&other);
    // Tags and track counts take no part in the comparison.
    return asset != nullptr && asset->_url == _url;
}

std::size_t FileAsset::hash() const
{
    return std::hash<std::string>{}(_url.absoluteString());
}

}  // namespace platform
