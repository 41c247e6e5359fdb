/*
 * Lets a test draw a waveform renderer and look at the pixels. RendererView::frame prepares the
 * renderer, draws and flushes; presentedImage then gives what reached the layer, and the other
 * helpers read, cut, compare or save such images.
 */
#include "Support/DeckViewFixtures.h"

#include "Support/PixelProbe.h"

#include "Classes/iOS/decks/AppleEAGLView.h"

#include "Platform/GL/GLLayer.h"

#include <GLES/gl.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace qbtest {

platform::Ref<platform::Image> presentedImage(const AppleEAGLView& view)
{
    return view.glLayer().contents();
}

std::uint32_t glPixel(const AppleEAGLView& view, int x, int y)
{
    const platform::Ref<platform::Image> image = presentedImage(view);
    if (!image) return 0;
    // Image rows count from the top and GL rows from the bottom: in an image 100 pixels high, y =
    // 0 reads row 99.
    return image->pixelAt(x, image->pixelHeight() - 1 - y);
}

platform::Ref<platform::Image> cropped(const platform::Image& image, const platform::Rect& pixelRect)
{
    // At scale 1 a point of the new image is one pixel, whatever scale the source had.
    return image.subImage(pixelRect)->withScale(1.0);
}

::testing::AssertionResult imagesNear(const platform::Image& actual, const platform::Image& expected, int tolerance)
{
    // Sizes must match first, because the loops below read both images within the bounds of
    // `actual`.
    if (actual.pixelWidth() != expected.pixelWidth() || actual.pixelHeight() != expected.pixelHeight())
        return ::testing::AssertionFailure() << "the images are " << actual.pixelWidth() << " x " << actual.pixelHeight()
                                             << " and " << expected.pixelWidth() << " x " << expected.pixelHeight();
    for (int y = 0; y < actual.pixelHeight(); ++y)
        for (int x = 0; x < actual.pixelWidth(); ++x)
            if (!colorsNear(actual.pixelAt(x, y), expected.pixelAt(x, y), tolerance))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << hexColor(actual.pixelAt(x, y))
                                                     << ", expected " << hexColor(expected.pixelAt(x, y));
    return ::testing::AssertionSuccess();
}

void keepForInspection(const platform::Image& image, const std::string& name)
{
    const char* folder = std::getenv("QUIB_SCREENSHOT_DIR");
    // A variable that is set but empty counts as unset.
    if (!folder || !*folder) return;
    const platform::Data png = image.pngData();
    // The folder has to exist already, since ofstream creates only the file.
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.bytes()), static_cast<std::streamsize>(png.length()));
}

void RendererView::drawViewForTime(double)
{
    // Makes the modelview matrix current, so that transforms the renderer applies do not land on
    // the projection.
    glMatrixMode(GL_MODELVIEW);
    if (renderer)
        renderer->drawInRect(drawingRect.isEmpty() ? glWorldBounds() : drawingRect, 1.0f, contentScaleFactor() >= 2.0, getEyeX());
}

void RendererView::frame()
{
    // The renderer prepares before updateDrawing leads to drawInRect, and the flush comes last,
    // once there is a frame to present.
    if (renderer) renderer->willDraw(nullptr);
    updateDrawing();
    flush();
}

}  // namespace qbtest
