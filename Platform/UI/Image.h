#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Bundle;

namespace detail {
struct ImageAccess;
}

/// An immutable bitmap with a scale: `size` is in points, each point `scale` pixels wide.
/// Read from image files (PNG, JPEG and whatever else the system's image readers know), found
/// by name in the bundle, or made in memory and by drawing. Three kinds: colour images,
/// alpha-only images (coverage without colour), and image masks (8-bit samples where 0 lets
/// drawing through and 255 blocks it). A resizable image carries cap insets: stretched, it
/// keeps its corners and stretches its edges along one axis and its centre along both.
/// Shared by whoever holds it; any thread but the render thread, and a given image is never
/// changed after it is made, so it may be read from several threads.
class PLATFORM_API Image final : public Object {
    QB_OBJECT(Image)
public:
    /// The empty image: no pixels, scale 1.
    Image();
    ~Image() override;

    /// The image of the bundle resource `name` ("knob.png", "skin.bundle/knob.png"; without
    /// an extension PNG is meant), looked up in the main bundle with the device variants of
    /// the name. On a screen of scale 2 or more the "@2x" file is taken first, at scale 2.
    /// Found images are cached for the process; null when there is no such file or it is no
    /// image. Its pixels are decoded when first drawn or read. Any thread but the render thread.
    static Ref<Image> named(std::string_view name);
    /// What `named` finds in `bundle` for a screen of `screenScale`, read anew (not cached).
    static Ref<Image> readNamed(std::string_view name, const Bundle& bundle, double screenScale);

    /// Reads the image file at `path` at scale `scale`; the error names the file and the fault.
    static Result<Ref<Image>> readFile(const std::string& path, double scale = 1.0);
    /// Reads an encoded image (the bytes of an image file, as tags carry artwork).
    static Result<Ref<Image>> fromData(const Data& bytes, double scale = 1.0);
    /// An image of `pixelWidth` × `pixelHeight` pixels copied from rows of 8-bit red, green,
    /// blue and alpha (straight, not premultiplied), `bytesPerRow` apart; an empty image for
    /// sizes beyond the largest side or rows too short.
    static Ref<Image> fromRGBA(const std::uint8_t* pixels, int pixelWidth, int pixelHeight, int bytesPerRow,
                               double scale = 1.0);
    /// An image of `pixelWidth` × `pixelHeight` pixels of one colour (0xAARRGGBB).
    static Ref<Image> filled(int pixelWidth, int pixelHeight, std::uint32_t argb, double scale = 1.0);
    /// An image from rows of 0xAARRGGBB pixels, top row first; empty when the counts disagree.
    static Ref<Image> fromPixels(int pixelWidth, int pixelHeight, const std::vector<std::uint32_t>& argb,
                                 double scale = 1.0);
    /// An image mask from rows of 8-bit samples (`bytesPerRow` apart; 0 paints, 255 blocks);
    /// empty when the buffer is too short.
    static Ref<Image> maskFromSamples(int pixelWidth, int pixelHeight, int bytesPerRow, const std::uint8_t* samples,
                                      double scale = 1.0);

    /// Whether it holds no pixels.
    bool isEmpty() const noexcept;
    /// The size in points: pixels divided by the scale.
    Size size() const noexcept;
    /// Pixels per point.
    double scale() const noexcept;
    int pixelWidth() const noexcept;
    int pixelHeight() const noexcept;
    /// Whether it is an image mask.
    bool isMask() const noexcept;
    /// Whether it holds coverage only, no colour.
    bool isAlphaOnly() const noexcept;
    /// The colour (0xAARRGGBB, not premultiplied) of one pixel; 0 outside the image. A mask's
    /// sample reads as an opaque grey of that level, an alpha-only pixel as black with its
    /// coverage.
    std::uint32_t pixelAt(int x, int y) const noexcept;
    /// The bytes of one row: 4 per pixel (blue, green, red, alpha, premultiplied) for colour
    /// images, 1 per pixel otherwise.
    std::vector<std::uint8_t> rowBytes(int y) const;

    /// The cap insets in points; zero for an image that is not resizable.
    EdgeInsets capInsets() const noexcept { return _capInsets; }
    bool isResizable() const noexcept { return !_capInsets.isZero(); }
    /// The same pixels as a resizable image with `insets`.
    Ref<Image> resizableImageWithCapInsets(const EdgeInsets& insets) const;
    /// The same pixels at another scale.
    Ref<Image> withScale(double scale) const;

    /// The pixels of `pixelRect` (pixel coordinates, origin top-left), cut to the image; an
    /// empty image when nothing is left.
    Ref<Image> subImage(const Rect& pixelRect) const;
    /// This image where `mask` lets it through: the mask (an image mask, or any image whose
    /// alpha counts as coverage) is stretched over the image. At this image's scale.
    Ref<Image> maskedBy(const Image& mask) const;
    /// A copy drawn at `points` (smoothly resampled), at this image's scale; an empty image
    /// for a size under one pixel.
    Ref<Image> scaledToSize(Size points) const;
    /// A copy as large as fits inside `bounds` with the aspect ratio kept, at this image's
    /// scale (scaled up or down); an empty image when either is empty.
    Ref<Image> scaledToFit(Size bounds) const;
    /// The `pixelWidth` × `pixelHeight` rectangle cut from the middle of the bitmap (its
    /// origin half the difference of the sizes, rounded down), at scale 1; where the bitmap is
    /// smaller, the part of that rectangle that lies on it. Empty when nothing lies on it.
    Ref<Image> croppedToCenter(int pixelWidth, int pixelHeight) const;
    /// The image encoded as PNG.
    Data pngData() const;
    /// The image encoded as JPEG at `quality` (0 to 100), without alpha.
    Data jpegData(int quality = 90) const;

    /// The largest side, in pixels, of an image this layer makes: far beyond any screen.
    static constexpr int kLargestSide = 16384;

private:
    friend struct detail::ImageAccess;
    static Result<Ref<Image>> decode(const Data& bytes, double scale, const std::string& name);
    /// The image file at `path`, its header read now and its pixels when first needed; null
    /// when it is no image.
    static Ref<Image> readLazily(const std::string& path, double scale);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    EdgeInsets _capInsets;
};

}  // namespace platform
