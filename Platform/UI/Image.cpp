#include "Platform/UI/Image.h"

#include "Platform/Foundation/FileManager.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace platform {

struct Image::Impl {
    QImage image;
};

namespace {

// Far beyond any screen: refuse rather than ask for gigabytes (also for hostile files).
constexpr int kLargestSide = 16384;

double validScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

}  // namespace

const ClassInfo& Image::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Image>("Image", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Image);

Image::Image() : _impl(std::make_unique<Impl>()) {}

Image::~Image() = default;

Result<Ref<Image>> Image::readFile(const std::string& path, double scale)
{
    const Result<Data> bytes = FileManager::readFile(path);
    if (!bytes) return bytes.error();
    return decode(*bytes, scale, path);
}

Result<Ref<Image>> Image::fromData(const Data& bytes, double scale)
{
    return decode(bytes, scale, "image data");
}

Ref<Image> Image::fromRGBA(const std::uint8_t* pixels, int pixelWidth, int pixelHeight, int bytesPerRow, double scale)
{
    Ref<Image> result = make<Image>();
    if (pixels && pixelWidth > 0 && pixelHeight > 0 && pixelWidth <= kLargestSide && pixelHeight <= kLargestSide &&
        bytesPerRow >= pixelWidth * 4) {
        // The copy owns its pixels; the caller's buffer may go as soon as this returns.
        result->_impl->image = QImage(pixels, pixelWidth, pixelHeight, bytesPerRow, QImage::Format_RGBA8888).copy();
        result->_impl->image.setDevicePixelRatio(validScale(scale));
    }
    return result;
}

Ref<Image> Image::filled(int pixelWidth, int pixelHeight, std::uint32_t argb, double scale)
{
    Ref<Image> result = make<Image>();
    QImage& image = result->_impl->image;
    if (pixelWidth > 0 && pixelHeight > 0 && pixelWidth <= kLargestSide && pixelHeight <= kLargestSide) {
        image = QImage(pixelWidth, pixelHeight, QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(argb));
    }
    image.setDevicePixelRatio(validScale(scale));
    return result;
}

bool Image::isEmpty() const noexcept
{
    return _impl->image.isNull();
}

Size Image::size() const noexcept
{
    const double s = scale();
    return {_impl->image.width() / s, _impl->image.height() / s};
}

double Image::scale() const noexcept
{
    return _impl->image.isNull() ? 1.0 : _impl->image.devicePixelRatio();
}

int Image::pixelWidth() const noexcept
{
    return _impl->image.width();
}

int Image::pixelHeight() const noexcept
{
    return _impl->image.height();
}

std::uint32_t Image::pixelAt(int x, int y) const noexcept
{
    if (!_impl->image.valid(x, y)) return 0;
    return _impl->image.pixel(x, y);
}

Ref<Image> Image::scaledToSize(Size points) const
{
    const double s = scale();
    Ref<Image> result = make<Image>();
    const double width = std::round(points.width * s), height = std::round(points.height * s);
    if (!isEmpty() && width >= 1.0 && height >= 1.0 && width <= kLargestSide && height <= kLargestSide) {
        QImage& image = result->_impl->image;
        image = _impl->image.scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
        image.setDevicePixelRatio(s);
    }
    return result;
}

Ref<Image> Image::scaledToFit(Size bounds) const
{
    const Size own = size();
    if (isEmpty() || !(bounds.width > 0.0) || !(bounds.height > 0.0)) return make<Image>();
    const double factor = std::min(bounds.width / own.width, bounds.height / own.height);
    return scaledToSize({own.width * factor, own.height * factor});
}

Ref<Image> Image::croppedToCenter(int pixelWidth, int pixelHeight) const
{
    Ref<Image> result = make<Image>();
    if (isEmpty() || pixelWidth <= 0 || pixelHeight <= 0) return result;
    const QImage& own = _impl->image;
    const auto origin = [](int ownSide, int side) {
        return static_cast<int>(std::floor((ownSide - side) / 2.0));
    };
    const QRect wanted(origin(own.width(), pixelWidth), origin(own.height(), pixelHeight), pixelWidth, pixelHeight);
    const QRect onImage = wanted.intersected(own.rect());
    if (onImage.isEmpty()) return result;
    result->_impl->image = own.copy(onImage);
    result->_impl->image.setDevicePixelRatio(1.0);
    return result;
}

Data Image::pngData() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!_impl->image.isNull()) _impl->image.save(&buffer, "PNG");
    return Data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Decodes with a reader so that a damaged file reports why instead of giving a null image.
Result<Ref<Image>> Image::decode(const Data& bytes, double scale, const std::string& name)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(bytes.bytes()), static_cast<qsizetype>(bytes.length()));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    if (declared.width() > kLargestSide || declared.height() > kLargestSide)
        return Error("Image", 2, name + ": the image is larger than " + std::to_string(kLargestSide) + " pixels a side");
    QImage image = reader.read();
    if (image.isNull())
        return Error("Image", 1, name + ": not a readable image (" + reader.errorString().toStdString() + ")");
    image.setDevicePixelRatio(validScale(scale));
    Ref<Image> result = make<Image>();
    result->_impl->image = std::move(image);
    return result;
}

}  // namespace platform
