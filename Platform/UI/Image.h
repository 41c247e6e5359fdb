#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UI/Size.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// An immutable bitmap with a scale: `size` is in points, each point `scale` pixels wide.
/// Read from image files (PNG, JPEG and whatever else the system's image readers know) or
/// made in memory; scaling gives a new image. Shared by whoever holds it; any thread but the
/// render thread, and a given image is never changed after it is made, so it may be read from
/// several threads.
class PLATFORM_API Image final : public Object {
    QB_OBJECT(Image)
public:
    /// An empty image: no pixels, scale 1.
    Image();
    ~Image() override;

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

    /// Whether it holds no pixels.
    bool isEmpty() const noexcept;
    /// The size in points: pixels divided by the scale.
    Size size() const noexcept;
    /// Pixels per point.
    double scale() const noexcept;
    int pixelWidth() const noexcept;
    int pixelHeight() const noexcept;
    /// The colour (0xAARRGGBB) of one pixel; 0 outside the image.
    std::uint32_t pixelAt(int x, int y) const noexcept;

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

private:
    static Result<Ref<Image>> decode(const Data& bytes, double scale, const std::string& name);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
