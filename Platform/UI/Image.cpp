#include "Platform/UI/Image.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/detail/QtBridge.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace platform {

// A bundle image is decoded when its pixels are first needed, not when it is found: a skin
// names hundreds of images and the program shows few of them at a time. Its header is read at
// once, so that its size is known and a file that is no image is not taken.
struct Image::Impl {
    /// The pixels; for a bundle image not yet decoded, null until `pixels()`.
    QImage image;
    bool mask = false;
    /// The undecoded bundle file, or empty; with its declared size in pixels and its scale.
    std::string file;
    QSize declaredSize;
    double declaredScale = 1.0;
    std::once_flag decoding;
    /// The pixels as drawings asked for them (`ImageAccess::variant`): the variants asked for
    /// last, the latest first, and the kept ones.
    std::mutex variantsLock;
    std::vector<detail::ImageVariant> recentAsks;
    std::vector<std::pair<detail::ImageVariant, QImage>> variants;
    /// Whether the pixels lie within the disc inscribed in the picture, found on first asking.
    std::once_flag discMeasuring;
    bool liesWithinDisc = false;
    /// Whether every pixel is fully opaque, found on first asking.
    std::once_flag opacityMeasuring;
    bool opaque = false;
    /// The ring that looks the same at every turn, found on first asking.
    std::once_flag bandMeasuring;
    std::optional<detail::TurnInvariantBand> turnInvariantBand;

    /// The kept variant, made the latest.
    std::optional<QImage> takeKeptVariant(const detail::ImageVariant& variant);
    /// Notes the ask; whether the same variant was among the last few asked for (as many as
    /// are kept: a picture on both decks is asked for at its two places in turn).
    bool noteAsked(const detail::ImageVariant& variant);
    void keepVariant(const detail::ImageVariant& variant, const QImage& made);

    const QImage& pixels()
    {
        if (!file.empty()) std::call_once(decoding, [this] { decodeFile(); });
        return image;
    }
    void decodeFile();
};

namespace {

double validScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

bool validSide(int side)
{
    return side > 0 && side <= Image::kLargestSide;
}

// Qt's image-format loaders are process-wide objects that belong to the thread that first
// reads or writes an image. Made on a worker, they keep that thread's Qt data, which the
// process's end then releases once too often (a heap corruption at exit while the worker
// lives): they are made here, on the main thread, as the library loads.
[[maybe_unused]] const bool kImageFormatLoadersMade =
    !QImageReader::supportedImageFormats().isEmpty() && !QImageWriter::supportedImageFormats().isEmpty();

struct NamedCache {
    std::mutex lock;
    std::unordered_map<std::string, Ref<Image>> images;
};

NamedCache& namedCache()
{
    static NamedCache cache;
    return cache;
}

}  // namespace

const QImage& detail::ImageAccess::qImage(const Image& image)
{
    return image._impl->pixels();
}

bool detail::ImageAccess::liesWithinInscribedDisc(const Image& image)
{
    Image::Impl& impl = *image._impl;
    std::call_once(impl.discMeasuring, [&impl] {
        const QImage& pixels = impl.pixels();
        const int side = pixels.width();
        if (pixels.isNull() || side != pixels.height() || !pixels.hasAlphaChannel()) return;
        const QImage argb = pixels.convertToFormat(QImage::Format_ARGB32);
        const double radius = side / 2.0;
        for (int y = 0; y < side; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            const double dy = y + 0.5 - radius;
            for (int x = 0; x < side; ++x) {
                const double dx = x + 0.5 - radius;
                if (dx * dx + dy * dy > (radius + 1.0) * (radius + 1.0) && qAlpha(row[x]) != 0) return;
            }
        }
        impl.liesWithinDisc = true;
    });
    return impl.liesWithinDisc;
}

bool detail::ImageAccess::isOpaque(const Image& image)
{
    Image::Impl& impl = *image._impl;
    std::call_once(impl.opacityMeasuring, [&impl] {
        const QImage& pixels = impl.pixels();
        if (pixels.isNull() || impl.mask) return;
        if (!pixels.hasAlphaChannel()) {
            impl.opaque = true;
            return;
        }
        const QImage argb = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(row[x]) != 255) return;
        }
        impl.opaque = true;
    });
    return impl.opaque;
}

namespace {

// Two kept variants cover an image drawn at two sizes or places (a window of two scales, a
// picture and its reflection, one picture on both decks); one asked for once (an animation's
// passing size) is not kept.
constexpr std::size_t kKeptVariants = 2;

}  // namespace

std::optional<QImage> Image::Impl::takeKeptVariant(const detail::ImageVariant& variant)
{
    std::lock_guard guard(variantsLock);
    for (auto kept = variants.begin(); kept != variants.end(); ++kept) {
        if (kept->first != variant) continue;
        std::rotate(variants.begin(), kept, kept + 1);   // the latest first
        return variants.front().second;
    }
    return std::nullopt;
}

bool Image::Impl::noteAsked(const detail::ImageVariant& variant)
{
    std::lock_guard guard(variantsLock);
    const auto found = std::find(recentAsks.begin(), recentAsks.end(), variant);
    const bool askedAgain = found != recentAsks.end();
    if (askedAgain) recentAsks.erase(found);
    recentAsks.insert(recentAsks.begin(), variant);
    if (recentAsks.size() > kKeptVariants) recentAsks.pop_back();
    return askedAgain;
}

void Image::Impl::keepVariant(const detail::ImageVariant& variant, const QImage& made)
{
    std::lock_guard guard(variantsLock);
    variants.insert(variants.begin(), {variant, made});
    if (variants.size() > kKeptVariants) variants.pop_back();
}

std::optional<detail::TurnInvariantBand> detail::ImageAccess::turnInvariantBand(const Image& image)
{
    Image::Impl& impl = *image._impl;
    std::call_once(impl.bandMeasuring, [&image, &impl] {
        if (liesWithinInscribedDisc(image)) impl.turnInvariantBand = findTurnInvariantBand(impl.pixels());
    });
    return impl.turnInvariantBand;
}

QImage detail::ImageAccess::variant(const Image& image, const ImageVariant& variant, const std::function<QImage()>& make)
{
    Image::Impl& impl = *image._impl;
    if (auto kept = impl.takeKeptVariant(variant)) return *std::move(kept);
    QImage made = make();   // outside the lock: resampling a large picture takes a while
    if (impl.noteAsked(variant) && !made.isNull()) impl.keepVariant(variant, made);
    return made;
}

QImage detail::ImageAccess::keptVariant(const Image& image, const ImageVariant& variant, const std::function<QImage()>& make)
{
    Image::Impl& impl = *image._impl;
    if (auto kept = impl.takeKeptVariant(variant)) return *std::move(kept);
    if (!impl.noteAsked(variant)) return {};
    QImage made = make();
    if (!made.isNull()) impl.keepVariant(variant, made);
    return made;
}

Ref<Image> detail::ImageAccess::make(QImage pixels, bool isMask)
{
    Ref<Image> result = platform::make<Image>();
    if (!pixels.isNull() && validSide(pixels.width()) && validSide(pixels.height())) {
        result->_impl->image = std::move(pixels);
        result->_impl->mask = isMask;
    }
    return result;
}

const ClassInfo& Image::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Image>("Image", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Image);

Image::Image() : _impl(std::make_unique<Impl>()) {}

Image::~Image() = default;

Ref<Image> Image::named(std::string_view name)
{
    if (name.empty()) return nullptr;
    NamedCache& cache = namedCache();
    // A profile of another scale (a test's) finds the images of its own scale.
    const double screenScale = DeviceProfile::current().screenScale;
    const std::string key = std::string(name) + (screenScale >= 2.0 ? "\n@2x" : "");
    {
        std::lock_guard guard(cache.lock);
        if (const auto found = cache.images.find(key); found != cache.images.end()) return found->second;
    }
    Ref<Image> image = readNamed(name, Bundle::main(), screenScale);   // outside the lock: files may be slow
    if (!image) return nullptr;
    std::lock_guard guard(cache.lock);
    return cache.images.emplace(key, image).first->second;
}

Ref<Image> Image::readNamed(std::string_view name, const Bundle& bundle, double screenScale)
{
    std::string base(name), type = paths::extension(paths::lastComponent(name));
    if (type.empty()) type = "png";
    else base = paths::deletingExtension(name);
    if (screenScale >= 2.0) {
        if (const auto path = bundle.pathForResource(base + "@2x", type)) {
            if (auto image = readLazily(*path, 2.0)) return image;
        }
    }
    if (const auto path = bundle.pathForResource(base, type)) {
        if (auto image = readLazily(*path, 1.0)) return image;
    }
    return nullptr;
}

Ref<Image> Image::readLazily(const std::string& path, double scale)
{
    QImageReader reader(QString::fromStdString(path));
    const QSize declared = reader.size();
    if (!reader.canRead() || !validSide(declared.width()) || !validSide(declared.height())) return nullptr;
    Ref<Image> result = make<Image>();
    result->_impl->file = path;
    result->_impl->declaredSize = declared;
    result->_impl->declaredScale = validScale(scale);
    return result;
}

void Image::Impl::decodeFile()
{
    const Result<Ref<Image>> decoded = readFile(file, declaredScale);
    if (decoded && (*decoded)->_impl->image.size() == declaredSize) {
        image = (*decoded)->_impl->image;
        return;
    }
    // Its header promised this size: a damaged resource draws as nothing, at its place.
    log("Warning: %@", decoded ? file + ": the pixels do not match the image's header" : decoded.error().description());
    image = QImage(declaredSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(declaredScale);
}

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
    if (!validSide(pixelWidth) || !validSide(pixelHeight)) return make<Image>();
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(argb));
    image.setDevicePixelRatio(validScale(scale));
    return detail::ImageAccess::make(std::move(image));
}

Ref<Image> Image::fromPixels(int pixelWidth, int pixelHeight, const std::vector<std::uint32_t>& argb, double scale)
{
    if (!validSide(pixelWidth) || !validSide(pixelHeight) ||
        argb.size() != static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight))
        return make<Image>();
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32);
    for (int y = 0; y < pixelHeight; ++y)
        std::memcpy(image.scanLine(y), argb.data() + static_cast<std::size_t>(y) * pixelWidth, pixelWidth * 4u);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(validScale(scale));
    return detail::ImageAccess::make(std::move(image));
}

Ref<Image> Image::maskFromSamples(int pixelWidth, int pixelHeight, int bytesPerRow, const std::uint8_t* samples,
                                  double scale)
{
    if (!validSide(pixelWidth) || !validSide(pixelHeight) || bytesPerRow < pixelWidth || samples == nullptr)
        return make<Image>();
    QImage image(pixelWidth, pixelHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < pixelHeight; ++y)
        std::memcpy(image.scanLine(y), samples + static_cast<std::size_t>(y) * bytesPerRow, pixelWidth);
    image.setDevicePixelRatio(validScale(scale));
    return detail::ImageAccess::make(std::move(image), true);
}

// A bundle image answers its size and scale from its header, decoded or not.
bool Image::isEmpty() const noexcept
{
    return _impl->file.empty() && _impl->image.isNull();
}

Size Image::size() const noexcept
{
    const double s = scale();
    return {pixelWidth() / s, pixelHeight() / s};
}

double Image::scale() const noexcept
{
    if (!_impl->file.empty()) return _impl->declaredScale;
    return _impl->image.isNull() ? 1.0 : _impl->image.devicePixelRatio();
}

int Image::pixelWidth() const noexcept
{
    return _impl->file.empty() ? _impl->image.width() : _impl->declaredSize.width();
}

int Image::pixelHeight() const noexcept
{
    return _impl->file.empty() ? _impl->image.height() : _impl->declaredSize.height();
}

bool Image::isMask() const noexcept
{
    return _impl->mask;
}

bool Image::isAlphaOnly() const noexcept
{
    return _impl->file.empty() && _impl->image.format() == QImage::Format_Alpha8;   // files decode to colour
}

std::uint32_t Image::pixelAt(int x, int y) const noexcept
{
    const QImage& image = _impl->pixels();
    if (!image.valid(x, y)) return 0;
    if (image.format() == QImage::Format_Alpha8) return static_cast<std::uint32_t>(image.constScanLine(y)[x]) << 24;
    if (image.format() == QImage::Format_Grayscale8) {
        const std::uint32_t level = image.constScanLine(y)[x];
        return 0xFF000000u | level << 16 | level << 8 | level;
    }
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return qUnpremultiply(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
    return image.pixel(x, y);
}

std::vector<std::uint8_t> Image::rowBytes(int y) const
{
    const QImage& image = _impl->pixels();
    if (image.isNull() || y < 0 || y >= image.height()) return {};
    const std::size_t length = static_cast<std::size_t>(image.width()) * (image.depth() / 8);
    const std::uint8_t* row = image.constScanLine(y);
    return std::vector<std::uint8_t>(row, row + length);
}

Ref<Image> Image::resizableImageWithCapInsets(const EdgeInsets& insets) const
{
    Ref<Image> result = withScale(scale());
    result->_capInsets = insets;
    return result;
}

Ref<Image> Image::withScale(double scale) const
{
    if (!_impl->file.empty()) {   // stays undecoded
        Ref<Image> result = make<Image>();
        result->_impl->file = _impl->file;
        result->_impl->declaredSize = _impl->declaredSize;
        result->_impl->declaredScale = validScale(scale);
        return result;
    }
    QImage image = _impl->image;   // shares the pixels
    if (!image.isNull()) image.setDevicePixelRatio(validScale(scale));
    return detail::ImageAccess::make(std::move(image), _impl->mask);
}

Ref<Image> Image::subImage(const Rect& pixelRect) const
{
    const QRect wanted(static_cast<int>(std::floor(pixelRect.x)), static_cast<int>(std::floor(pixelRect.y)),
                       static_cast<int>(std::ceil(pixelRect.width)), static_cast<int>(std::ceil(pixelRect.height)));
    const QImage& pixels = _impl->pixels();
    const QRect cut = wanted.intersected(pixels.rect());
    if (cut.isEmpty()) return make<Image>();
    QImage image = pixels.copy(cut);
    image.setDevicePixelRatio(scale());
    return detail::ImageAccess::make(std::move(image), _impl->mask);
}

Ref<Image> Image::maskedBy(const Image& mask) const
{
    if (isEmpty() || mask.isEmpty()) return withScale(scale());
    QImage result = _impl->pixels().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage& source = mask._impl->pixels();
    QImage coverage = source.scaled(result.width(), result.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            int level;
            if (mask._impl->mask) level = 255 - coverage.constScanLine(y)[x];
            else if (coverage.format() == QImage::Format_Alpha8) level = coverage.constScanLine(y)[x];
            else level = qAlpha(coverage.pixel(x, y));
            const QRgb pixel = row[x];
            const auto part = [level](int component) { return (component * level + 127) / 255; };
            row[x] = qRgba(part(qRed(pixel)), part(qGreen(pixel)), part(qBlue(pixel)), part(qAlpha(pixel)));
        }
    }
    result.setDevicePixelRatio(scale());
    return detail::ImageAccess::make(std::move(result));
}

Ref<Image> Image::scaledToSize(Size points) const
{
    const double s = scale();
    const double width = std::round(points.width * s), height = std::round(points.height * s);
    if (isEmpty() || !(width >= 1.0) || !(height >= 1.0) || width > kLargestSide || height > kLargestSide)
        return make<Image>();
    QImage image = _impl->pixels().scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    image.setDevicePixelRatio(s);
    return detail::ImageAccess::make(std::move(image), _impl->mask);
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
    const QImage& own = _impl->pixels();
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
    if (const QImage& pixels = _impl->pixels(); !pixels.isNull()) pixels.save(&buffer, "PNG");
    return Data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Data Image::jpegData(int quality) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (const QImage& pixels = _impl->pixels(); !pixels.isNull())
        pixels.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", std::clamp(quality, 0, 100));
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
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(validScale(scale));
    return detail::ImageAccess::make(std::move(image));
}

}  // namespace platform
