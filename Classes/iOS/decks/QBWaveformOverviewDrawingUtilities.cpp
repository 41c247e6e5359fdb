/*
 * Renders a track's low-rate level samples into a bitmap context as bars mirrored about the
 * middle. A one-time step on the main thread builds the masks and publishes them through an atomic
 * pointer; drawings pick that pointer up and do without the masks if it is still null. A drawing
 * reduces groups of samples to bars in a half-height bitmap, colours them, and copies that bitmap
 * twice into the target. Partial data, marked as not normalized, get a plainer look, and the
 * return value tells the caller that more is needed.
 */
#include "Classes/iOS/decks/QBWaveformOverviewDrawingUtilities.h"

#include "Classes/core/HsvF.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/QBWaveDictionary.h"
#include "Classes/iOS/decks/QBWaveformArray.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

/// The process's masks: made on the main thread before the first drawing, read-only after.
struct OverviewMasks {
    bool slowDevice = false;
    platform::Ref<platform::Image> white;
    platform::Ref<platform::Image> colour;
    /// The colour mask's one-pixel columns, by x: each the look of one hue from root to tip.
    std::vector<platform::Ref<platform::Image>> columns;
};

std::atomic<const OverviewMasks*> sharedMasks{nullptr};

/// The upper half of a bundle image, a quarter of its size first on a slow device.
platform::Ref<platform::Image> upperHalfOf(const char* name, bool slowDevice)
{
    platform::Ref<platform::Image> image = QBImageUtilities::cgImageNamed(name);
    if (!image || image->isEmpty()) return nullptr;
    if (slowDevice)
        image = QBImageUtilities::copyCGImageResizedTo(image.get(), {std::floor(image->pixelWidth() / 4.0),
                                                                     std::floor(image->pixelHeight() / 4.0)});
    // Checked again, as a side under 4 pixels shrinks to 0.
    if (!image || image->isEmpty()) return nullptr;
    const double width = image->pixelWidth(), height = image->pixelHeight();
    return QBImageUtilities::copyCGImageFromCGImageFromRect(image.get(), {0.0, height / 2.0, width, height / 2.0});
}

}  // namespace

void QBWaveformOverviewDrawingUtilities::createMasksIfNeededOnMainThread()
{
    if (sharedMasks.load(std::memory_order_acquire)) return;
    auto* masks = new OverviewMasks;   // kept for the process, as the drawings may run to its end
    masks->slowDevice = !QBDeviceInfo::isDualCoreOrBetter();
    masks->white = upperHalfOf("maskeWhite.png", masks->slowDevice);
    masks->colour = upperHalfOf("maske-detail7-GL_new.png", masks->slowDevice);
    if (masks->colour)
        for (int x = 0; x < masks->colour->pixelWidth(); ++x)
            masks->columns.push_back(masks->colour->subImage({double(x), 0.0, 1.0, double(masks->colour->pixelHeight())}));
    // Stored last with release order, matching the acquire loads, so a background drawing that
    // sees the pointer also sees the filled masks.
    sharedMasks.store(masks, std::memory_order_release);
}

// Bytes are scaled by 255 (51 becomes 0.2), floats by the peak. An index past the data sets the
// flag and returns 0; the flag is not cleared here, so a caller can collect it over a group of
// samples.
float QBWaveformOverviewDrawingUtilities::sampleAtIndexFromData(std::uint64_t index, const QBPackedDataArrayProtocol& data,
                                                                bool normalized, float peak, bool& needingMoreData)
{
    if (normalized) {
        if (index >= data.countOfUnsignedChar()) {
            needingMoreData = true;
            return 0.0f;
        }
        return static_cast<float>(data.unsignedCharAtIndex(index)) / 255.0f;
    }
    if (index >= data.countOfFloat()) {
        needingMoreData = true;
        return 0.0f;
    }
    const float level = data.floatAtIndex(index) / peak;
    // A level that is not a number is no level.
    return std::isfinite(level) ? level : 0.0f;
}

bool QBWaveformOverviewDrawingUtilities::needsMoreDataAfterDrawingDetailWaveformInContext(platform::GraphicsContext* context,
                                                                                          QBTimeRange, float, float,
                                                                                          const platform::ValueDictionary& data)
{
    const platform::ValueDictionary& wave = dictionaryEntry(data, "waveSamplesInfo");
    const platform::ValueDictionary& colourInfo = dictionaryEntry(data, "waveColorsInfo");
    const bool normalized = valueEntry(wave, "lowRateWaveSamplesAreNormalized").toBool();
    if (!context) {
        platform::log("error");
        return !normalized;
    }
    const OverviewMasks* masks = sharedMasks.load(std::memory_order_acquire);
    const QBWaveformArray samples(valueEntry(wave, "lowRateWaveSamples"));
    // Bars are placed by this total, not by the samples present, so partial data fill the strip
    // from the left at their final positions.
    const std::uint64_t N = valueEntry(wave, "lowRateTotalNumSamples").toUInt64();
    const float peak = valueEntry(wave, "lowRateWavePeak").toFloat();
    const QBWaveformArray colours(valueEntry(colourInfo, "lowRateWaveColors"));
    const double K = valueEntry(colourInfo, "lowRateWaveTotalNumColors").toDouble();
    const bool slowDevice = masks && masks->slowDevice;

    const double W = context->pixelWidth();
    const double H = context->pixelHeight();
    const double half = std::floor(H / 2.0);
    const std::unique_ptr<platform::GraphicsContext> bars = platform::GraphicsContext::makeBitmap(W, half);
    if (!bars || N == 0) return !normalized;
    bars->setLineWidth(1.0);
    bars->setRoundLineCaps(false);
    bars->setBlendMode(platform::BlendMode::normal);
    platform::Ref<platform::Color> fill = platform::Color::white(1.0);

    // Samples per pixel. With 8000 samples on 1000 pixels s is 8, so g is 2 for final data, 4 for
    // partial data and 16 on a slow device. The lower limit of 1 keeps the loop below moving when
    // s is small.
    const double s = static_cast<double>(N) / W;
    std::uint64_t g = 1;
    if (normalized) {
        g = static_cast<std::uint64_t>(std::max(std::floor(s * 0.25), 1.0));
    } else {
        g = static_cast<std::uint64_t>(std::max(std::floor(s * 0.5), 1.0));
        fill = platform::Color::white(1.0, 0.5);
    }
    if (slowDevice) g = std::max<std::uint64_t>(g, static_cast<std::uint64_t>(std::ceil(2.0 * s)));
    bars->setFillColor(*fill);

    double previousX = 0.0;
    double previousHeight = half;
    double previousRoot = half;
    double lastFilledX = 0.0;
    for (std::uint64_t i = 0; i < N; i += g) {
        const double x = W * static_cast<double>(i) / static_cast<double>(N);
        float level = 0.0f;
        bool missing = false;
        // The loudest sample stands for the group, so short peaks survive. One sample past the
        // data marks the whole bar missing.
        for (std::uint64_t j = i; j < i + g && j < N; ++j)
            level = std::max(level, sampleAtIndexFromData(j, samples, normalized, peak, missing));
        if (missing) {
            // Past the data the next bar grows from the edge again.
            previousX = x;
            previousHeight = half;
            previousRoot = half;
            continue;
        }
        // The square root lifts quiet levels: with half = 50, a level of 0.25 gives 25 pixels
        // instead of 12. Silence still gives 2 through the 0.05 minimum, and the height is at
        // least 1.
        const double y = std::floor(std::max(half * std::max(std::sqrt(static_cast<double>(level)), 0.05), 1.0));
        platform::Path outline;
        outline.moveTo({previousX, previousHeight});
        outline.lineTo({previousX, previousRoot});
        outline.lineTo({x, 0.0});
        outline.lineTo({x, y});
        outline.closeSubpath();
        if (colours.exists()) {
            const double left = std::floor(previousX);
            // Whole pixels around the outline, so the clip and not the image decides the edges:
            // from 10.75 to 11.25 the rectangle covers 10 to 12.
            const platform::Rect bar{left, 0.0, std::ceil(x - left), std::max(previousHeight, y)};
            bars->saveState();
            bars->clipToPath(outline);
            if (normalized) {
                // Colours are spread evenly over the width: with K = 500 and W = 1000, x = 250
                // takes colour 125. An index past the list leaves the red default.
                const auto k = static_cast<std::uint64_t>(K * x / W);
                RgbF colour{1.0f, 0.0f, 0.0f, 1.0f};
                if (k < colours.countOfRGB565Colors()) colours.rgb565AtIndexRedGreenBlue(k, colour.red, colour.green, colour.blue);
                const HsvF hsv = QBRgbFToHsvF(colour);
                if (!slowDevice && masks && masks->white) {
                    bars->drawImage(*masks->white, bar);
                    // The hue layer fades with low saturation and lets the white one through: 0.02
                    // gives an opacity of 0.3, and from 1/15 up it is fully opaque.
                    bars->setAlpha(std::min(15.0 * hsv.saturation, 1.0));
                }
                if (masks && !masks->columns.empty()) {
                    // A hue of 1 would land one past the last column, hence the upper limit; with
                    // 256 columns a hue of 0.5 picks 128.
                    const auto column = std::min(static_cast<std::size_t>(std::max(hsv.hue, 0.0f) * masks->columns.size()),
                                                 masks->columns.size() - 1);
                    bars->drawImage(*masks->columns[column], bar);
                }
            } else {
                bars->fillRect(bar);
            }
            // Undoes the clip and the alpha; otherwise the next clip would be intersected with
            // this one and later bars would be cut away.
            bars->restoreState();
            lastFilledX = x;
        } else {
            // Without colours the levels still show, in the fill colour.
            bars->fillPath(outline);
            lastFilledX = x;
        }
        previousX = x;
        previousHeight = y;
        previousRoot = 0.0;
    }
    if (!normalized) {
        bars->setLineWidth(2.0);
        bars->setStrokeColor(*platform::Color::white(0.7, 0.5));
        platform::Path line;
        line.moveTo({std::max(lastFilledX - 1.0, 0.0), -0.5});
        // The line is 2 thick around y = -0.5, so it reaches half a pixel into the bitmap; with
        // its mirror image it marks the undrawn rest along the centre.
        line.lineTo({W, -0.5});
        bars->strokePath(line);
    }

    // The bars grow up from the middle of the cache and, mirrored, down from it.
    const platform::Ref<platform::Image> upper = bars->makeImage();
    context->drawImage(*upper, {0.0, H - half, W, half});
    context->saveState();
    // Flips the second copy about the line H - half. For H = 101 the copies cover 51 to 101 and 51
    // down to 1, leaving one row empty.
    context->translate(0.0, H - half);
    context->scale(1.0, -1.0);
    context->drawImage(*upper, {0.0, 0.0, W, half});
    context->restoreState();
    return !normalized;
}
