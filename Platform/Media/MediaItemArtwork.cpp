/*
 * Reads the embedded picture from the file anew at each request, decodes it and scales it to fit;
 * a failure at any of these steps gives null.
 */
#include "Platform/Media/MediaItemArtwork.h"

#include "Platform/Media/MediaFileInfo.h"
#include "Platform/UI/Image.h"

#include <algorithm>

namespace platform {

const ClassInfo& MediaItemArtwork::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MediaItemArtwork>("MediaItemArtwork", Object::staticClassInfo());
    return info;
}

Ref<Image> MediaItemArtwork::imageWithSize(Size size) const
{
    Result<Data> bytes = MediaFileInfo::readArtwork(_path);
    if (!bytes) return nullptr;
    Result<Ref<Image>> image = Image::fromData(*bytes);
    if (!image || !*image || size.width <= 0 || size.height <= 0) return nullptr;
    const Size natural = (*image)->size();
    if (natural.width <= 0 || natural.height <= 0) return nullptr;
    // The smaller ratio makes both sides fit: 600 x 300 into 100 x 100 gives 1/6, hence 100 x 50.
    // Smaller pictures are enlarged the same way.
    const double scale = std::min(size.width / natural.width, size.height / natural.height);
    return (*image)->scaledToSize(Size{natural.width * scale, natural.height * scale});
}

}  // namespace platform
