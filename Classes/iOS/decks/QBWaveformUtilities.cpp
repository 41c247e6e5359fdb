/*
 * Turns song times into positions and draws the waveform's flat and textured rectangles through
 * GL, keeping no state of its own. The flat shapes end in an untextured strip and set the GL
 * colour back to white afterwards; the textured ones go through drawTexture, which sets blending
 * and tint first. uploadCacheToGLTexture fills the texture, and the extent it returns tells
 * drawTextureStretchedAndCut how much of it holds the image.
 */
#include "Classes/iOS/decks/QBWaveformUtilities.h"

#include "Classes/iOS/decks/QBGLUtilities.h"

#include "Platform/GL/GLBlending.h"
#include "Platform/GL/GLTextureUpload.h"

#include <GLES/gl.h>

#include <algorithm>

// Linear, and not clamped: a time outside the range lands outside the rectangle. Time 30 in a
// range of 20 to 60 is a quarter of the way, so x 100 and width 400 give 200. The range must have
// a length, as it is the divisor.
float QBWaveformUtilities::xForTime(double time, QBTimeRange songRange, const platform::Rect& rect)
{
    const auto fraction = static_cast<float>((time - songRange.start) / (songRange.end - songRange.start));
    return static_cast<float>(rect.x + rect.width * fraction);
}

void QBWaveformUtilities::drawRectWithRGBColor(const platform::Rect& rect, const RgbF& color)
{
    const GLfloat colors[16] = {color.red, color.green, color.blue, color.alpha, color.red, color.green, color.blue, color.alpha,
                                color.red, color.green, color.blue, color.alpha, color.red, color.green, color.blue, color.alpha};
    QBGLUtilities::drawUntexturedStrip(QBGLUtilities::stripOf(rect).data(), colors, 4);
    // The current colour tints textures drawn later, so it goes back to white.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void QBWaveformUtilities::drawRectWithColorDrawingBlackBorder(const platform::Rect& rect, const RgbF& color, bool border)
{
    if (!border) {
        drawRectWithRGBColor(rect, color);
        return;
    }
    // Two filled rectangles, not an outline: 10 by 20 in black, then 8 by 18 in the colour. With a
    // translucent colour the black shows through the middle too.
    drawRectWithRGBColor(rect, {0.0f, 0.0f, 0.0f, color.alpha});
    drawRectWithRGBColor(rect.insetBy(1.0, 1.0), color);
}

void QBWaveformUtilities::drawLoopRegion(QBTimeRange region, const RgbF& color, QBTimeRange songRange,
                                         const platform::Rect& rect, bool fading)
{
    const double p = region.start, q = region.end, s = songRange.start, e = songRange.end;
    // A loop that merely touches an end of the range passes and gets no width.
    if (p > e || q < s) return;
    const float x0 = xForTime(std::max(p, s), songRange, rect);
    const float x1 = xForTime(std::min(q, e), songRange, rect);
    const float width = x1 - x0;
    if (!fading) {
        drawRectWithRGBColor({x0, rect.y, width, rect.height}, color);
        return;
    }
    // At most half the width, so the fades from the two sides cannot cross: width 40 gives 20, and
    // from 60 on it is 30.
    float fade = width < 60.0f ? width / 2.0f : 30.0f;
    if (p < s) fade = std::min(fade, std::max(fade - static_cast<float>((s - p) * rect.width), 0.0f));
    // Five columns carry the fade. With x0 0, width 90 and fade 30 they stand at 0, 10, 30, 60 and
    // 90, with 1, 0.5, 0.3, 0.3 and 0.4 of the colour's alpha, so the loop's start stands out
    // most.
    const float xs[5] = {x0, x0 + fade / 3.0f, x0 + fade, x0 + width - fade, x0 + width};
    const float k = color.alpha;
    const float alphas[5] = {k, k / 2.0f, 0.3f * k, 0.3f * k, 0.4f * k};
    const auto bottom = static_cast<GLfloat>(rect.y), top = static_cast<GLfloat>(rect.y + rect.height);
    GLfloat vertices[20];
    GLfloat colors[40];
    // Each column gives a bottom and a top vertex of the same colour, in the order a triangle
    // strip needs; GL blends the alpha between columns.
    for (int i = 0; i < 5; ++i) {
        vertices[4 * i + 0] = xs[i];
        vertices[4 * i + 1] = bottom;
        vertices[4 * i + 2] = xs[i];
        vertices[4 * i + 3] = top;
        for (int corner = 0; corner < 2; ++corner) {
            GLfloat* c = colors + 8 * i + 4 * corner;
            c[0] = color.red;
            c[1] = color.green;
            c[2] = color.blue;
            c[3] = alphas[i];
        }
    }
    QBGLUtilities::drawUntexturedStrip(vertices, colors, 10);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void QBWaveformUtilities::drawCuepoint(float cue, const QBGLTexture& cueImage, const RgbF& color, QBTimeRange songRange,
                                       const platform::Rect& rect, platform::Size cueSize, bool border, bool isRetina)
{
    // Doubles the box alone; a cue image is drawn without regard to cueSize.
    if (isRetina) cueSize = {cueSize.width * 2.0, cueSize.height * 2.0};
    if (!(cue > 0.0f) || cue < songRange.start || cue > songRange.end) return;
    const float x = std::clamp(xForTime(cue, songRange, rect), static_cast<float>(rect.x), static_cast<float>(rect.x + rect.width));
    if (cueImage.txtName != 0) {
        QBGLUtilities::drawTextureAtPosition(cueImage, {x, rect.midY()});
        return;
    }
    drawRectWithColorDrawingBlackBorder(
        {x - cueSize.width / 2.0, rect.y + rect.height - cueSize.height, cueSize.width, cueSize.height}, color, border);
}

// The source factor must suit the pixels: GL_ONE for colours already multiplied by alpha,
// GL_SRC_ALPHA for those that are not.
void QBWaveformUtilities::drawTexture(std::uint32_t name, const platform::Rect& rect, const platform::Rect& from,
                                      const RgbF& color, std::uint32_t sourceFactor)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(sourceFactor, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(color.red, color.green, color.blue, color.alpha);
    QBGLUtilities::drawTexturedQuad(name, rect, from);
}

// Start and width say where the whole image would lie, and it must overlap the rectangle. With a
// rectangle from 0 to 100, start -50 and width 200, the left cut gives from 0.25, across 0.75 and
// width 150; the right cut then gives across 0.5 and width 100.
void QBWaveformUtilities::drawTextureStretchedAndCut(std::uint32_t name, double start, double width, const platform::Rect& rect,
                                                     platform::Size extent, const RgbF& color)
{
    // What lies outside the rectangle is cut off, the texture's part with it.
    double from = 0.0, across = 1.0;
    if (start < rect.x) {
        from = (rect.x - start) / width;
        across -= from;
        width -= rect.x - start;
        start = rect.x;
    }
    if (start + width > rect.x + rect.width) {
        across *= (rect.x + rect.width - start) / width;
        width = rect.x + rect.width - start;
    }
    // The fractions are of the image, so they are scaled by the extent to skip the texture's
    // padding.
    drawTexture(name, {start, rect.y, width, rect.height}, {from * extent.width, 0.0, across * extent.width, extent.height}, color);
}

platform::Size QBWaveformUtilities::uploadCacheToGLTexture(std::uint32_t name, const platform::GraphicsContext& context)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete; linear filtering needs none.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps the opposite edge from bleeding in when the ends are filtered.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const platform::Size covered = platform::GLTextureUpload::uploadContext(context);
    glBindTexture(GL_TEXTURE_2D, 0);
    return covered;
}
