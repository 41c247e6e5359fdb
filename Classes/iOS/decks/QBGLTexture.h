#pragma once
#include "Platform/UI/Point.h"
#include "Platform/UI/Size.h"

#include <cstdint>

/// A GL texture made from an image, passed and returned by value (copies are independent):
/// the image sits at the texture's origin, its bottom row in texture row 0, upright in the
/// y-up GL world; the rest of the texture is transparent. Pixels are premultiplied. The name
/// belongs to the context that was current when it was made. A plain value type; main thread.
struct QBGLTexture {
    /// The GL texture name; 0 means no texture.
    std::uint32_t txtName = 0;
    /// The fraction of the texture the image covers: (image width / texture width, image
    /// height / texture height).
    platform::Size usedPortion;
    /// The texture's size in pixels, each side the image's rounded up to a power of two.
    platform::Size totalTextureSize;
    /// The image's size in pixels.
    platform::Size usedImageSize;
    /// The anchor for drawing at a position, in units of the image size.
    platform::Point anchorPoint{0.5, 0.5};
    float opacity = 1.0f;
};
