#pragma once

#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Size.h"

namespace platform {
class Image;
}

/// Image operations the interface and the tracks share. Class operations only, no state; any
/// thread but the render thread.
class QBImageUtilities {
public:
    QBImageUtilities() = delete;

    /// A copy of `image` as large as fits inside `size` (in points) with its aspect ratio
    /// kept, at the image's scale; null for a null or empty image or an empty size.
    static platform::Ref<platform::Image> sizedToFitVersionOfImageForSize(const platform::Image* image,
                                                                          platform::Size size);
};
