#include "Platform/UI/Image.h"

#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/detail/QtBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ImageTest, AFilledImageMeasuresInPointsAtItsScale)
{
    const auto image = platform::Image::filled(64, 32, 0xFF102030, 2.0);
    EXPECT_FALSE(image->isEmpty());
    EXPECT_EQ(image->pixelWidth(), 64);
    EXPECT_EQ(image->pixelHeight(), 32);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->size(), (platform::Size{32, 16}));
    EXPECT_EQ(image->pixelAt(63, 31), 0xFF102030u);
    EXPECT_EQ(image->pixelAt(64, 0), 0u);
    EXPECT_EQ(image->pixelAt(-1, 0), 0u);
}

TEST(ImageTest, EmptyImagesHaveNoPixels)
{
    for (const auto& image : {platform::make<platform::Image>(), platform::Image::filled(0, 10, 0xFFFFFFFF),
                              platform::Image::filled(-4, -4, 0xFFFFFFFF), platform::Image::filled(1 << 20, 1, 0)}) {
        EXPECT_TRUE(image->isEmpty());
        EXPECT_EQ(image->size(), (platform::Size{0, 0}));
        EXPECT_TRUE(image->scaledToFit({10, 10})->isEmpty());
        EXPECT_TRUE(image->pngData().empty());
    }
    // A scale that means nothing becomes 1.
    EXPECT_EQ(platform::Image::filled(4, 4, 0, 0.0)->scale(), 1.0);
    EXPECT_EQ(platform::Image::filled(4, 4, 0, -2.0)->scale(), 1.0);
}

TEST(ImageTest, MakesAnImageFromRowsOfRGBAPixels)
{
    // Two rows of two pixels, each row padded to 12 bytes.
    const std::uint8_t pixels[24] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0,
                                     0, 0, 255, 255, 10, 20, 30, 255, 0, 0, 0, 0};
    const auto image = platform::Image::fromRGBA(pixels, 2, 2, 12);
    EXPECT_EQ(image->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image->pixelAt(1, 0), 0x8000FF00u);
    EXPECT_EQ(image->pixelAt(0, 1), 0xFF0000FFu);
    EXPECT_EQ(image->pixelAt(1, 1), 0xFF0A141Eu);
    EXPECT_TRUE(platform::Image::fromRGBA(pixels, 4, 2, 12)->isEmpty());  // rows too short
    EXPECT_TRUE(platform::Image::fromRGBA(nullptr, 2, 2, 12)->isEmpty());
}

namespace {
struct CropCase {
    int width;
    int height;
    int cropWidth;
    int cropHeight;
    int resultWidth;
    int resultHeight;
    int originX;  // where the result's first pixel came from
    int originY;
};
}  // namespace

class ImageCropTest : public ::testing::TestWithParam<CropCase> {};

TEST_P(ImageCropTest, CutsTheMiddleRoundingTheOriginDown)
{
    const CropCase& c = GetParam();
    // Each pixel's colour names its position, so the crop's origin can be read back.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width * c.height * 4));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * c.width + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 0;
            p[3] = 255;
        }
    const auto image = platform::Image::fromRGBA(pixels.data(), c.width, c.height, c.width * 4, 2.0);
    const auto cropped = image->croppedToCenter(c.cropWidth, c.cropHeight);
    EXPECT_EQ(cropped->pixelWidth(), c.resultWidth);
    EXPECT_EQ(cropped->pixelHeight(), c.resultHeight);
    EXPECT_EQ(cropped->scale(), 1.0);
    const std::uint32_t first = cropped->pixelAt(0, 0);
    EXPECT_EQ(static_cast<int>((first >> 16) & 0xFF), c.originX);
    EXPECT_EQ(static_cast<int>((first >> 8) & 0xFF), c.originY);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageCropTest,
                         ::testing::Values(CropCase{100, 60, 50, 50, 50, 50, 25, 5},
                                           CropCase{101, 61, 50, 50, 50, 50, 25, 5},
                                           CropCase{100, 60, 100, 60, 100, 60, 0, 0},
                                           CropCase{100, 40, 50, 50, 50, 40, 25, 0},
                                           CropCase{20, 20, 25, 25, 20, 20, 0, 0}));

TEST(ImageTest, CroppingToNothingGivesAnEmptyImage)
{
    const auto image = platform::Image::filled(10, 10, 0xFF000000);
    EXPECT_TRUE(image->croppedToCenter(0, 5)->isEmpty());
    EXPECT_TRUE(platform::make<platform::Image>()->croppedToCenter(5, 5)->isEmpty());
}

TEST(ImageTest, ReadsWhatItWritesAsPNG)
{
    const qbtest::TemporaryFolder folder;
    const auto original = platform::Image::filled(12, 7, 0xFFCC8844);
    const platform::Data png = original->pngData();
    ASSERT_FALSE(png.empty());
    const std::string path = folder.pathOf("cover.png");
    ASSERT_TRUE(platform::FileManager::writeAtomically(png, path).ok());

    const auto fromFile = platform::Image::readFile(path, 2.0);
    ASSERT_TRUE(fromFile) << fromFile.error().description();
    EXPECT_EQ((*fromFile)->pixelWidth(), 12);
    EXPECT_EQ((*fromFile)->size(), (platform::Size{6, 3.5}));
    EXPECT_EQ((*fromFile)->pixelAt(11, 6), 0xFFCC8844u);

    const auto fromData = platform::Image::fromData(png);
    ASSERT_TRUE(fromData) << fromData.error().description();
    EXPECT_EQ((*fromData)->size(), (platform::Size{12, 7}));
}

TEST(ImageTest, UnreadableInputNamesTheFault)
{
    const qbtest::TemporaryFolder folder;
    const std::string garbage = folder.writeFile("cover.jpg", "not an image at all");
    const auto damaged = platform::Image::readFile(garbage);
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().description().find("cover.jpg"), std::string::npos);

    const auto missing = platform::Image::readFile(folder.pathOf("missing.png"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().description().find("missing.png"), std::string::npos);

    // A PNG header claiming a picture far beyond any screen is refused before decoding.
    const auto png = platform::Image::filled(2, 2, 0xFF000000)->pngData();
    std::vector<std::uint8_t> bytes = png.vector();
    ASSERT_GT(bytes.size(), 24u);
    bytes[16] = 0x00, bytes[17] = 0x01, bytes[18] = 0x00, bytes[19] = 0x00;   // width 65536 in IHDR
    EXPECT_FALSE(platform::Image::fromData(platform::Data(bytes)));
    EXPECT_FALSE(platform::Image::fromData(platform::Data()));
}

struct ScaleCase {
    platform::Size bounds;
    platform::Size expected;
};

class ImageScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ImageScaleTest, ScalesToFitKeepingTheAspectRatio)
{
    const auto image = platform::Image::filled(200, 100, 0xFF00FF00);   // 200 × 100 points
    const auto fitted = image->scaledToFit(GetParam().bounds);
    EXPECT_EQ(fitted->size(), GetParam().expected);
    if (!fitted->isEmpty()) {
        EXPECT_EQ(fitted->pixelAt(0, 0), 0xFF00FF00u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ImageScaleTest,
                         ::testing::Values(ScaleCase{{100, 100}, {100, 50}}, ScaleCase{{400, 100}, {200, 100}},
                                           ScaleCase{{1000, 1000}, {1000, 500}}, ScaleCase{{20, 5}, {10, 5}},
                                           ScaleCase{{0.4, 100}, {0, 0}},       // under a pixel: empty
                                           ScaleCase{{0, 0}, {0, 0}}, ScaleCase{{-5, 10}, {0, 0}},
                                           ScaleCase{{1e9, 1e9}, {0, 0}}));   // refused, not allocated

TEST(ImageTest, ScalesToAnExactSize)
{
    const auto image = platform::Image::filled(30, 30, 0xFF0000FF, 3.0);
    const auto stretched = image->scaledToSize({20, 5});
    EXPECT_EQ(stretched->pixelWidth(), 60);
    EXPECT_EQ(stretched->pixelHeight(), 15);
    EXPECT_EQ(stretched->scale(), 3.0);
}

}  // namespace

namespace {

using platform::Image;

TEST(ImageTest, CutsMasksAndResizesWithoutTouchingTheOriginal)
{
    const auto image = Image::fromPixels(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF});
    EXPECT_EQ(image->pixelAt(1, 1), 0x80FFFFFFu);   // read back without premultiplication
    const auto corner = image->subImage({1, 0, 5, 5});
    EXPECT_EQ(corner->pixelWidth(), 1);
    EXPECT_EQ(corner->pixelHeight(), 2);
    EXPECT_EQ(corner->pixelAt(0, 0), 0xFF00FF00u);
    EXPECT_TRUE(image->subImage({5, 5, 2, 2})->isEmpty());

    const std::uint8_t samples[] = {0, 255, 255, 0};   // 0 lets the image through
    const auto mask = Image::maskFromSamples(2, 2, 2, samples);
    ASSERT_TRUE(mask->isMask());
    EXPECT_EQ(mask->pixelAt(1, 0), 0xFFFFFFFFu);
    const auto masked = image->maskedBy(*mask);
    EXPECT_EQ(masked->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(masked->pixelAt(1, 0) >> 24, 0u);
    EXPECT_EQ(masked->pixelAt(0, 1) >> 24, 0u);

    const auto resizable = image->resizableImageWithCapInsets({1, 0, 1, 0});
    EXPECT_TRUE(resizable->isResizable());
    EXPECT_FALSE(image->isResizable());
    EXPECT_EQ(resizable->pixelAt(0, 0), image->pixelAt(0, 0));
    EXPECT_EQ(image->withScale(2.0)->size(), (platform::Size{1, 1}));
    EXPECT_TRUE(Image::fromPixels(2, 2, {1, 2, 3})->isEmpty());   // too few pixels
}

TEST(ImageTest, NamedImagesTakeTheDoubleScaleFileOnADoubleScaleScreen)
{
    const qbtest::TemporaryFolder folder;
    folder.makeFolder("Skin.bundle");
    const auto write = [&](const platform::Ref<Image>& image, const std::string& name) {
        ASSERT_TRUE(platform::FileManager::writeAtomically(image->pngData(), folder.pathOf(name)).ok());
    };
    write(Image::filled(4, 4, 0xFF00FF00), "Skin.bundle/knob.png");
    write(Image::filled(8, 8, 0xFFFF0000), "Skin.bundle/knob@2x.png");
    write(Image::filled(3, 3, 0xFF0000FF), "plain.png");
    const platform::Bundle bundle(folder.path());

    const auto sharp = Image::readNamed("Skin.bundle/knob.png", bundle, 2.0);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->scale(), 2.0);
    EXPECT_EQ(sharp->size(), (platform::Size{4, 4}));
    EXPECT_EQ(sharp->pixelAt(0, 0), 0xFFFF0000u);
    const auto plain = Image::readNamed("Skin.bundle/knob.png", bundle, 1.0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1.0);
    EXPECT_EQ(plain->pixelAt(0, 0), 0xFF00FF00u);
    const auto noDoubleFile = Image::readNamed("plain", bundle, 2.0);   // PNG when no extension is given
    ASSERT_TRUE(noDoubleFile);
    EXPECT_EQ(noDoubleFile->scale(), 1.0);
    EXPECT_FALSE(Image::readNamed("../plain.png", bundle, 1.0));   // never outside the bundle
    EXPECT_FALSE(Image::readNamed("missing.png", bundle, 2.0));
    EXPECT_FALSE(Image::named(""));
    EXPECT_FALSE(Image::named("no-such-image-anywhere.png"));
}

// A bundle image is decoded when its pixels are first wanted; its header gives its size at once.
TEST(ImageTest, NamedImagesAreDecodedWhenTheirPixelsAreFirstWanted)
{
    const qbtest::TemporaryFolder folder;
    const auto write = [&](const platform::Data& bytes, const std::string& name) {
        ASSERT_TRUE(platform::FileManager::writeAtomically(bytes, folder.pathOf(name)).ok());
    };
    write(Image::filled(6, 4, 0xFF336699)->pngData(), "knob.png");
    const platform::Bundle bundle(folder.path());
    const auto knob = Image::readNamed("knob.png", bundle, 2.0);
    ASSERT_TRUE(knob);
    // The file changes after it was found: what is drawn is what the file holds when first drawn.
    write(Image::filled(6, 4, 0xFF112233)->pngData(), "knob.png");
    EXPECT_EQ(knob->size(), (platform::Size{6, 4}));
    EXPECT_FALSE(knob->isEmpty());
    const auto stretchable = knob->resizableImageWithCapInsets({1, 1, 1, 1});
    EXPECT_EQ(stretchable->scale(), 1.0);
    EXPECT_EQ(stretchable->pixelAt(5, 3), 0xFF112233u);
    EXPECT_EQ(knob->withScale(2.0)->size(), (platform::Size{3, 2}));

    // Several threads wanting the pixels at once all see them decoded once.
    write(Image::filled(6, 4, 0xFF445566)->pngData(), "shared.png");
    const auto shared = Image::readNamed("shared.png", bundle, 1.0);
    ASSERT_TRUE(shared);
    std::vector<std::uint32_t> seen(4, 0);
    std::vector<std::thread> readers;
    for (std::size_t index = 0; index < seen.size(); ++index)
        readers.emplace_back([&, index] { seen[index] = shared->pixelAt(static_cast<int>(index), 1); });
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(seen, std::vector<std::uint32_t>(4, 0xFF445566u));
}

// A resource whose header reads but whose pixels do not decode draws as nothing at its size,
// with one line; a file that is no image is not found at all.
TEST(ImageTest, ADamagedNamedImageDrawsAsNothingAtItsSize)
{
    const qbtest::TemporaryFolder folder;
    std::vector<std::uint8_t> png = Image::filled(40, 30, 0xFF00FF00)->pngData().vector();
    ASSERT_GT(png.size(), 60u);
    png.resize(png.size() - 20);   // the image data and its end cut off
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data(png), folder.pathOf("cut.png")).ok());
    folder.writeFile("text.png", "not an image at all");
    const platform::Bundle bundle(folder.path());

    EXPECT_FALSE(Image::readNamed("text.png", bundle, 1.0));
    const auto cut = Image::readNamed("cut.png", bundle, 1.0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), (platform::Size{40, 30}));
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_EQ(cut->pixelAt(39, 29), 0u);
    EXPECT_EQ(cut->pixelAt(0, 0), 0u);
    EXPECT_EQ(log.count("cut.png"), 1u);
    EXPECT_EQ(cut->pixelWidth(), 40);
}

}  // namespace

// A picture drawn between pixels at two places in turn (one picture on both decks) is
// resampled once for each place and then copied; one asked for at a place only once (an
// animation passing by) is never made to be kept, and does not push the two out.
TEST(ImageTest, APictureAskedForAtTwoPlacesInTurnIsKeptForBoth)
{
    const auto picture = platform::Image::filled(8, 8, 0xFF336699u);
    ASSERT_TRUE(picture);
    const auto at = [](double phase) {
        platform::detail::ImageVariant variant;
        variant.size = QSize(9, 9);
        variant.smooth = true;
        variant.phaseX = phase;
        return variant;
    };
    int made = 0;
    const auto ask = [&](double phase) {
        return !platform::detail::ImageAccess::keptVariant(*picture, at(phase), [&] {
                    ++made;
                    QImage pixels(9, 9, QImage::Format_ARGB32_Premultiplied);
                    pixels.fill(Qt::transparent);
                    return pixels;
                }).isNull();
    };
    // Each place asked for a first time: nothing kept yet, the caller draws it itself.
    EXPECT_FALSE(ask(0.25));
    EXPECT_FALSE(ask(0.75));
    // Asked again, each is made once and kept.
    EXPECT_TRUE(ask(0.25));
    EXPECT_TRUE(ask(0.75));
    EXPECT_EQ(made, 2);
    // A place passed once is not made; the two are still copied.
    EXPECT_FALSE(ask(0.5));
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(ask(0.25));
        EXPECT_TRUE(ask(0.75));
    }
    EXPECT_EQ(made, 2);
}
