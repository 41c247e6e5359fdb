/*
 * Uploads pixels into the bound 2D texture, adapting them to what the current capabilities allow.
 * A context's picture is first shrunk to the largest side, then padded if sides must be powers of
 * two, and finally passed to the raw upload, which repacks or swizzles rows where needed. The
 * returned fractions tell the caller which texture coordinates cover the picture.
 */
#include "Platform/GL/GLTextureUpload.h"

#include "Platform/GL/GLCapabilities.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/detail/ContextAccess.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

void GLTextureUpload::uploadBGRA(int width, int height, const std::uint8_t* pixels, std::size_t bytesPerRow)
{
    if (width <= 0 || height <= 0 || !pixels) return;
    const std::size_t rowLength = static_cast<std::size_t>(width) * 4;
    const bool bgra = GLCapabilities::current().bgraTextures;
    // GL takes tightly packed rows here (rows of four-byte pixels are always 4-aligned); other
    // rows, and every row for the swizzle, are copied.
    if (bgra && bytesPerRow == rowLength) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    // Reached for padded rows or for a GL without BGRA; the copy has no gaps between rows,
    // whatever bytesPerRow was.
    std::vector<std::uint8_t> packed(rowLength * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from = pixels + static_cast<std::size_t>(row) * bytesPerRow;
        std::uint8_t* to = packed.data() + static_cast<std::size_t>(row) * rowLength;
        if (bgra) {
            std::memcpy(to, from, rowLength);
            continue;
        }
        // Swaps the first and third bytes: 10, 20, 30, 255 becomes 30, 20, 10, 255.
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLenum format = bgra ? GL_BGRA_EXT : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, packed.data());
}

int GLTextureUpload::powerOfTwoAtLeast(int side) noexcept
{
    // Doubling turns 5 into 8 and leaves 64 as 64. It stops at 2^30, since another shift would
    // overflow int.
    int power = 1;
    while (power < side && power < (1 << 30)) power <<= 1;
    return power;
}

Size GLTextureUpload::uploadContext(const GraphicsContext& context)
{
    const QImage& drawn = detail::ContextAccess::pixels(context);
    // Nothing is uploaded in this case; the texture keeps its former pixels although the answer is
    // (1, 1).
    if (drawn.isNull() || context.format() != GraphicsContext::Format::argbPremultiplied) return {1.0, 1.0};
    const GLCapabilities capabilities = GLCapabilities::current();
    const int largest = std::max(capabilities.maxTextureSize, 1);
    // Shares the pixels with the context's picture; QImage copies them only on a write, and the
    // code below just reads.
    QImage pixels = drawn;
    if (pixels.width() > largest || pixels.height() > largest)
        pixels = drawn.scaled(std::min(pixels.width(), largest), std::min(pixels.height(), largest), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    if (capabilities.npotTextures) {
        uploadBGRA(pixels.width(), pixels.height(), pixels.constBits(), static_cast<std::size_t>(pixels.bytesPerLine()));
        return {1.0, 1.0};
    }
    // The picture already fits within the largest side, so this cap cannot make the texture
    // smaller than the picture and the row copies below stay in bounds.
    const int width = std::min(powerOfTwoAtLeast(pixels.width()), largest);
    const int height = std::min(powerOfTwoAtLeast(pixels.height()), largest);
    QImage padded(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would otherwise show up in the padding.
    padded.fill(Qt::transparent);
    for (int row = 0; row < pixels.height(); ++row)
        std::memcpy(padded.scanLine(row), pixels.constScanLine(row), static_cast<std::size_t>(pixels.width()) * 4);
    uploadBGRA(width, height, padded.constBits(), static_cast<std::size_t>(padded.bytesPerLine()));
    // A 96 × 40 picture in a 128 × 64 texture gives (0.75, 0.625).
    return {double(pixels.width()) / width, double(pixels.height()) / height};
}

}  // namespace platform
