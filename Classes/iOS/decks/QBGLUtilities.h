#pragma once
#include "Classes/iOS/decks/QBGLTexture.h"

#include "Platform/UI/Rect.h"

#include <array>
#include <cstdint>

namespace platform {
class Color;
class Image;
}  // namespace platform

/// Turns bitmap images into OpenGL ES 1.1 textures and draws them as quads: whole, a part in
/// units of the image, at a position with an anchor point, rotated, with faded side borders,
/// or several under one binding. Every quad is four vertices at z = 0 drawn as one triangle
/// strip, (x0, y0), (x0, y1), (x1, y0), (x1, y1), the client arrays enabled for the draw only
/// and the texture unbound after it. Textured draws blend by rule A: source factor one for an
/// opacity of 1 or more (premultiplied pixels), source alpha below it, destination factor one
/// minus source alpha, current colour (1, 1, 1, opacity).
///
/// The bound drawing (`bindAndEnableTexture`, any number of `drawBindedTexture…`,
/// `unbindAndDisableTexture`) shares one texture-coordinate array, so one texture at a time.
/// Class operations only; main thread, with the drawing view's context current.
class QBGLUtilities {
public:
    QBGLUtilities() = delete;

    /// A texture of the image, each side rounded up to a power of two; a side beyond the GL's
    /// largest texture side is scaled down into it (the record keeps the image's size, so the
    /// drawing is unchanged). An empty record for a missing or empty image.
    static QBGLTexture textureForImage(const platform::Image* image);
    /// Deletes the texture when its name is not 0; the caller zeroes its copy's name.
    static void deleteTexture(const QBGLTexture& texture);
    /// Gives texture `name` empty RGBA storage of `width` × `height`, sampled nearest and
    /// clamped at its edges: a texture to draw into and copy from texel for texel. Leaves it
    /// bound.
    static void allocateDrawingTexture(std::uint32_t name, int width, int height);
    /// The GL's largest texture side, but at least 512.
    static int getMaxGLTextureSideSize();

    /// The image (texture coordinates 0 to the used portion) stretched into `rect`.
    static void drawTexture(const QBGLTexture& texture, const platform::Rect& rect);
    /// The image at its own size with its lower left corner at `origin`.
    static void drawTextureAtOrigin(const QBGLTexture& texture, platform::Point origin);
    /// The image at its own size with its anchor point at `position` (the origin rounded to
    /// whole pixels, halves away from zero).
    static void drawTextureAtPosition(const QBGLTexture& texture, platform::Point position);
    /// `drawTextureAtPosition` at each of `count` positions, in their order, in one draw call
    /// (a few for many positions): the same pixels for a fraction of the calls.
    static void drawTextureAtPositions(const QBGLTexture& texture, const platform::Point* positions, std::size_t count);
    /// As `drawTextureAtPosition`, turned by `degrees` (clockwise on screen) about the position.
    static void drawTextureAtPositionWithRotation(const QBGLTexture& texture, platform::Point position, float degrees);
    /// The part `portion` of the image (in units of it, 0 to 1) into the matching part of
    /// `normalRect`, the rectangle the whole image would fill.
    static void drawPortionOfTextureForNormalRect(const platform::Rect& portion, const QBGLTexture& texture,
                                                  const platform::Rect& normalRect);
    /// The same with the image at its own size at `origin`.
    static void drawPortionOfTextureAtTextureOrigin(const platform::Rect& portion, const QBGLTexture& texture,
                                                    platform::Point origin);
    /// As `drawPortionOfTextureForNormalRect`, always blended by source alpha, faded to
    /// transparent at its left edge (type 1) or its right edge (type 2); other types fade nothing.
    static void drawPortionOfTextureForNormalRectFadingType(const platform::Rect& portion, const QBGLTexture& texture,
                                                            const platform::Rect& normalRect, int fadingType);
    /// The part `portion` of the image filling `rect`, at opacity `alpha`.
    static void drawTextureInRectFromPortionWithAlpha(QBGLTexture texture, const platform::Rect& rect,
                                                      const platform::Rect& portion, float alpha);
    /// As the previous, its outer 5 % on either side faded out.
    static void drawTextureFadingBordersInRectFromPortionWithAlpha(QBGLTexture texture, const platform::Rect& rect,
                                                                   const platform::Rect& portion, float alpha);

    /// Binds the texture for the bound drawing (rule A), with the vertex and texture-coordinate
    /// arrays enabled.
    static void bindAndEnableTexture(const QBGLTexture& texture);
    /// One quad in `rect` with the bound texture; nothing else changes.
    static void drawBindedTextureInRect(const QBGLTexture& texture, const platform::Rect& rect);
    static void drawBindedTextureAtOrigin(const QBGLTexture& texture, platform::Point origin);
    static void drawBindedTextureAtPosition(const QBGLTexture& texture, platform::Point position);
    /// Disables the two arrays and unbinds the texture.
    static void unbindAndDisableTexture();

    /// An untextured quad of the colour's red, green, blue and alpha; texturing back on after.
    static void drawRectWithColor(const platform::Rect& rect, const platform::Color& color);

    /// The lower left corner at which `drawTextureAtPosition` puts the image.
    static platform::Point originForPosition(const QBGLTexture& texture, platform::Point position);

    // The quads under all of it, for the waveform drawing too.
    /// The strip order of a rectangle's corners: (x0, y0), (x0, y1), (x1, y0), (x1, y1).
    static std::array<float, 8> stripOf(const platform::Rect& rect);
    /// A quad of texture `name` (the part `coordinates` of it) in `rect`, with per-vertex colours
    /// (four RGBA) when given; the client arrays are on for the draw only, the texture unbound
    /// after it. The blending is the caller's.
    static void drawTexturedQuad(std::uint32_t name, const platform::Rect& rect, const platform::Rect& coordinates,
                                 const float* colors = nullptr);
    /// An untextured triangle strip of `count` vertices (x, y pairs) with per-vertex colours
    /// (RGBA); texturing is on again after it. The blending is the caller's.
    static void drawUntexturedStrip(const float* vertices, const float* colors, int count);
};
