#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// One asset of the photo library: here a video under the user's pictures or videos folder.
/// A plain value; any thread.
struct PLATFORM_API PhotoAsset {
    /// The media types of assets.
    static constexpr std::int64_t kMediaTypeImage = 1;
    static constexpr std::int64_t kMediaTypeVideo = 2;

    /// Stable across runs: made from the file's path.
    std::string localIdentifier;
    /// The file's absolute path.
    std::string path;
    std::int64_t mediaType = kMediaTypeVideo;
    /// When the file was made (its birth time, else its last change); none when unknown.
    std::optional<Date> creationDate;
    /// Seconds; 0 when the file cannot be read.
    double duration = 0.0;
    /// The title of the moment the asset belongs to: the name of its folder.
    std::string momentTitle;

    /// The identifier of the file at `path`: 16 hexadecimal digits of a 64-bit hash of it.
    static std::string localIdentifierFor(const std::string& path);

    friend bool operator==(const PhotoAsset&, const PhotoAsset&) = default;
};

}  // namespace platform
