#pragma once

#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <memory>
#include <string_view>

namespace platform {
class GraphicsContext;
class Image;
}  // namespace platform

/// Image operations the interface, the decks and the tracks share: scaled and cropped copies,
/// aspect-filled thumbnails, a nine-slice stretch, masks and masked images, overlays, round
/// images and grey discs, and waveforms mirrored into their lower half. Class operations
/// only, no state; any thread but the render thread (the named lookup and text aside).
///
/// Two kinds of use: the "CGImage" operations work in pixels and give images at scale 1; the
/// others take images with their point size and scale and keep a scale. Drawing happens on a
/// canvas of premultiplied 32-bit pixels cleared to transparent, whose origin is the
/// bottom-left corner with y upwards; sizes are truncated to whole pixels. A canvas with a
/// side that is not finite or beyond the largest image side gives no image (and one log line).
/// Operations that hand back their input unchanged say so; the result is then the same image.
class QBImageUtilities {
public:
    QBImageUtilities() = delete;

    using ImageRef = platform::Ref<platform::Image>;

    /// A canvas of `size` pixels in the format above; null for an empty or impossible size.
    static std::unique_ptr<platform::GraphicsContext> newCGBitmapContextOfSize(platform::Size size);
    /// The bundle image of that name, or null.
    static ImageRef cgImageNamed(std::string_view name);
    /// The transposed copy: pixel (column c, row r) of the result is the source's pixel
    /// (column width − 1 − r, row height − 1 − c), rows counted from the top.
    static ImageRef copyRotatedCGImage(const platform::Image* image);
    /// The image scaled to fill `size` pixels.
    static ImageRef copyCGImageResizedTo(const platform::Image* image, platform::Size size);
    /// `copyCGImageResizedTo` at the pixel size times `factor`; the input itself for a factor
    /// of 1 or 0.
    static ImageRef copyCGImageResizedWithFactor(const platform::Image* image, float factor);
    /// The nine-slice stretch to `size` pixels: corners keep their pixels, edges stretch along
    /// one axis, the middle along both; an axis that does not grow is taken as two halves from
    /// the ends. Null (with a log line) for a missing image or an empty size.
    static ImageRef copyCGImageStretchedTo(const platform::Image* image, platform::Size size);
    /// The part of the image inside `rect` (pixels, measured from the image's bottom-left
    /// corner, y upwards); null when the rectangle holds no whole pixel.
    static ImageRef copyCGImageFromCGImageFromRect(const platform::Image* image, const platform::Rect& rect);
    /// The image scaled to fill exactly `size` pixels keeping its aspect ratio, centred, the
    /// overhang cut off.
    static ImageRef copySizedToFitVersionOfImageForSize(const platform::Image* image, platform::Size size);
    /// The image scaled to the mask's size where the mask lets it through; the input itself
    /// when either is missing.
    static ImageRef copyCGImageApplyingMask(const platform::Image* image, const platform::Image* mask);
    /// The image with `overlay` drawn over its middle at the overlay's own size; the input
    /// itself when either is missing.
    static ImageRef copyCGImageWithOverlay(const platform::Image* image, const platform::Image* overlay);
    /// The image with `overlay` drawn into `rect` (pixels, from the bottom-left); null when
    /// either is missing.
    static ImageRef copyCGImageOverlayingImageToImageOverlayRect(const platform::Image* overlay, const platform::Image* image,
                                                                  const platform::Rect& rect);
    /// The top-right square of `image`, with a grey disc of `diameterFactor` of its side in
    /// the middle when the factor is above 0, kept only where `alphaImage` has coverage; null
    /// when either is missing.
    static ImageRef copyCGImageByAppyingAlphaFromImageToImageOverlayingGrayCircleOfDiameterFactor(
        const platform::Image* alphaImage, const platform::Image* image, float diameterFactor);
    /// The image upright in the upper half of a canvas twice as high, mirrored in the lower.
    static ImageRef copyCGImageByFlippingAndAddingVertically(const platform::Image* image);
    /// An image mask that lets drawing through where the image is opaque.
    static ImageRef createMaskFromImage(const platform::Image* image);
    /// A square of `diameter` pixels holding a grey disc (0.68, 0.68, 0.68 at alpha 0.44).
    static ImageRef createGrayCircleWithDiameter(float diameter);
    /// A `diameter`-pixel round cut of the image, aspect-filled into the circle.
    static ImageRef createCircleVersionOfImageWithDiameter(const platform::Image* image, float diameter);

    /// The image drawn filling `size` points at its scale truncated to a whole number; null for
    /// a missing image or an empty size.
    static ImageRef qbResizeImgToSize(const platform::Image* image, platform::Size size);
    /// `qbResizeImgToSize` at the point size times `factor`; the input itself for 1 or 0.
    static ImageRef qbResizeImgWithFactor(const platform::Image* image, float factor);
    /// `image` resized to the mask's pixel size (in its own points) and masked by `mask`, at
    /// the mask's scale; `image` itself when either is missing.
    static ImageRef qbApplyMaskFromImgToImg(const platform::Image* mask, const platform::Image* image);
    /// `image` with `overlay` drawn over its middle as a square of the overlay's pixel width,
    /// at the image's scale; `image` itself when either is missing.
    static ImageRef qbOverlayImgOnto(const platform::Image* overlay, const platform::Image* image);
    /// `copyCGImageByFlippingAndAddingVertically` at the image's pixel size and scale.
    static ImageRef getDuplicatedWaveformVersionForUpImg(const platform::Image* image);
    /// The image filling exactly `size` points, cropped centred, at its scale; null for a
    /// missing or empty image or an empty size.
    static ImageRef sizedToFitVersionOfImageForSize(const platform::Image* image, platform::Size size);
    /// `createMaskFromImage` at the image's scale.
    static ImageRef maskFromImage(const platform::Image* image);
    /// `createGrayCircleWithDiameter` at `scale` (its diameter in points).
    static ImageRef grayCircleWithDiameterForScale(float diameter, float scale);
    /// A round cut `diameter` points across (whole points) at the image's scale.
    static ImageRef circleVersionOfImageWithDiameter(const platform::Image* image, float diameter);
};
