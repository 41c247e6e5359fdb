/*
 * Makes new images from old ones, mostly by drawing onto a fresh transparent canvas and taking its
 * content as an image. The pixel operations do the geometry; several of the point-based ones
 * convert points to pixels, call a pixel operation and put the scale back on its result. Missing
 * input and a canvas that cannot be made are answered early, with null or with the input itself.
 * The order of drawing matters throughout: clips come before the image they cut, and blending that
 * trims comes last.
 */
#include "Classes/core/QBImageUtilities.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

using platform::GraphicsContext;
using platform::Image;
using platform::Rect;
using platform::Size;
using ImageRef = QBImageUtilities::ImageRef;

namespace {

// Gives another reference to the caller's image, not a copy. The cast is needed because ImageRef
// refers to a non-const Image.
ImageRef same(const Image* image)
{
    return platform::retained(const_cast<Image*>(image));
}

Size pixelSizeOf(const Image& image)
{
    return {static_cast<double>(image.pixelWidth()), static_cast<double>(image.pixelHeight())};
}

// The scale adds no pixels, it only says how many make a point: a canvas 200 pixels wide at scale
// 2 becomes an image 100 points wide.
ImageRef imageOf(std::unique_ptr<GraphicsContext>& context, double scale = 1.0)
{
    return context ? context->makeImage(scale) : nullptr;
}

// Made on first use and then shared, so the plain disc and the one laid under an alpha image have
// the same grey.
const platform::Ref<platform::Color>& discGrey()
{
    static const auto grey = platform::Color::rgb(0.68, 0.68, 0.68, 0.44);
    return grey;
}

/// One piece of the nine-slice stretch: where it comes from (y from the top) and where it
/// goes (y from the bottom).
struct Span {
    double source;
    double sourceLength;
    double target;
    double targetLength;
};

// The three spans of one axis of the stretch.
std::array<Span, 3> stretchSpans(double original, double wanted)
{
    // The middle is 1 pixel for an odd length and 2 for an even one, so both caps are whole
    // pixels. A length of 100 stretched to 150 has caps of 49 and a middle of 2 that is drawn 52
    // long.
    const double middle = static_cast<long long>(original) % 2 == 0 ? 2.0 : 1.0;
    const double cap = (original - middle) / 2.0;
    if (wanted > original)
        return {Span{0.0, cap, 0.0, cap}, Span{cap, middle, cap, wanted - 2.0 * cap}, Span{cap + middle, cap, wanted - cap, cap}};
    // Without growth the middle is dropped and the ends meet: 100 shrunk to 60 takes the source
    // ranges 0 to 30 and 70 to 100.
    const double half = wanted / 2.0;
    return {Span{0.0, half, 0.0, half}, Span{0.0, 0.0, 0.0, 0.0}, Span{original - half, half, half, half}};
}

// Draws `image` upside down into `rect` (bottom-left origin): its top row along the bottom.
void drawMirrored(GraphicsContext& context, const Image& image, const Rect& rect)
{
    context.saveState();
    // Together with the negative scale this maps y to 2 * rect.y + height - y, which turns the
    // rectangle over in place. For a rectangle from 0 to 50, a point at 10 goes to 40. The state
    // is restored so that later drawing is upright again.
    context.translate(0.0, 2.0 * rect.y + rect.height);
    context.scale(1.0, -1.0);
    context.drawImage(image, rect);
    context.restoreState();
}

}  // namespace

// The colour canvases of the operations below come from here; only createMaskFromImage makes its
// own, which holds alpha alone.
std::unique_ptr<GraphicsContext> QBImageUtilities::newCGBitmapContextOfSize(Size size)
{
    return GraphicsContext::makeBitmap(size.width, size.height);
}

ImageRef QBImageUtilities::cgImageNamed(std::string_view name)
{
    return Image::named(name);
}

ImageRef QBImageUtilities::copyRotatedCGImage(const Image* image)
{
    if (image == nullptr) return nullptr;
    const Size original = pixelSizeOf(*image);
    auto context = newCGBitmapContextOfSize({original.height, original.width});
    if (!context) return nullptr;
    // The rotation, applied to a point first, takes (x, y) to (y, -x), and the flip then makes
    // that (y, x). The point (10, 3) lands on (3, 10), so the drawing exactly fills the canvas
    // with swapped sides and needs no translation.
    context->scale(1.0, -1.0);
    context->rotate(-std::numbers::pi / 2.0);
    context->drawImage(*image, {0.0, 0.0, original.width, original.height});
    return imageOf(context);
}

ImageRef QBImageUtilities::copyCGImageResizedTo(const Image* image, Size size)
{
    if (image == nullptr) return nullptr;
    auto context = newCGBitmapContextOfSize(size);
    if (!context) return nullptr;
    // Truncated like the canvas itself: for a width of 100.7 both are 100, and no sliver of the
    // image falls over the edge.
    context->drawImage(*image, {0.0, 0.0, std::trunc(size.width), std::trunc(size.height)});
    return imageOf(context);
}

ImageRef QBImageUtilities::copyCGImageResizedWithFactor(const Image* image, float factor)
{
    if (image == nullptr || factor == 1.0f || factor == 0.0f) return same(image);
    const Size original = pixelSizeOf(*image);
    return copyCGImageResizedTo(image, {factor * original.width, factor * original.height});
}

ImageRef QBImageUtilities::copyCGImageStretchedTo(const Image* image, Size size)
{
    // The negated comparison also catches a NaN size, for which a plain "<= 0" would be false.
    if (image == nullptr || !(size.width * size.height > 0.0)) {
        platform::log("ERROR: error creating stretched image because image does not exist or dest size is negative or null");
        return nullptr;
    }
    const Size original = pixelSizeOf(*image);
    if (!(original.width * original.height > 0.0)) {
        platform::log("ERROR: error creating stretched image because image width*height is negative or null");
        return nullptr;
    }
    auto context = newCGBitmapContextOfSize(size);
    if (!context) return nullptr;
    const double width = std::trunc(size.width), height = std::trunc(size.height);
    const auto columns = stretchSpans(original.width, width);
    auto rows = stretchSpans(original.height, height);
    // Source rows count from the top, targets from the bottom: the first row is the top one.
    if (height > original.height) {
        // Going from 100 to 150 high, the top cap is drawn from 101 to 150, the middle from 49 to
        // 101 and the bottom cap from 0 to 49.
        rows[0].target = height - rows[0].targetLength;
        rows[1].target = rows[2].targetLength;
        rows[2].target = 0.0;
    } else {
        // The middle row is empty here, so exchanging the two ends is enough to put the top half
        // above the bottom one.
        std::swap(rows[0].target, rows[2].target);
    }
    for (const Span& row : rows) {
        for (const Span& column : columns) {
            // Lengths round up and origins round down, so a piece covers whole source pixels. Caps
            // are whole already; halves may not be: a target of 61 gives halves of 30.5, each read
            // from 31 source pixels and squeezed slightly.
            const double sourceWidth = std::ceil(static_cast<float>(column.sourceLength));
            const double sourceHeight = std::ceil(static_cast<float>(row.sourceLength));
            // Reaching this is normal when an axis does not grow, because its middle span is
            // empty. If neither axis grows, four of the nine pieces are drawn and five are skipped
            // with this log line.
            if (column.targetLength * row.targetLength <= 0.0 || sourceWidth * sourceHeight <= 0.0) {
                platform::log("Warning, originalportion rect or destinationPortionRect is 0 in size!");
                continue;
            }
            const ImageRef piece = image->subImage({std::floor(static_cast<float>(column.source)),
                                                    std::floor(static_cast<float>(row.source)), sourceWidth, sourceHeight});
            context->drawImage(*piece, {column.target, row.target, column.targetLength, row.targetLength});
        }
    }
    return imageOf(context);
}

ImageRef QBImageUtilities::copyCGImageFromCGImageFromRect(const Image* image, const Rect& rect)
{
    if (image == nullptr) return nullptr;
    if (std::trunc(rect.width) * std::trunc(rect.height) == 0.0) return nullptr;
    auto context = newCGBitmapContextOfSize(rect.size());
    if (!context) return nullptr;
    const Size original = pixelSizeOf(*image);
    // The whole image is shifted so that the rectangle's corner falls on the canvas origin, and
    // the canvas edges do the cropping. For a rectangle at (20, 10) the image is drawn from (-20,
    // -10). Parts of the rectangle outside the image stay transparent.
    context->drawImage(*image, {-rect.x, -rect.y, original.width, original.height});
    return imageOf(context);
}

ImageRef QBImageUtilities::copySizedToFitVersionOfImageForSize(const Image* image, Size size)
{
    if (image == nullptr || image->isEmpty()) return nullptr;
    auto context = newCGBitmapContextOfSize(size);
    if (!context) return nullptr;
    const double width = std::trunc(size.width), height = std::trunc(size.height);
    // The empty check above keeps this division away from a zero width. Both ratios are height
    // over width, so the smaller one belongs to the wider shape.
    const float ratio = static_cast<float>(image->pixelHeight()) / static_cast<float>(image->pixelWidth());
    const float wanted = static_cast<float>(height / width);
    if (ratio <= wanted) {   // relatively wider: cut left and right
        // A 400 by 200 image for 100 by 100 has ratio 0.5, is drawn 200 wide from x = -50, and
        // loses 50 pixels on each side.
        const double drawnWidth = height / ratio;
        context->drawImage(*image, {(width - drawnWidth) / 2.0, 0.0, drawnWidth, height});
    } else {                 // relatively taller: cut top and bottom
        // A 200 by 400 image for 100 by 100 has ratio 2, is drawn 200 high from y = -50, and loses
        // 50 pixels at the top and bottom.
        const double drawnHeight = width * ratio;
        context->drawImage(*image, {0.0, (height - drawnHeight) / 2.0, width, drawnHeight});
    }
    return imageOf(context);
}

ImageRef QBImageUtilities::copyCGImageApplyingMask(const Image* image, const Image* mask)
{
    if (image == nullptr || mask == nullptr) return same(image);
    const Size size = pixelSizeOf(*mask);
    auto context = newCGBitmapContextOfSize(size);
    if (!context) return nullptr;
    // The clip affects only what is drawn after it, so it must be set before the image. Image and
    // mask share one rectangle, which stretches the image to the mask's proportions.
    context->clipToMask({0.0, 0.0, size.width, size.height}, *mask);
    context->drawImage(*image, {0.0, 0.0, size.width, size.height});
    return imageOf(context);
}

ImageRef QBImageUtilities::copyCGImageWithOverlay(const Image* image, const Image* overlay)
{
    if (image == nullptr || overlay == nullptr) return same(image);
    // The canvas has the size of the base image, so a larger overlay is cut: 120 pixels over 100
    // starts at -10 and loses 10 on each side.
    const Size size = pixelSizeOf(*image), over = pixelSizeOf(*overlay);
    auto context = newCGBitmapContextOfSize(size);
    if (!context) return nullptr;
    context->drawImage(*image, {0.0, 0.0, size.width, size.height});
    // The overlay keeps its own proportions, in the middle.
    context->drawImage(*overlay, {(size.width - over.width) / 2.0, (size.height - over.height) / 2.0, over.width, over.height});
    return imageOf(context);
}

ImageRef QBImageUtilities::copyCGImageOverlayingImageToImageOverlayRect(const Image* overlay, const Image* image, const Rect& rect)
{
    if (overlay == nullptr || image == nullptr) return nullptr;
    const Size size = pixelSizeOf(*image);
    auto context = newCGBitmapContextOfSize(size);
    if (!context) return nullptr;
    // The base goes first so that the overlay lies on top, although the overlay is the first
    // parameter.
    context->drawImage(*image, {0.0, 0.0, size.width, size.height});
    context->drawImage(*overlay, rect);
    return imageOf(context);
}

ImageRef QBImageUtilities::copyCGImageByAppyingAlphaFromImageToImageOverlayingGrayCircleOfDiameterFactor(
    const Image* alphaImage, const Image* image, float diameterFactor)
{
    if (alphaImage == nullptr || image == nullptr) return nullptr;
    const Size size = pixelSizeOf(*image);
    const double side = std::min(size.width, size.height);
    auto context = newCGBitmapContextOfSize({side, side});
    if (!context) return nullptr;
    // With the origin at the bottom left, these offsets push the left and bottom excess off the
    // canvas. A 300 by 200 image is drawn from x = -100, and a 200 by 300 one from y = -100.
    context->drawImage(*image, {-(size.width - side), -(size.height - side), size.width, size.height});
    if (diameterFactor > 0.0f) {
        // For a side of 200 and a factor of 0.5 the radius is 50, and the disc spans 50 to 150 on
        // both axes.
        const double radius = side * diameterFactor / 2.0;
        context->setFillColor(*discGrey());
        context->fillEllipse({side / 2.0 - radius, side / 2.0 - radius, 2.0 * radius, 2.0 * radius});
    }
    context->setInterpolationQuality(platform::InterpolationQuality::high);
    // destinationIn keeps what is already on the canvas in proportion to the alpha of what is
    // drawn next, whose colours do not show. It therefore has to follow both the image and the
    // disc; anything drawn earlier is trimmed, anything drawn later under this mode would trim
    // again.
    context->setBlendMode(platform::BlendMode::destinationIn);
    context->drawImage(*alphaImage, {0.0, 0.0, std::trunc(side), std::trunc(side)});
    return imageOf(context);
}

ImageRef QBImageUtilities::copyCGImageByFlippingAndAddingVertically(const Image* image)
{
    if (image == nullptr) return nullptr;
    const Size size = pixelSizeOf(*image);
    auto context = newCGBitmapContextOfSize({size.width, 2.0 * size.height});
    if (!context) return nullptr;
    // The upright copy sits above the mirrored one, so the image's bottom row meets its own
    // reflection at the middle line.
    context->drawImage(*image, {0.0, size.height, size.width, size.height});
    drawMirrored(*context, *image, {0.0, 0.0, size.width, size.height});
    return imageOf(context);
}

ImageRef QBImageUtilities::createMaskFromImage(const Image* image)
{
    if (image == nullptr || image->isEmpty()) return nullptr;
    const Size size = pixelSizeOf(*image);
    // Only coverage matters for a mask, so the image is drawn into a canvas without colour.
    auto context = GraphicsContext::makeBitmap(size.width, size.height, GraphicsContext::Format::alphaOnly);
    if (!context) return nullptr;
    context->drawImage(*image, {0.0, 0.0, size.width, size.height});
    const int width = image->pixelWidth(), height = image->pixelHeight();
    std::vector<std::uint8_t> samples;
    samples.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Mask samples run opposite to alpha: an opaque pixel (255) becomes 0 and lets drawing
    // through, a transparent one (0) becomes 255 and blocks it. The rows are appended without
    // padding, which is why the width also serves as the row length below.
    for (int y = 0; y < height; ++y)
        for (const std::uint8_t alpha : context->rowBytes(y)) samples.push_back(static_cast<std::uint8_t>(255 - alpha));
    return Image::maskFromSamples(width, height, width, samples.data());
}

ImageRef QBImageUtilities::createGrayCircleWithDiameter(float diameter)
{
    auto context = newCGBitmapContextOfSize({diameter, diameter});
    if (!context) return nullptr;
    // A diameter of 50.6 gives a canvas of 50 pixels, and the disc must have that size to stay
    // round at the edges.
    const double side = std::trunc(diameter);
    context->setFillColor(*discGrey());
    context->fillEllipse({0.0, 0.0, side, side});
    return imageOf(context);
}

ImageRef QBImageUtilities::createCircleVersionOfImageWithDiameter(const Image* image, float diameter)
{
    if (image == nullptr || image->isEmpty()) return nullptr;
    auto context = newCGBitmapContextOfSize({diameter, diameter});
    if (!context) return nullptr;
    const double side = std::trunc(diameter);
    // Set before drawing, so that the corners outside the circle stay transparent.
    context->clipToPath(platform::Path::ellipse({0.0, 0.0, side, side}));
    const Size size = pixelSizeOf(*image);
    if (size.width > size.height) {
        // The shorter side fills the circle and the longer one hangs over evenly: 300 by 200 into
        // a diameter of 100 is drawn 150 wide from x = -25.
        const double width = size.width * side / size.height;
        context->drawImage(*image, {(side - width) / 2.0, 0.0, width, side});
    } else {
        const double height = size.height * side / size.width;
        context->drawImage(*image, {0.0, (side - height) / 2.0, side, height});
    }
    return imageOf(context);
}

ImageRef QBImageUtilities::qbResizeImgToSize(const Image* image, Size size)
{
    if (image == nullptr || !(size.width * size.height != 0.0)) return nullptr;
    // A scale of 1.5 counts as 1, and one below 1 is raised to 1. The points are truncated before
    // they are multiplied, so 50.5 points at scale 2 give 100 pixels, not 101.
    const double scale = std::max(1.0, std::trunc(image->scale()));
    auto context = newCGBitmapContextOfSize({scale * std::trunc(size.width), scale * std::trunc(size.height)});
    if (!context) return nullptr;
    context->drawImage(*image, {0.0, 0.0, static_cast<double>(context->pixelWidth()), static_cast<double>(context->pixelHeight())});
    return imageOf(context, scale);
}

ImageRef QBImageUtilities::qbResizeImgWithFactor(const Image* image, float factor)
{
    if (image == nullptr || factor == 1.0f || factor == 0.0f) return same(image);
    // This is the size in points; qbResizeImgToSize applies the scale itself, so pixels here would
    // count it twice.
    const Size size = image->size();
    return qbResizeImgToSize(image, {size.width * factor, size.height * factor});
}

ImageRef QBImageUtilities::qbApplyMaskFromImgToImg(const Image* mask, const Image* image)
{
    if (mask == nullptr || image == nullptr) return same(image);
    const float maskWidth = static_cast<float>(mask->size().width * mask->scale());
    const float maskHeight = static_cast<float>(mask->size().height * mask->scale());
    // Dividing by the image's scale cancels the multiplication in qbResizeImgToSize. For a mask of
    // 100 pixels, an image at scale 2 is asked for 50 points and comes out at 100 pixels again. A
    // scale of 0 counts as 1 to avoid dividing by zero.
    const double scale = image->scale() != 0.0 ? image->scale() : 1.0;
    const ImageRef resized = qbResizeImgToSize(image, {maskWidth / scale, maskHeight / scale});
    if (!resized) return nullptr;
    // The pixels now match the mask's, so its scale gives the result the mask's point size too.
    return resized->maskedBy(*mask)->withScale(mask->scale());
}

ImageRef QBImageUtilities::qbOverlayImgOnto(const Image* overlay, const Image* image)
{
    if (overlay == nullptr || image == nullptr) return same(image);
    const float scale = static_cast<float>(image->scale());
    const Size size = image->size();
    auto context = newCGBitmapContextOfSize({std::trunc(scale * size.width), std::trunc(scale * size.height)});
    if (!context) return nullptr;
    const double width = context->pixelWidth(), height = context->pixelHeight();
    context->drawImage(*image, {0.0, 0.0, width, height});
    // An overlay 20 points wide at scale 2 has a side of 40 pixels, and on an image 100 pixels
    // wide it starts at x = 30.
    const double side = overlay->size().width * overlay->scale();
    context->drawImage(*overlay,
               {(scale * size.width - side) / 2.0, (scale * size.height - overlay->size().height * overlay->scale()) / 2.0, side, side});
    return imageOf(context, scale);
}

ImageRef QBImageUtilities::getDuplicatedWaveformVersionForUpImg(const Image* image)
{
    if (image == nullptr) return nullptr;
    const Size size = image->size();
    // The canvas is measured in pixels, so 50 points at scale 2 become 100 and no detail is lost;
    // the scale goes back on at the end.
    const double width = std::trunc(image->scale() * size.width), height = std::trunc(image->scale() * size.height);
    auto context = newCGBitmapContextOfSize({width, 2.0 * height});
    if (!context) return nullptr;
    context->drawImage(*image, {0.0, height, width, height});
    drawMirrored(*context, *image, {0.0, 0.0, width, height});
    return imageOf(context, image->scale());
}

ImageRef QBImageUtilities::sizedToFitVersionOfImageForSize(const Image* image, Size size)
{
    if (image == nullptr) return nullptr;
    const double scale = image->scale();
    // At scale 2, 50 by 50 points are cropped as 100 by 100 pixels and marked with scale 2 again.
    // At a scale of 1 or less the size is taken as pixels and the result has scale 1.
    const Size pixels = scale > 1.0 ? Size{size.width * scale, size.height * scale} : size;
    const ImageRef filled = copySizedToFitVersionOfImageForSize(image, pixels);
    return filled ? filled->withScale(scale > 1.0 ? scale : 1.0) : nullptr;
}

ImageRef QBImageUtilities::maskFromImage(const Image* image)
{
    const ImageRef mask = createMaskFromImage(image);
    // The pixel operation returns scale 1; without this the mask of an image at scale 2 would
    // measure twice its size in points.
    return mask ? mask->withScale(image->scale()) : nullptr;
}

ImageRef QBImageUtilities::grayCircleWithDiameterForScale(float diameter, float scale)
{
    // A diameter of 30 at scale 2 is drawn as 60 pixels and marked with scale 2, so it measures 30
    // points. A scale of 0 or below is treated as 1.
    const ImageRef disc = createGrayCircleWithDiameter(scale > 1.0f ? diameter * scale : diameter);
    return disc ? disc->withScale(scale > 0.0f ? scale : 1.0f) : nullptr;
}

ImageRef QBImageUtilities::circleVersionOfImageWithDiameter(const Image* image, float diameter)
{
    if (image == nullptr) return nullptr;
    // The diameter is rounded down before scaling, which keeps the result at whole points: 20.7 at
    // scale 2 gives 40 pixels, not 41.
    const ImageRef round = createCircleVersionOfImageWithDiameter(image, static_cast<float>(std::floor(diameter) * image->scale()));
    return round ? round->withScale(image->scale()) : nullptr;
}
