/*
 * Paints a stretch of waveform into a bitmap with levels across and time going up, and separately
 * lays a noise texture over a finished drawing. Construction cuts a mask image into rows one pixel
 * high. For each sample the drawing method reads a low and a high level, joins them to the
 * previous pair as a four-sided outline and fills it with the row chosen by the sample's hue, or
 * with white without colours; beat lines follow on top. Samples beyond the available data raise a
 * flag that becomes the return value, telling the caller that more data is needed.
 */
#include "Classes/iOS/decks/QBWaveformDetailDrawingUtilities.h"

#include "Classes/core/HsvF.h"
#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/QBWaveDictionary.h"
#include "Classes/iOS/decks/QBWaveformArray.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Path.h"

#include <algorithm>
#include <cmath>

QBWaveformDetailDrawingUtilities::QBWaveformDetailDrawingUtilities() : m_maske(newMaskeForImage("maske-detail.png"))
{
    if (!m_maske) return;
    const int height = m_maske->pixelHeight();
    // Rows are stored in reverse of the image's y: with a height of 256, m_rows[0] is the strip at
    // y = 255.
    for (int row = 0; row < height; ++row)
        m_rows.push_back(m_maske->subImage({0.0, double(height - 1 - row), double(m_maske->pixelWidth()), 1.0}));
}

QBWaveformDetailDrawingUtilities::~QBWaveformDetailDrawingUtilities() = default;

platform::Ref<platform::Image> QBWaveformDetailDrawingUtilities::newMaskeForImage(const char* name)
{
    const platform::Ref<platform::Image> image = QBImageUtilities::cgImageNamed(name);
    if (!image || image->isEmpty()) return nullptr;
    const double width = image->pixelWidth(), height = image->pixelHeight();
    const std::unique_ptr<platform::GraphicsContext> bitmap = QBImageUtilities::newCGBitmapContextOfSize({width, height});
    if (!bitmap) return nullptr;
    bitmap->drawImage(*image, {0.0, 0.0, width, height});
    return bitmap->makeImage();
}

// Turns either storage form into a level around 0. Bytes map 0 to -1 and 255 to 1; floats are
// divided by the peak, and a zero peak gives 0 through the finite test. The flag is raised but not
// cleared here, so one variable can gather the result of many calls.
float QBWaveformDetailDrawingUtilities::sampleAtIndexFromData(std::uint64_t index, const QBPackedDataArrayProtocol& data,
                                                              bool normalized, float peak, bool& needingMoreData)
{
    if (normalized) {
        if (index >= data.countOfUnsignedChar()) {
            needingMoreData = true;
            return 0.0f;
        }
        return static_cast<float>(data.unsignedCharAtIndex(index)) / 255.0f * 2.0f - 1.0f;
    }
    if (index >= data.countOfFloat()) {
        needingMoreData = true;
        return 0.0f;
    }
    const float level = data.floatAtIndex(index) / peak;
    return std::isfinite(level) ? level : 0.0f;
}

bool QBWaveformDetailDrawingUtilities::needsMoreDataAfterDrawingDetailWaveformInContext(
    platform::GraphicsContext* context, QBTimeRange timeRange, float, float songDuration,
    const platform::ValueDictionary& data) const
{
    // False here means only that more data would not help, since nothing was drawn.
    if (!context) {
        platform::log("error");
        return false;
    }
    const platform::ValueDictionary& wave = dictionaryEntry(data, "waveSamplesInfo");
    const platform::ValueDictionary& colourInfo = dictionaryEntry(data, "waveColorsInfo");
    const QBWaveformArray maxima(valueEntry(wave, "normalRateWaveSamplesMax"));
    const QBWaveformArray minima(valueEntry(wave, "normalRateWaveSamplesMin"));
    const double N = valueEntry(wave, "normalRateTotalNumSamplesMaxMin").toDouble();
    const float peak = valueEntry(wave, "normalRateWaveSamplesPeak").toFloat();
    const bool normalized = valueEntry(wave, "normalRateWaveSamplesAreNormalized").toBool();
    const QBWaveformArray colours(valueEntry(colourInfo, "normalRateWaveSamplesColors"));
    const double K = valueEntry(colourInfo, "normalRateTotalNumSamplesColors").toDouble();

    const double Wc = context->pixelWidth(), Hc = context->pixelHeight();
    const double D = songDuration;
    double i0 = 0.0, i1 = 0.0;
    // Converts seconds to sample positions. 18000 samples over 100 seconds turn 10 to 14 seconds
    // into 1800 to 2520. If either factor is 0 both ends stay 0 and the sample loop is skipped,
    // while beats can still be drawn.
    if (N * D > 0.0) {
        i0 = timeRange.start / D * N;
        i1 = timeRange.end / D * N;
    }
    context->setLineWidth(1.0);
    context->setRoundLineCaps(false);
    context->setBlendMode(platform::BlendMode::normal);
    context->setFillColor(*platform::Color::white(1.0));
    bool missing = false;
    double previousMin = Wc / 2.0, previousMax = Wc / 2.0, previousY = 0.0;
    for (double i = i0; i < i1; i += 1.0) {
        // Outside the song only the height advances, so the first real sample starts at its own
        // place instead of stretching from the bottom. This happens when the range begins before
        // time 0.
        if (i < 0.0 || i > N - 1.0) {
            previousY = Hc * (i + 1.0 - i0) / (i1 - i0);
            continue;
        }
        const auto index = static_cast<std::uint64_t>(i);
        const float high = sampleAtIndexFromData(index, maxima, normalized, peak, missing);
        const float low = sampleAtIndexFromData(index, minima, normalized, peak, missing);
        const double y = std::floor(Hc * (i + 1.0 - i0) / (i1 - i0));
        const double xMin = std::floor(Wc * (low + 1.0) / 2.0);
        // At least one pixel wide, so silence stays visible as a line. In a width of 100, levels
        // -0.5 and 0.5 give 25 and 75, and two zeros give 50 and 51.
        const double xMax = std::floor(std::max(Wc * (high + 1.0) / 2.0, xMin + 1.0));
        platform::Path outline;
        // Starts from the previous sample's edge, so neighbouring outlines share a side and leave
        // no gap.
        outline.moveTo({previousMax, previousY});
        outline.lineTo({previousMin, previousY});
        outline.lineTo({xMin, y});
        outline.lineTo({xMax, y});
        outline.closeSubpath();
        // Scales the sample position to the colour list, which may have another length: sample 505
        // of 1000 uses colour 50 of 100.
        const auto c = static_cast<std::uint64_t>(K * i / N);
        if (colours.exists()) {
            if (c >= colours.countOfRGB565Colors()) continue;   // the previous edge stays
            RgbF colour{0.0f, 0.0f, 0.0f, 1.0f};
            colours.rgb565AtIndexRedGreenBlue(c, colour.red, colour.green, colour.blue);
            const HsvF hsv = QBRgbFToHsvF(colour);
            // Clipping narrows the existing clip, so without the save and restore each sample
            // would be confined to the ones before it.
            context->saveState();
            context->clipToPath(outline);
            if (!m_rows.empty()) {
                // Hues from 0.6 upwards share one row because of the cap. With 256 rows, hue 0.5
                // gives 192 and hue 0.8 gives 230.
                const auto row = std::min(static_cast<std::size_t>(std::min(hsv.hue * 1.5f, 0.9f) * m_rows.size()),
                                          m_rows.size() - 1);
                // The row is stretched over the outline's bounding box, and the clip trims it to
                // the slanted sides.
                const double left = std::min(previousMin, xMin);
                const double right = std::max(previousMax, xMax);
                context->drawImage(*m_rows[row], {left, previousY, right - left, y - previousY});
            }
            context->restoreState();
        } else {
            // Without colours the levels still show, in white.
            context->fillPath(outline);
        }
        previousMin = xMin;
        previousMax = xMax;
        previousY = y;
    }

    const platform::Value beatsInfo = valueEntry(data, "beatsInfo");
    // The span is a divisor below, so an empty range draws no beats.
    if (beatsInfo.isDictionary() && timeRange.end > timeRange.start) {
        const platform::ValueArray& beats = beatsInfo["beats"].asArray();
        const std::int64_t F = beatsInfo["firstDownBeatIndex"].toInt64();
        const std::int64_t S = beatsInfo["timeSignatureIndex"].toInt64();
        for (std::size_t k = 0; k < beats.size(); ++k) {
            const double beat = beats[k].toDouble();
            if (beat < timeRange.start) continue;
            // Stopping at the first beat past the range relies on the beats being in ascending
            // order.
            if (beat >= timeRange.end) break;
            const auto index = static_cast<std::int64_t>(k);
            // With first downbeat 2 and 4 beats per bar, beats 2, 6 and 10 are bright. Zero beats
            // per bar marks only the first downbeat and avoids a remainder by zero.
            const bool downbeat = index >= F && (S == 0 ? index == F : (index - F) % S == 0);
            context->setFillColor(*platform::Color::white(downbeat ? 1.0 : 0.5));
            const double y = (beat - timeRange.start) / (timeRange.end - timeRange.start) * Hc;
            context->fillRect({0.0, y, Wc, 2.0});
        }
    }
    return missing;
}

platform::Ref<platform::Image> QBWaveformDetailDrawingUtilities::noiseOverlayImageForSize(platform::Size size)
{
    // One image is kept, for the last size built. Asking for another size replaces it.
    if (m_noiseOverlayRef && m_noiseOverlayRef->pixelWidth() == static_cast<int>(size.width) &&
        m_noiseOverlayRef->pixelHeight() == static_cast<int>(size.height))
        return m_noiseOverlayRef;
    const std::unique_ptr<platform::GraphicsContext> bitmap = QBImageUtilities::newCGBitmapContextOfSize(size);
    if (!bitmap) return nullptr;
    bitmap->clearRect({0.0, 0.0, size.width, size.height});
    if (const auto noise = QBImageUtilities::cgImageNamed("QBWaveformNoiseImage.jpg"))
        bitmap->drawImage(*noise, {0.0, 0.0, size.width, size.height});
    // The empty test also protects the tiling loops, which would never advance with a tile size of
    // 0.
    if (const auto overlay = QBImageUtilities::cgImageNamed("QBWaveformOverlayImage.jpg"); overlay && !overlay->isEmpty()) {
        bitmap->setAlpha(0.2);
        const double tileWidth = overlay->pixelWidth(), tileHeight = overlay->pixelHeight();
        for (double y = 0.0; y < size.height; y += tileHeight)
            for (double x = 0.0; x < size.width; x += tileWidth) bitmap->drawImage(*overlay, {x, y, tileWidth, tileHeight});
    }
    m_noiseOverlayRef = bitmap->makeImage();
    return m_noiseOverlayRef;
}

void QBWaveformDetailDrawingUtilities::drawDetailWaveformEffectsWithSize(platform::Size size, float,
                                                                         platform::GraphicsContext& context)
{
    // Copied before the next step overwrites the colours, because the multiply pass needs the
    // original drawing.
    const platform::Ref<platform::Image> kept = context.makeImage();
    const platform::Ref<platform::Image> overlay = noiseOverlayImageForSize(size);
    if (!overlay) return;
    const platform::Rect all{0.0, 0.0, size.width, size.height};
    // Source-in keeps the noise only where the context already has coverage. Multiplying by the
    // copy then brings the waveform's colours back.
    context.setBlendMode(platform::BlendMode::sourceIn);
    context.drawImage(*overlay, all);
    context.setBlendMode(platform::BlendMode::multiply);
    context.drawImage(*kept, all);
    // Restored so that later drawing into the caller's context is not multiplied.
    context.setBlendMode(platform::BlendMode::normal);
}
