#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Size.h"

#include <string>

namespace platform {

class Image;

/// The cover picture of a music-library item, read from the file (pictures over 16 MiB are
/// ignored) and made to fit a size when asked. Reads the file: worker threads. Any thread.
class PLATFORM_API MediaItemArtwork final : public Object {
    QB_OBJECT(MediaItemArtwork)
public:
    explicit MediaItemArtwork(std::string path) : _path(std::move(path)) {}
    /// The picture scaled to fit inside `size` points, keeping its aspect; null when the file
    /// has none or it cannot be decoded.
    Ref<Image> imageWithSize(Size size) const;

private:
    std::string _path;
};

}  // namespace platform
