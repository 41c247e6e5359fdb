#pragma once
#include "Platform/Foundation/Export.h"

#include "Platform/UI/Size.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class GraphicsContext;

/// Fills textures of the current OpenGL ES context from the pixels the drawing code makes:
/// premultiplied BGRA, as bitmap contexts hold them. Where the GL takes BGRA textures the
/// pixels go as they are; elsewhere they are swizzled to RGBA first. Main thread.
class PLATFORM_API GLTextureUpload {
public:
    GLTextureUpload() = delete;

    /// Replaces level 0 of the bound 2D texture with `width` × `height` pixels, rows
    /// `bytesPerRow` apart, the first row becoming texture row 0. Nothing for an empty size.
    static void uploadBGRA(int width, int height, const std::uint8_t* pixels, std::size_t bytesPerRow);
    /// Replaces level 0 of the bound 2D texture with the pixels `context` has drawn, its top
    /// row becoming texture row 0. A side beyond the largest texture side is scaled down to
    /// it, and where the GL takes only power-of-two sides the texture is padded to them.
    /// Answers the part of the texture the pixels cover, as fractions of its width and height
    /// ((1, 1) unless padded).
    static Size uploadContext(const GraphicsContext& context);
    /// The smallest power of two at least `side` (1 for 1 or less).
    static int powerOfTwoAtLeast(int side) noexcept;
};

}  // namespace platform
