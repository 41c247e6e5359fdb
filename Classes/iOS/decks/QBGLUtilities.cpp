/*
 * Turns images into power-of-two GL textures and draws them as quads with fixed-function client
 * arrays. Single draws work out a rectangle and its texture coordinates, set the blending and end
 * in drawTexturedQuad, while drawTextureAtPositions batches triangles itself. The bound drawing
 * splits these steps: bindAndEnableTexture stores the coordinates in one file-wide array, the
 * drawBindedTexture calls reuse it, and unbindAndDisableTexture ends the run. Opacity travels as
 * the alpha of the current colour or of the vertex colours, so it takes effect only while the
 * texture environment modulates.
 */
#include "Classes/iOS/decks/QBGLUtilities.h"

#include "Platform/GL/GLBlending.h"
#include "Platform/GL/GLCapabilities.h"
#include "Platform/GL/GLTextureUpload.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

namespace {

/// The texture coordinates of the bound drawing, shared by all its quads.
GLfloat boundTextureCoordinates[8] = {};

/// Rule A: premultiplied pixels at full opacity, source alpha below it.
void applyBlendRule(float opacity)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // The colour set below scales only the alpha, not the texture's red, green and blue. Below
    // full opacity the source factor must therefore do the dimming: an opaque pixel at opacity 0.5
    // has alpha 0.5, adds half its colour and keeps half of what lies beneath.
    platform::GLBlending::setFactors(opacity >= 1.0f ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, opacity);
}

/// The used portion's texture coordinates of `portion` (in units of the image).
platform::Rect portionCoordinates(const platform::Rect& portion, const QBGLTexture& texture)
{
    // Scales from image units to texture units, so the transparent padding is never addressed:
    // with a used width of 0.75, a portion from 0.5 to 1 becomes 0.375 to 0.75.
    const double w = texture.usedPortion.width, h = texture.usedPortion.height;
    return {portion.x * w, portion.y * h, portion.width * w, portion.height * h};
}

// The counterpart of portionCoordinates on the target side: a portion from 0.5 to 1 of a rectangle
// at x 10, 100 wide, starts at 60 and is 50 wide. Both must get the same portion, or the picture
// is stretched or shifted.
platform::Rect portionRect(const platform::Rect& portion, const platform::Rect& normalRect)
{
    return {normalRect.x + portion.x * normalRect.width, normalRect.y + portion.y * normalRect.height,
            portion.width * normalRect.width, portion.height * normalRect.height};
}

/// A power of two at least `side`, computed as the texture rule states it (in double).
double powerOfTwoSide(double side)
{
    // Rounds the base-2 logarithm up: 300 gives about 8.23, then 9, then 512. Sides of 1 or less,
    // zero included, give 1 and never reach the logarithm.
    return side <= 1.0 ? 1.0 : std::pow(2.0, std::ceil(std::log(side) / std::log(2.0)));
}

}  // namespace

QBGLTexture QBGLUtilities::textureForImage(const platform::Image* image)
{
    // Leaves before any GL command, so the empty record has name 0 and zero sizes, with the
    // default anchor and opacity.
    if (!image || image->isEmpty()) return {};
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter expects mipmaps; a texture with only its base level needs a
    // filter without them to be usable.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    const double w = image->pixelWidth(), h = image->pixelHeight();
    const double W = powerOfTwoSide(w), H = powerOfTwoSide(h);
    // A texture beyond the GL's largest side is made at that side, the image scaled into it
    // in the same proportion, so the fractions it covers stay the same.
    const double largest = platform::GLCapabilities::current().maxTextureSize;
    // For a limit of 2048, an image 3000 wide has W = 4096 and sx = 0.5: it is drawn 1500 wide
    // into 2048 texels. The covered fraction stays 3000 / 4096 = 1500 / 2048, which is why
    // usedPortion below needs no sx. Each axis shrinks on its own.
    const double sx = std::min(1.0, largest / W), sy = std::min(1.0, largest / H);
    const std::unique_ptr<platform::GraphicsContext> bitmap = platform::GraphicsContext::makeBitmap(W * sx, H * sy);
    if (bitmap) {
        // Turns the drawing upside down so that the image's bottom row lands in texture row 0, as
        // QBGLTexture states. The clear comes after the flip and still covers the whole bitmap,
        // including the padding beside the image.
        bitmap->translate(0.0, H * sy);
        bitmap->scale(1.0, -1.0);
        bitmap->clearRect({0.0, 0.0, W * sx, H * sy});
        bitmap->setInterpolationQuality(platform::InterpolationQuality::high);
        bitmap->drawImage(*image, {0.0, 0.0, w * sx, h * sy});
        // Fills the texture bound above, so the binding must hold until here.
        platform::GLTextureUpload::uploadContext(*bitmap);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    QBGLTexture texture;
    texture.txtName = name;
    texture.usedPortion = {static_cast<float>(w / W), static_cast<float>(h / H)};
    // The unscaled sides, even where the limit made the real texture smaller; drawing depends on
    // usedPortion and usedImageSize instead.
    texture.totalTextureSize = {W, H};
    texture.usedImageSize = {w, h};
    return texture;
}

void QBGLUtilities::allocateDrawingTexture(std::uint32_t name, int width, int height)
{
    glBindTexture(GL_TEXTURE_2D, name);
    // A null pointer reserves storage without filling it, so the contents are undefined until
    // something is drawn or cleared there.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void QBGLUtilities::deleteTexture(const QBGLTexture& texture)
{
    glEnable(GL_TEXTURE_2D);
    if (texture.txtName != 0) glDeleteTextures(1, &texture.txtName);
}

int QBGLUtilities::getMaxGLTextureSideSize()
{
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    // Takes the lower of the driver's limit and the one in GLCapabilities, then applies the floor:
    // 4096 and 2048 give 2048. If the query writes nothing, side stays 0 and the result is 512.
    return std::max(std::min<int>(side, platform::GLCapabilities::current().maxTextureSize), 512);
}

void QBGLUtilities::drawTexture(const QBGLTexture& texture, const platform::Rect& rect)
{
    applyBlendRule(texture.opacity);
    QBGLUtilities::drawTexturedQuad(texture.txtName, rect, {0.0, 0.0, texture.usedPortion.width, texture.usedPortion.height});
}

void QBGLUtilities::drawTextureAtOrigin(const QBGLTexture& texture, platform::Point origin)
{
    // The origin is used as given; unlike drawTextureAtPosition, nothing is rounded to whole
    // pixels.
    drawTexture(texture, platform::Rect::from(origin, texture.usedImageSize));
}

platform::Point QBGLUtilities::originForPosition(const QBGLTexture& texture, platform::Point position)
{
    const auto width = static_cast<float>(texture.usedImageSize.width);
    const auto height = static_cast<float>(texture.usedImageSize.height);
    const float x = std::round(static_cast<float>(position.x) - width * static_cast<float>(texture.anchorPoint.x));
    // The anchor's y counts down from the image's top while GL's y counts up, hence the 1 - y. For
    // height 100, anchor y 0.25 and position y 200, the origin is 200 - 75 = 125: the image spans
    // 125 to 225 and the position lies 25 below its top. The rounding keeps texels on whole pixels
    // where one unit is one pixel.
    const float y = std::round(static_cast<float>(position.y) - height * (1.0f - static_cast<float>(texture.anchorPoint.y)));
    return {x, y};
}

void QBGLUtilities::drawTextureAtPosition(const QBGLTexture& texture, platform::Point position)
{
    const platform::Point origin = originForPosition(texture, position);
    // The size is rounded like the origin, so both edges of the quad fall on whole numbers.
    const platform::Size size{std::round(static_cast<float>(texture.usedImageSize.width)),
                              std::round(static_cast<float>(texture.usedImageSize.height))};
    drawTexture(texture, platform::Rect::from(origin, size));
}

void QBGLUtilities::drawTextureAtPositions(const QBGLTexture& texture, const platform::Point* positions, std::size_t count)
{
    if (count == 0) return;
    // Two triangles a quad, with the corners of the strip a single quad is drawn as.
    constexpr std::size_t kQuadsPerCall = 32;
    // Each quad needs 6 vertices of 2 floats, hence 12 floats a quad. Both arrays stay
    // uninitialised beyond the quads filled for a batch, and the draw count must not reach past
    // those.
    std::array<GLfloat, kQuadsPerCall * 12> vertices;
    std::array<GLfloat, kQuadsPerCall * 12> coordinates;
    const auto corners = [](const std::array<GLfloat, 8>& strip, GLfloat* out) {
        // Splits the strip into triangles 0-1-2 and 2-1-3, the same two, with the same winding,
        // that GL forms from a four-vertex strip.
        constexpr int order[6] = {0, 1, 2, 2, 1, 3};
        for (int k = 0; k < 6; ++k) {
            out[2 * k] = strip[static_cast<std::size_t>(2 * order[k])];
            out[2 * k + 1] = strip[static_cast<std::size_t>(2 * order[k] + 1)];
        }
    };
    const platform::Size size{std::round(static_cast<float>(texture.usedImageSize.width)),
                              std::round(static_cast<float>(texture.usedImageSize.height))};
    std::array<GLfloat, 12> texturedQuad;
    // The texture coordinates are the same for every quad, so they are worked out once and copied
    // into each slot.
    corners(stripOf({0.0, 0.0, texture.usedPortion.width, texture.usedPortion.height}), texturedQuad.data());
    applyBlendRule(texture.opacity);
    glBindTexture(GL_TEXTURE_2D, texture.txtName);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL keeps only the addresses and reads the arrays during glDrawArrays. The pointers can thus
    // be set before the arrays are filled, and each batch may overwrite the one before.
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates.data());
    for (std::size_t first = 0; first < count; first += kQuadsPerCall) {
        // The last batch takes what is left: 70 positions are drawn as 32, 32 and 6. Filling in
        // order matters, since overlapping quads blend over earlier ones.
        const std::size_t quads = std::min(kQuadsPerCall, count - first);
        for (std::size_t q = 0; q < quads; ++q) {
            corners(stripOf(platform::Rect::from(originForPosition(texture, positions[first + q]), size)), &vertices[q * 12]);
            std::copy(texturedQuad.begin(), texturedQuad.end(), &coordinates[q * 12]);
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads * 6));
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void QBGLUtilities::drawTextureAtPositionWithRotation(const QBGLTexture& texture, platform::Point position, float degrees)
{
    glPushMatrix();
    // GL applies the last transform to the vertices first: the position moves to the origin, the
    // turn happens there, and the first translation moves it back.
    glTranslatef(static_cast<GLfloat>(position.x), static_cast<GLfloat>(position.y), 0.0f);
    // Positive GL angles turn counterclockwise with y up, so the sign is flipped to make degrees
    // clockwise.
    glRotatef(-degrees, 0.0f, 0.0f, 1.0f);
    glTranslatef(static_cast<GLfloat>(-position.x), static_cast<GLfloat>(-position.y), 0.0f);
    drawTextureAtPosition(texture, position);
    glPopMatrix();
}

void QBGLUtilities::drawPortionOfTextureForNormalRect(const platform::Rect& portion, const QBGLTexture& texture,
                                                      const platform::Rect& normalRect)
{
    applyBlendRule(texture.opacity);
    QBGLUtilities::drawTexturedQuad(texture.txtName, portionRect(portion, normalRect), portionCoordinates(portion, texture));
}

void QBGLUtilities::drawPortionOfTextureAtTextureOrigin(const platform::Rect& portion, const QBGLTexture& texture,
                                                        platform::Point origin)
{
    drawPortionOfTextureForNormalRect(portion, texture, platform::Rect::from(origin, texture.usedImageSize));
}

void QBGLUtilities::drawPortionOfTextureForNormalRectFadingType(const platform::Rect& portion, const QBGLTexture& texture,
                                                                const platform::Rect& normalRect, int fadingType)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Source alpha is used even at full opacity, because the alpha varies across the quad and has
    // to scale the colour as well.
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GLfloat a = texture.opacity;
    // GL interpolates between the sides: with opacity 0.8 and type 1, alpha runs from 0 on the
    // left through 0.4 in the middle to 0.8 on the right.
    const GLfloat left = fadingType == 1 ? 0.0f : a;
    const GLfloat right = fadingType == 2 ? 0.0f : a;
    // The strip's order: lower left, upper left, lower right, upper right.
    const GLfloat colors[16] = {1, 1, 1, left, 1, 1, 1, left, 1, 1, 1, right, 1, 1, 1, right};
    QBGLUtilities::drawTexturedQuad(texture.txtName, portionRect(portion, normalRect), portionCoordinates(portion, texture), colors);
    // The current colour is undefined after a draw with a colour array, so it is put back to
    // opaque white for later draws.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void QBGLUtilities::drawTextureInRectFromPortionWithAlpha(QBGLTexture texture, const platform::Rect& rect,
                                                          const platform::Rect& portion, float alpha)
{
    // The record was passed by value, so the caller's opacity is untouched.
    texture.opacity = alpha;
    // An empty portion shows nothing and would divide by zero below.
    if (portion.width == 0.0 || portion.height == 0.0) return;
    // Works back to the rectangle the whole image would fill, so that the portion lands exactly on
    // rect. For rect x 100, width 50 and a portion from 0.25, 0.5 wide, the whole is 100 wide at x
    // 75; its portion then starts at 75 + 25 = 100 and is 50 wide.
    const platform::Rect normal{rect.x - rect.width * portion.x / portion.width, rect.y - rect.height * portion.y / portion.height,
                                rect.width / portion.width, rect.height / portion.height};
    drawPortionOfTextureForNormalRect(portion, texture, normal);
}

void QBGLUtilities::drawTextureFadingBordersInRectFromPortionWithAlpha(QBGLTexture texture, const platform::Rect& rect,
                                                                       const platform::Rect& portion, float alpha)
{
    texture.opacity = alpha;
    if (portion.width == 0.0 || portion.height == 0.0) return;
    const platform::Rect normal{rect.x - rect.width * portion.x / portion.width, rect.y - rect.height * portion.y / portion.height,
                                rect.width / portion.width, rect.height / portion.height};
    const double x = portion.x, w = portion.width;
    // Three pieces share edges without overlapping, as an overlap would blend twice. For x 0.2 and
    // w 0.5, the left fade covers 0.2 to 0.225, the middle runs to 0.675 and the right fade to
    // 0.7.
    drawPortionOfTextureForNormalRect({x + 0.05 * w, portion.y, 0.9 * w, portion.height}, texture, normal);
    drawPortionOfTextureForNormalRectFadingType({x, portion.y, 0.05 * w, portion.height}, texture, normal, 1);
    drawPortionOfTextureForNormalRectFadingType({x + 0.95 * w, portion.y, 0.05 * w, portion.height}, texture, normal, 2);
}

// Starts a run of bound draws. Until unbindAndDisableTexture, avoid this class's other draws: they
// switch off the client arrays, and the textured ones also unbind the texture.
void QBGLUtilities::bindAndEnableTexture(const QBGLTexture& texture)
{
    applyBlendRule(texture.opacity);
    glBindTexture(GL_TEXTURE_2D, texture.txtName);
    const auto w = static_cast<GLfloat>(texture.usedPortion.width), h = static_cast<GLfloat>(texture.usedPortion.height);
    // Same corner order as stripOf, so each coordinate meets its vertex in
    // drawBindedTextureInRect.
    const GLfloat coordinates[8] = {0.0f, 0.0f, 0.0f, h, w, 0.0f, w, h};
    std::copy(coordinates, coordinates + 8, boundTextureCoordinates);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Ignores the texture argument: picture and coordinates come from the last bindAndEnableTexture.
// The record matters only to the two variants below, which take the size and anchor from it.
void QBGLUtilities::drawBindedTextureInRect(const QBGLTexture&, const platform::Rect& rect)
{
    const std::array<GLfloat, 8> vertices = stripOf(rect);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, boundTextureCoordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void QBGLUtilities::drawBindedTextureAtOrigin(const QBGLTexture& texture, platform::Point origin)
{
    drawBindedTextureInRect(texture, platform::Rect::from(origin, texture.usedImageSize));
}

void QBGLUtilities::drawBindedTextureAtPosition(const QBGLTexture& texture, platform::Point position)
{
    const platform::Point origin = originForPosition(texture, position);
    const platform::Size size{std::round(static_cast<float>(texture.usedImageSize.width)),
                              std::round(static_cast<float>(texture.usedImageSize.height))};
    drawBindedTextureInRect(texture, platform::Rect::from(origin, size));
}

void QBGLUtilities::unbindAndDisableTexture()
{
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void QBGLUtilities::drawRectWithColor(const platform::Rect& rect, const platform::Color& color)
{
    const auto r = static_cast<GLfloat>(color.red()), g = static_cast<GLfloat>(color.green());
    const auto b = static_cast<GLfloat>(color.blue()), a = static_cast<GLfloat>(color.alpha());
    const GLfloat colors[16] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
    // The temporary corner array lives until the call returns, by which time GL has read it.
    drawUntexturedStrip(stripOf(rect).data(), colors, 4);
}

std::array<float, 8> QBGLUtilities::stripOf(const platform::Rect& rect)
{
    const auto x0 = static_cast<GLfloat>(rect.x), y0 = static_cast<GLfloat>(rect.y);
    const auto x1 = static_cast<GLfloat>(rect.x + rect.width), y1 = static_cast<GLfloat>(rect.y + rect.height);
    return {x0, y0, x0, y1, x1, y0, x1, y1};
}

void QBGLUtilities::drawTexturedQuad(std::uint32_t name, const platform::Rect& rect, const platform::Rect& coordinates,
                                     const float* colors)
{
    const std::array<GLfloat, 8> vertices = stripOf(rect);
    const std::array<GLfloat, 8> texture = stripOf(coordinates);
    // Neither enables texturing nor sets blending; callers in this class do both first.
    glBindTexture(GL_TEXTURE_2D, name);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texture.data());
    if (colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colors);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Left enabled, the colour array would make later draws read colours through a pointer that is
    // no longer valid.
    if (colors) glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void QBGLUtilities::drawUntexturedStrip(const float* vertices, const float* colors, int count)
{
    // With texturing on, the colours would be combined with whatever texture is bound. It is
    // switched on again at the end because drawTexturedQuad expects it.
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glColorPointer(4, GL_FLOAT, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_TEXTURE_2D);
}
