/*
 * Draws a stretch of a song as a coloured waveform strip with OpenGL ES 1 and turns touches on it
 * into beat-region bounces or seeks. A frame enters at drawInRect, which moves the two animated
 * factors one step and hands a whole-pixel rectangle on; the provider's data is then taken into
 * members, a window of time and a marker position are chosen, and the envelope is drawn with the
 * marks over it. Detail mode 0 scrolls the song past the marker, while the other mode holds one
 * bar still and moves the marker through it. The time shown comes from willDraw, which has to run
 * before a frame for the picture to advance.
 */
#include "Classes/iOS/decks/QBWaveformDetailGLOnly.h"

#include "Classes/core/HsvF.h"
#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/QBGLUtilities.h"
#include "Classes/iOS/decks/QBWaveformArray.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformUtilities.h"

#include "Platform/Foundation/Log.h"
#include "Platform/GL/GLBlending.h"
#include "Platform/UI/Image.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// The factors run between 1 and 2 and move by this step per drawn frame, so a full change takes
// about six frames, whatever time those take.
constexpr float kFactorStep = 1.0f / 6.0f;

// The mark colours carry straight alpha, not premultiplied, and so need the GL_SRC_ALPHA blending
// that the mark methods set before drawing.
constexpr RgbF kBeatColor{0.7f, 0.7f, 0.7f, 0.45f};
constexpr RgbF kHorizontalBeatColor{0.7f, 0.7f, 0.7f, 0.1f};
constexpr RgbF kDownBeatColor{1.0f, 1.0f, 0.7f, 0.65f};
constexpr RgbF kHorizontalDownBeatColor{1.0f, 1.0f, 0.7f, 0.25f};
constexpr RgbF kSliceModeBeatColor{0.7f, 0.7f, 0.8f, 0.5f};
constexpr RgbF kLoopSetColor{0.6f, 0.6f, 0.9f, 0.8f};
constexpr RgbF kLoopBeingSetColor{0.5f, 0.5f, 0.5f, 0.9f};
constexpr RgbF kRecordingColor{0.9f, 0.1f, 0.1f, 0.8f};
constexpr RgbF kSliceFlashColor{0.7f, 0.7f, 0.7f, 0.6f};
constexpr RgbF kWhite{1.0f, 1.0f, 1.0f, 1.0f};

RgbF scaled(RgbF color, float factor)
{
    return {color.red * factor, color.green * factor, color.blue * factor, color.alpha * factor};
}

/// The song's bar without a beat grid: four beats at its tempo, or two seconds without one.
float barWithoutBeats(float bpm)
{
    // At 120 beats a minute this is 4 / 2 = 2 seconds. A tempo of 0 is caught first because it
    // would make the division infinite.
    return bpm == 0.0f ? 2.0f : 4.0f / (bpm / 60.0f);
}

/// A sample as a level from -1 to 1, or 0 where it is missing or not a number.
float levelOf(const QBWaveformArray& data, std::int64_t index, bool normalized)
{
    if (index < 0) return 0.0f;
    const auto at = static_cast<std::uint64_t>(index);
    float value = 0.0f;
    if (normalized) {
        if (at >= data.countOfUnsignedChar()) return 0.0f;
        // Byte 0 becomes -1 and byte 255 becomes 1; no byte gives exactly 0, since 127 lands at
        // about -0.004.
        value = static_cast<float>(data.unsignedCharAtIndex(at)) * 2.0f / 255.0f - 1.0f;
    } else {
        if (at >= data.countOfFloat()) return 0.0f;
        value = data.floatAtIndex(at);
    }
    // An infinite sample would otherwise go through the column's maximum or minimum into the
    // vertex positions.
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

const platform::ClassInfo& QBWaveformDetailGLOnly::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBWaveformDetailGLOnly>("QBWaveformDetailGLOnly", QBWaveformProtocol::staticClassInfo());
    return info;
}

QBWaveformDetailGLOnly::QBWaveformDetailGLOnly(const QBWaveformStatus& status)
    : m_detailMode(status.selfMode),
      m_otherWaveformDetailMode(status.othersMode),
      m_toolsOpen(status.selfToolsOpen),
      m_otherWaveformToolsOpen(status.othersToolsOpen)
{
    // Without animation the factors jump to their end values, so a view made with its tools
    // already open starts in its final layout instead of sliding into it.
    updateModesAnimated(false);
}

// The mask texture goes with the view's context.
QBWaveformDetailGLOnly::~QBWaveformDetailGLOnly() = default;

void QBWaveformDetailGLOnly::setDataProvider(platform::Ref<QBWaveformDataProvider> provider)
{
    m_waveformDataProvider = std::move(provider);
}

// Call this when the song's data is replaced: it drops the columns kept from earlier frames and
// lets a range fault be logged once more.
void QBWaveformDetailGLOnly::invalidateCacheAndCurrentDrawing()
{
    // A new song may log a range fault of its own again.
    m_loggedRangeError = false;
    m_columnCache.invalidate();
}

void QBWaveformDetailGLOnly::willDraw(platform::DisplayLink*)
{
    if (!m_waveformDataProvider) return;
    // The time is fixed here and not while drawing, so the window, the marker and a touch that
    // seeks all work from the same moment.
    m_currentTime = m_useSecondaryTime ? m_waveformDataProvider->secondaryMarkerTime() : m_waveformDataProvider->currentTime();
    m_didGetWillDraw = true;
}

// Modes ---------------------------------------------------------------------------------------

void QBWaveformDetailGLOnly::setDetailMode(std::int32_t mode)
{
    // std::exchange stores the new mode and returns the old one, so setting the same mode again
    // starts no update. The three setters below work the same way.
    if (std::exchange(m_detailMode, mode) != mode) updateModesAnimated(true);
}

void QBWaveformDetailGLOnly::setOtherWaveformDetailMode(std::int32_t mode)
{
    if (std::exchange(m_otherWaveformDetailMode, mode) != mode) updateModesAnimated(true);
}

void QBWaveformDetailGLOnly::setWaveformToolsOpen(bool open)
{
    if (std::exchange(m_toolsOpen, open) != open) updateModesAnimated(true);
}

void QBWaveformDetailGLOnly::setOtherWaveformToolsOpen(bool open)
{
    if (std::exchange(m_otherWaveformToolsOpen, open) != open) updateModesAnimated(true);
}

void QBWaveformDetailGLOnly::updateModesAnimated(bool animated)
{
    updateMarkerStatusAnimated(animated);
    updateWaveformSizeAnimated(animated);
}

void QBWaveformDetailGLOnly::updateMarkerStatusAnimated(bool animated)
{
    // The marker moves aside when this waveform's own tools are open, or when the other waveform's
    // are open while that one is in mode 0. In mode 0 here the marker then goes from the middle to
    // a quarter of the width.
    setAdjustMarkerAnimated(m_toolsOpen || (m_otherWaveformToolsOpen && m_otherWaveformDetailMode == 0), animated);
}

void QBWaveformDetailGLOnly::updateWaveformSizeAnimated(bool animated)
{
    // Compression applies just in mode 1 with the tools open; drawInRect divides the width by the
    // factor, so the strip ends at half its width.
    setCompressViewAnimated(m_toolsOpen && m_detailMode == 1, animated);
}

void QBWaveformDetailGLOnly::setCompressViewAnimated(bool compress, bool animated)
{
    m_compressView = compress;
    // When animated, just the target is stored, and drawInRect walks the factor towards it frame
    // by frame. The marker factor is handled in the same way.
    if (!animated) m_compressionFactor = compress ? 2.0f : 1.0f;
}

void QBWaveformDetailGLOnly::setAdjustMarkerAnimated(bool adjust, bool animated)
{
    m_adjustMarker = adjust;
    if (!animated) m_adjustMarkerFactor = adjust ? 2.0f : 1.0f;
}

void QBWaveformDetailGLOnly::increaseCompressionFactor() noexcept
{
    // The clamp absorbs the rounding of repeated sixths, so the factor comes to rest at exactly 2,
    // as its counterpart below rests at exactly 1.
    m_compressionFactor = std::min(m_compressionFactor + kFactorStep, 2.0f);
}

void QBWaveformDetailGLOnly::decreaseCompressionFactor() noexcept
{
    m_compressionFactor = std::max(m_compressionFactor - kFactorStep, 1.0f);
}

void QBWaveformDetailGLOnly::increaseMarkerFactor() noexcept
{
    m_adjustMarkerFactor = std::min(m_adjustMarkerFactor + kFactorStep, 2.0f);
}

void QBWaveformDetailGLOnly::decreaseMarkerFactor() noexcept
{
    m_adjustMarkerFactor = std::max(m_adjustMarkerFactor - kFactorStep, 1.0f);
}

bool QBWaveformDetailGLOnly::isSliceModeValidForDrawing() const
{
    // Mode 1 alone is not enough: without beats sliceModeBar still shows a bar from the tempo, but
    // no quarter of it is highlighted or flashed.
    if (m_detailMode != 1 || !m_waveformDataProvider) return false;
    const auto beats = m_waveformDataProvider->beats();
    return beats && !beats->empty();
}

std::int32_t QBWaveformDetailGLOnly::activeRegionInSliceModeForMarkerPosition(float m) noexcept
{
    // Just above 0.24, 0.49 and 0.74: a float of exactly 0.24 still falls in the first region.
    const double position = m;
    // The limits lie about 0.01 before the true quarters, so the next region becomes active
    // slightly early: a marker at 0.245 is already in region 1, whose drawn quarter starts at
    // 0.25.
    if (position < 0.24000000022351742) return 0;
    if (position < 0.4900000002235174) return 1;
    if (position < 0.7400000002235174) return 2;
    return 3;
}

bool QBWaveformDetailGLOnly::hasEnoughElementsToDraw() const
{
    // The comparison is written as a negation so that a duration that is not a number is rejected
    // along with zero and negative ones.
    if (!m_waveformDataProvider || !(m_waveformDataProvider->songDuration() > 0.0f)) return false;
    // The dictionaries read here are the ones stored by takeFrameData, so that has to run first;
    // otherwise the answer is about the previous frame's data.
    if (m_frameWave["normalRateTotalNumSamplesMaxMin"].toUInt64() == 0) return false;
    if (m_frameColors["normalRateTotalNumSamplesColors"].toUInt64() == 0) return false;
    return QBWaveformArray(m_frameWave["normalRateWaveSamplesMax"]).exists() &&
           QBWaveformArray(m_frameWave["normalRateWaveSamplesMin"]).exists() &&
           QBWaveformArray(m_frameColors["normalRateWaveSamplesColors"]).exists();
}

// The frame --------------------------------------------------------------------------------------

void QBWaveformDetailGLOnly::takeFrameData()
{
    // The envelope, the beat marks and sliceModeBar read these members instead of asking the
    // provider again, which keeps them on the same data within a frame.
    m_frameWave = m_waveformDataProvider->currentWaveDictionary();
    m_frameColors = m_waveformDataProvider->currentWaveColorsDictionary();
    m_frameBeats = m_waveformDataProvider->beats();
}

void QBWaveformDetailGLOnly::drawInRect(const platform::Rect& rect, float, bool isRetina, QBEyePosition eye)
{
    if (!m_waveformDataProvider) return;
    m_isRetina = isRetina;
    // The factors advance even if there turns out to be too little data to draw, so a layout
    // change is not held up by a song that is still loading.
    if (m_compressView) increaseCompressionFactor();
    else decreaseCompressionFactor();
    if (m_adjustMarker) increaseMarkerFactor();
    else decreaseMarkerFactor();
    initGL();
    const float c = m_compressionFactor;
    // The strip is put on whole pixels because a vertex column stands for one pixel column. A
    // width of 320 at factor 1.5 becomes 213, and at factor 2 it becomes 160.
    drawWithOpenglInRect({std::ceil(static_cast<float>(rect.x)), std::ceil(static_cast<float>(rect.y)),
                          std::floor(static_cast<float>(rect.width) / c), std::floor(static_cast<float>(rect.height))},
                         isRetina, eye);
}

// Finds the bar that holds t and writes to markerPosition how far t has come through it as a
// fraction. It needs the provider and the beats taken by takeFrameData.
QBTimeRange QBWaveformDetailGLOnly::sliceModeBar(float t, float& markerPosition) const
{
    const std::int64_t f = m_waveformDataProvider->firstDownBeatIndex();
    const std::int64_t n = m_waveformDataProvider->timeSignatureIndex();
    QBTimeRange bar;
    // A grid without beats, or without whole bars, shows the bar of the song's tempo.
    if (!m_frameBeats || n <= 0 || f < 0) {
        const float length = barWithoutBeats(m_waveformDataProvider->bpm());
        // With a bar of 2 seconds and t at 5.3, the bar runs from 4 to 6 and the marker lands at
        // 0.65. Bars are counted from the song's start here.
        const float start = t - std::fmod(t, length);
        bar = {start, start + length};
    } else {
        const std::vector<double>& beats = *m_frameBeats;
        const auto count = static_cast<std::int64_t>(beats.size());
        const auto at = [&beats](std::int64_t index) { return static_cast<float>(beats[static_cast<std::size_t>(index)]); };
        // Steps from the first downbeat in whole bars to the first bar start after t. With beats
        // 0.5 apart from 0, n = 4 and t = 5.3, k stops at beat 12 (6.0) and p is beat 8 (4.0). The
        // added 0.001 lets a time that falls a hair short of a downbeat through rounding count as
        // the new bar, with a marker just below 0.
        std::int64_t k = f;
        while (k < count && at(k) < t + 0.001f) k += n;
        const std::int64_t p = k - n;
        // Outside the grid a neighbouring bar lends its length. With beats 0.5 apart, the first
        // downbeat at 1.0 and n = 4, a time before it gets the bar from -1.0 to 1.0; after the
        // last downbeat the length of the bar before it is used again.
        if (p < f) bar = {at(f) - (at(f + n) - at(f)), at(f)};
        else if (k < count) bar = {at(p), at(k)};
        else bar = {at(p), at(p) + (at(p) - at(p - n))};
    }
    markerPosition = static_cast<float>((t - bar.start) / (bar.end - bar.start));
    return bar;
}

void QBWaveformDetailGLOnly::drawWithOpenglInRect(const platform::Rect& rect, bool isRetina, QBEyePosition eye)
{
    // This must come before the check below, which looks at the members filled here.
    takeFrameData();
    if (!hasEnoughElementsToDraw()) return;
    // Covers drawing before the display link has first called willDraw. After that the stored time
    // is used as it is.
    if (!m_didGetWillDraw) willDraw(nullptr);
    m_eye = eye;
    const auto t = static_cast<float>(m_currentTime);
    const float S = m_waveformDataProvider->tempo();
    const float L = m_waveformDataProvider->songDuration();
    const auto w = static_cast<float>(rect.width);
    QBTimeRange range;
    float m = 0.5f;
    if (m_detailMode == 0) {
        // The window's length grows with the width, so the time per column does not depend on it:
        // S / 240 seconds, or half that on a retina screen. At tempo 1, a width of 960 shows 4
        // seconds, or 2 on retina.
        float V = S * w / 240.0f;
        if (isRetina) V /= 2.0f;
        float r = 0.0f;
        const float z = m_dynamicZoomFactor;
        m_frameFirstColumn.reset();
        if (z == 1.0f) {
            // Rounding the time down to a whole column makes the picture move by full pixels,
            // which is what allows columns of the last frame to be used again.
            r = t - std::fmod(t, V / w);
            // The window starts at a whole column of the song: the columns move with it.
            m_frameFirstColumn = std::llround(static_cast<double>(r) / static_cast<double>(V / w));
            m_frameSecondsPerColumn = V / w;
        } else {
            V = V / std::max(z, 0.01f);
            // Zooming out moves t from the window's centre towards its share of the song. With m
            // at 0.5, t sits at z / 2 + (t / L) × (1 − z) of the width: for z = 0.5 and t a fifth
            // into the song, that is 0.25 + 0.1 = 0.35. No first column is set, so the cache is
            // left out.
            r = t - (z / 2.0f + (t / L) * (1.0f - z) - 0.5f) * V;
        }
        // Factor 1 puts the marker at 0.5 and factor 2 at 0.25, which leaves three quarters of the
        // window for what comes next.
        m = 0.5f / m_adjustMarkerFactor;
        range = {r - V * m, r + V * (1.0f - m)};
    } else {
        m_frameFirstColumn.reset();
        range = sliceModeBar(t, m);
    }
    m_lastTimeRange = range;
    m_lastMarkerPosition = m;
    drawWaveformForTimeRange(range, rect, isRetina, m);
}

void QBWaveformDetailGLOnly::drawWaveformForTimeRange(QBTimeRange range, const platform::Rect& rect, bool, float markerPosition)
{
    // The order is the stacking: the envelope lies at the bottom, the marks blend over it and the
    // marker comes last so that nothing here covers it. With the secondary time, drawing ends
    // after the beats.
    drawWaveformInTimeRange(range, rect, isSliceModeValidForDrawing(), markerPosition);
    drawBeatsForTimeRange(range, rect);
    if (m_useSecondaryTime) return;
    drawLoopRegionsForTimeRange(range, rect);
    drawBeatsFlashingInSliceModeForTimeRange(range, rect, markerPosition);
    drawCuepointsForTimeRange(range, rect);
    drawMarkerInDrawingRect(rect, markerPosition, 1.0f);
}

// The envelope ------------------------------------------------------------------------------------

void QBWaveformDetailGLOnly::drawWaveformInTimeRange(QBTimeRange range, const platform::Rect& rect,
                                                     bool highlightMarkerRegion, float markerPosition)
{
    const double a = range.start, b = range.end;
    const float L = m_waveformDataProvider->songDuration();
    const float rate = m_frameWave["normalRateWaveFinalSampleRate"].toFloat();
    const float colourRate = m_frameColors["normalRateSampleRate"].toFloat();
    const bool normalized = m_frameWave["normalRateWaveSamplesAreNormalized"].toBool();
    const QBWaveformArray maxima(m_frameWave["normalRateWaveSamplesMax"]);
    const QBWaveformArray minima(m_frameWave["normalRateWaveSamplesMin"]);
    const QBWaveformArray colours(m_frameColors["normalRateWaveSamplesColors"]);
    const auto stored = static_cast<float>(normalized ? maxima.countOfUnsignedChar() : maxima.countOfFloat());
    // The usable samples end at the stored data or at the song's end, whichever comes first: 200
    // seconds at 100 samples a second with 18000 stored gives 18000.
    const float N = std::min(stored, L * rate);

    // The last test is negated so that a rate of 0 or one that is not a number also ends up here,
    // as well as an empty or reversed window.
    if (a > L || b < 0.0 || !(a * rate < b * rate)) {
        // A fault of the data, not of the frame: logged once a song.
        if (!std::exchange(m_loggedRangeError, true))
            platform::log("ERROR:wrong range parameters. Timerange from:=%f, to:=%f, samplesRate =%f, songDuration = %f", a, b,
                          rate, L);
        return;
    }

    const auto W = static_cast<std::int64_t>(rect.width);
    if (W <= 0) return;
    const auto columns = static_cast<std::size_t>(W);
    // Two vertices per column, bottom then top, take 6 coordinates, 4 texture values and 8 colour
    // values. The buffers are kept between frames and change size just with the width.
    if (m_verticesArray.size() != columns * 6) m_verticesArray.assign(columns * 6, 0.0f);
    if (m_texturesCoordsArray.size() != columns * 4) m_texturesCoordsArray.assign(columns * 4, 0.0f);
    if (m_colorsArray.size() != columns * 8) m_colorsArray.assign(columns * 8, 0.0f);

    // The samples the window covers, as levels.
    const auto i0 = static_cast<std::int64_t>(std::min<double>(N, std::max(a * rate, 0.0)));
    // The end is exclusive, and the added 1 brings in the sample in which the window ends:
    // positions 100.5 to 200.5 give 100 up to 201, so the last column's sample 200 passes the j1 <
    // i1 test below.
    const auto i1 = static_cast<std::int64_t>(std::max<double>(static_cast<double>(i0), std::min<double>(b * rate + 1.0, N)));
    const auto windowLength = static_cast<std::size_t>(std::max<std::int64_t>(i1 - i0, 0));
    m_maxSamples.resize(windowLength);
    m_minSamples.resize(windowLength);
    const float peak = m_frameWave["normalRateWaveSamplesPeak"].toFloat();
    for (std::size_t k = 0; k < windowLength; ++k) {
        const std::int64_t index = i0 + static_cast<std::int64_t>(k);
        float high = levelOf(maxima, index, normalized);
        float low = levelOf(minima, index, normalized);
        if (m_shouldDrawSymmetric) {
            // The symmetric form mirrors the larger of the two distances from 0. Float samples are
            // also divided by the peak here, with 1 in its place if it is 0 or not finite;
            // normalized bytes already lie between -1 and 1.
            high = std::max(std::fabs(high), std::fabs(low));
            if (!normalized) high /= peak == 0.0f || !std::isfinite(peak) ? 1.0f : peak;
            low = -high;
        }
        m_maxSamples[k] = high;
        m_minSamples[k] = low;
    }

    // These positions are not clamped, unlike i0 and i1, so a column keeps its place in time when
    // the window reaches past either end of the song.
    const double s0 = a * rate, s1 = b * rate;
    // The envelope takes the middle 60 percent of the height: level -1 lies at 0.2 of it and level
    // 1 at 0.8.
    const float base = static_cast<float>(rect.y + 0.2 * rect.height);
    const float H = static_cast<float>(0.6 * rect.height);
    const float middle = static_cast<float>(rect.y + 0.5 * rect.height);
    std::int64_t firstData = -1;
    std::int64_t lastData = -1;
    std::int64_t previousColourIndex = -1;
    float row = 0.0f;
    for (std::int64_t i = 0; i < W; ++i) {
        // A column covers its samples up to and including the first of the next one, so neighbours
        // share a sample and no peak falls between them. With s0 = 100, s1 = 500 and a width of
        // 200, column 3 takes samples 106 to 108.
        const auto j0 = static_cast<std::int64_t>(s0 + (s1 - s0) * static_cast<double>(i) / rect.width);
        const auto j1 = static_cast<std::int64_t>(s0 + (s1 - s0) * static_cast<double>(i + 1) / rect.width);
        float top = 0.0f;
        float bottom = 0.0f;
        // A column counts as having data just when its whole span is available; a partly filled
        // one would change its shape as more samples arrive.
        if (j0 >= 0 && static_cast<float>(j1) < N && j0 >= i0 && j1 < i1) {
            // Starting from the opposite limits lets the first sample replace both values.
            top = -1.0f;
            bottom = 1.0f;
            for (std::int64_t j = j0; j <= j1; ++j) {
                const auto k = static_cast<std::size_t>(j - i0);
                top = std::max(top, m_maxSamples[k]);
                bottom = std::min(bottom, m_minSamples[k]);
            }
            if (firstData < 0) firstData = i;
            lastData = i;
        }

        const auto colourIndex = static_cast<std::int64_t>(colourRate * (a + (b - a) * static_cast<double>(i) / rect.width));
        // The colours have a sample rate of their own, so adjacent columns may share one; the hue
        // is then worked out once. An index outside the colours leaves the default red.
        if (colourIndex != previousColourIndex) {
            RgbF colour{1.0f, 0.0f, 0.0f, 1.0f};
            if (colourIndex >= 0 && static_cast<std::uint64_t>(colourIndex) < colours.countOfRGB565Colors())
                colours.rgb565AtIndexRedGreenBlue(static_cast<std::uint64_t>(colourIndex), colour.red, colour.green,
                                                  colour.blue);
            // The hue picks the height in the mask texture: 0.4 gives 0.6, and from 0.6 upwards it
            // stays at 0.9.
            row = std::min(1.5f * QBRgbFToHsvF(colour).hue, 0.9f);
            previousColourIndex = colourIndex;
        }

        float low = base + H * (bottom + 1.0f) / 2.0f;
        const float high = base + H * (top + 1.0f) / 2.0f;
        // A silent column still gets a height of 2. This also keeps the divisor of depth above
        // zero.
        low = std::min(low, high - 2.0f);
        // Each vertex moves along its line of sight by the band's height over the column's:
        // the projection keeps it in place, and the texture is weighted by the column's height.
        const float depth = H / (high - low);
        float* vertex = &m_verticesArray[static_cast<std::size_t>(i) * 6];
        const auto x = static_cast<float>(i);
        const float points[2][2] = {{x, low}, {x, high}};
        for (int corner = 0; corner < 2; ++corner) {
            vertex[3 * corner + 0] = m_eye.x + (points[corner][0] - m_eye.x) * depth;
            vertex[3 * corner + 1] = m_eye.y + (points[corner][1] - m_eye.y) * depth;
            vertex[3 * corner + 2] = m_eye.z + (0.0f - m_eye.z) * depth;
        }
        float* coordinates = &m_texturesCoordsArray[static_cast<std::size_t>(i) * 4];
        coordinates[0] = 0.0f;
        coordinates[1] = row;
        coordinates[2] = 1.0f;
        coordinates[3] = row;
    }

    // Before the first column with data, and from the last one on, the strip is its centre line.
    for (std::int64_t i = 0; i < W; ++i) {
        // The last column with data is flattened too, hence the strict comparison; the count of
        // valid columns given to the cache further down leaves it out for that reason.
        if (firstData >= 0 && i >= firstData && i < lastData) continue;
        float* vertex = &m_verticesArray[static_cast<std::size_t>(i) * 6];
        const auto x = static_cast<float>(i);
        const float flat[6] = {x, middle, 0.0f, x, middle, 0.0f};
        std::copy(flat, flat + 6, vertex);
    }

    if (highlightMarkerRegion) {
        std::fill(m_colorsArray.begin(), m_colorsArray.end(), 1.0f);
        const std::int32_t region = activeRegionInSliceModeForMarkerPosition(markerPosition);
        // The bright part is a quarter of the width around the region's centre. For W = 800 and
        // region 2 the centre is 500, and columns 401 to 599 keep full colour while the rest drop
        // to 0.2.
        const auto centre = static_cast<std::int64_t>(static_cast<double>(W) * (region * 0.25 + 0.125));
        const std::int64_t left = centre - W / 8;
        const std::int64_t right = centre + W / 8;
        for (std::int64_t i = 0; i < W; ++i) {
            if (i > left && i < right) continue;
            std::fill_n(m_colorsArray.begin() + i * 8, 8, 0.2f);
        }
        // With the colour array in use the current GL colour has no effect, so the fade has to be
        // multiplied into the array itself.
        if (m_alphaValue < 1.0f)
            for (float& component : m_colorsArray) component *= m_alphaValue;
    }

    // Loaded on the first draw, as a texture can be made just while the GL context is current. A
    // name of 0 means there is none yet, so a failed load is tried again in the next frame.
    if (m_maskeTexture.txtName == 0) {
        const platform::Ref<platform::Image> mask = QBImageUtilities::cgImageNamed("maske-detail7-GL.png");
        m_maskeTexture = QBGLUtilities::textureForImage(mask.get());
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_maskeTexture.txtName);
    glShadeModel(GL_SMOOTH);
    // The depth given to the vertices works through perspective-correct texturing, so the most
    // exact kind is asked for.
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    // These factors expect premultiplied colour, which is why the fades here scale red, green and
    // blue together with alpha.
    platform::GLBlending::setFactors(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!highlightMarkerRegion && m_alphaValue < 1.0f) glColor4f(m_alphaValue, m_alphaValue, m_alphaValue, m_alphaValue);
    else glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m_verticesArray.data());
    glTexCoordPointer(2, GL_FLOAT, 0, m_texturesCoordsArray.data());
    if (highlightMarkerRegion) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, m_colorsArray.data());
    }
    // Pixel column c lies between vertex columns c and c + 1.
    const auto drawColumns = [W](int from, int to) {
        const auto last = std::min<std::int64_t>(to, W - 1);
        if (last > from) glDrawArrays(GL_TRIANGLE_STRIP, 2 * from, static_cast<GLsizei>(2 * (last - from + 1)));
    };
    bool drawn = false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Cached only where the strip lies in the framebuffer as the view set it up (no turn, no
    // move): the cache lays its columns back at the same pixels.
    GLfloat modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const bool plain = modelview[0] == 1.0f && modelview[5] == 1.0f && modelview[1] == 0.0f && modelview[4] == 0.0f &&
                       modelview[12] == -static_cast<float>(viewport[2]) * 0.5f && modelview[13] == -static_cast<float>(viewport[3]) * 0.5f;
    // The key holds neither fade nor highlight, so frames with either are drawn directly, as are
    // zoomed and slice-mode frames, which have no first column.
    if (m_usesColumnCache && plain && m_frameFirstColumn && !highlightMarkerRegion && m_alphaValue >= 1.0f) {
        // The key gathers what the look of a column depends on besides its place in the song.
        // Whatever is later added to the drawing of a column has to go in here too, or old columns
        // would be shown again after it changes.
        QBWaveformColumnCache::Key key;
        key.maxima = maxima.bytes();
        key.minima = minima.bytes();
        key.dataCount = static_cast<std::uint64_t>(stored);
        key.colours = colours.bytes();
        key.colourCount = colours.countOfRGB565Colors();
        key.normalized = normalized;
        key.symmetric = m_shouldDrawSymmetric;
        key.peak = peak;
        key.rate = rate;
        key.colourRate = colourRate;
        key.duration = L;
        key.secondsPerColumn = m_frameSecondsPerColumn;
        key.markerPosition = markerPosition;
        key.width = static_cast<int>(W);
        key.height = viewport[3];
        key.x = m_eye.x;
        key.y = m_eye.y;
        key.z = m_eye.z;
        // The columns up to the last with data stay as they are when the window moves on; the
        // last is drawn as the window's end and changes once more data comes into view.
        const int valid = firstData >= 0 && lastData >= 1 ? static_cast<int>(lastData - 1) : 0;
        drawn = static_cast<std::int64_t>(rect.x) == 0 && m_columnCache.drawWindow(key, *m_frameFirstColumn, valid, drawColumns);
    }
    // Draws the full strip if the cache was passed over or drawWindow answered false.
    if (!drawn) drawColumns(0, static_cast<int>(W));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    // After drawing with a colour array the current colour is undefined in OpenGL ES 1, so it is
    // set back to white for the drawing that follows.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// The marks -------------------------------------------------------------------------------------

void QBWaveformDetailGLOnly::drawBeatsForTimeRange(QBTimeRange range, const platform::Rect& rect)
{
    if (m_alphaValue == 0.0f || m_beatsDrawingDisabled || !m_frameBeats || m_frameBeats->empty()) return;
    glEnable(GL_BLEND);
    // The envelope left premultiplied blending behind; the beat colours need their alpha applied
    // by the blend.
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::vector<double>& beats = *m_frameBeats;
    const std::size_t count = beats.size();
    // The binary search relies on the beats being in ascending order.
    const auto first = static_cast<std::size_t>(std::lower_bound(beats.begin(), beats.end(), range.start) - beats.begin());
    if (first >= count) return;
    std::size_t last = first;
    while (last + 1 < count && beats[last + 1] < range.end) ++last;
    const std::int64_t f = m_waveformDataProvider->firstDownBeatIndex();
    const std::int64_t n = m_waveformDataProvider->timeSignatureIndex();
    for (std::size_t k = first; k <= last; ++k) {
        const auto index = static_cast<std::int64_t>(k);
        // With the first downbeat at 2 and n = 4, beats 2, 6 and 10 are downbeats. If n is 0, the
        // separate case avoids a remainder by zero and marks just beat f.
        const bool downbeat = index >= f && (n == 0 ? index == f : (index - f) % n == 0);
        RgbF colour;
        if (m_detailMode == 1) {
            // In slice mode the window over a beat grid runs from downbeat to downbeat, so these
            // lines would fall on its edges.
            if (downbeat) continue;
            colour = kSliceModeBeatColor;
        } else if (downbeat) {
            colour = m_isHorizontal ? kHorizontalDownBeatColor : kDownBeatColor;
        } else {
            colour = m_isHorizontal ? kHorizontalBeatColor : kBeatColor;
        }
        if (m_alphaValue < 1.0f) colour = scaled(colour, m_alphaValue);
        const float x = QBWaveformUtilities::xForTime(beats[k], range, rect);
        QBWaveformUtilities::drawRectWithRGBColor({x, rect.y, 2.0, rect.height}, colour);
    }
}

void QBWaveformDetailGLOnly::drawLoopRegionsForTimeRange(QBTimeRange range, const platform::Rect& rect)
{
    // Loops, recordings and cue points do not fade with the waveform: they disappear as soon as
    // its alpha drops below 1.
    if (m_alphaValue < 1.0f) return;
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::int32_t status = m_waveformDataProvider->loopStatus();
    // Status 2 draws no loop, 0 uses the colour of a set loop and other values the grey of one
    // being set. A recording is drawn whatever the status.
    if (status != 2) {
        QBTimeRange loop = m_waveformDataProvider->loopRegion();
        // The ends may arrive in reverse order, so they are put in order before drawing.
        if (loop.start > loop.end) std::swap(loop.start, loop.end);
        QBWaveformUtilities::drawLoopRegion(loop, status == 0 ? kLoopSetColor : kLoopBeingSetColor, range, rect, true);
    }
    if (m_waveformDataProvider->isRecoring())
        QBWaveformUtilities::drawLoopRegion(m_waveformDataProvider->recordingRegion(), kRecordingColor, range, rect, true);
}

void QBWaveformDetailGLOnly::drawBeatsFlashingInSliceModeForTimeRange(QBTimeRange range, const platform::Rect& rect,
                                                                      float markerPosition)
{
    if (!isSliceModeValidForDrawing() || !(range.end > range.start)) return;
    const double r = activeRegionInSliceModeForMarkerPosition(markerPosition);
    const double quarter = (range.end - range.start) / 4.0;
    // Lights the quarter of the bar the marker is in: for a bar from 8 to 10 and region 2, that is
    // 9.0 to 9.5.
    QBWaveformUtilities::drawLoopRegion({range.start + r * quarter, range.start + (r + 1.0) * quarter}, kSliceFlashColor, range,
                                        rect, true);
}

void QBWaveformDetailGLOnly::drawCuepointsForTimeRange(QBTimeRange range, const platform::Rect& rect)
{
    if (m_alphaValue < 1.0f) return;
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const QBCuepointTimes cues = m_waveformDataProvider ? m_waveformDataProvider->cuepoints() : QBCuepointTimes{};
    const platform::Size size{4.0, 8.0};
    const QBGLTexture none;
    const RgbF cue1 = QBHsvFToRgbF(QBHsvFMake(0.02f, 0.7f, 1.0f, 1.0f));
    const RgbF cue2 = QBHsvFToRgbF(QBHsvFMake(0.25f, 0.72f, 0.9f, 1.0f));
    const RgbF cue3 = QBHsvFToRgbF(QBHsvFMake(0.55f, 0.85f, 1.0f, 1.0f));
    // Drawn in this order, so where marks fall on the same time the song's start and end cover the
    // cue points.
    for (const auto& [time, colour] : {std::pair{cues.cue1, cue1}, std::pair{cues.cue2, cue2}, std::pair{cues.cue3, cue3},
                                       std::pair{cues.start, kWhite}, std::pair{cues.end, kWhite}})
        QBWaveformUtilities::drawCuepoint(time, none, colour, range, rect, size, true, m_isRetina);
}

void QBWaveformDetailGLOnly::drawMarkerInDrawingRect(const platform::Rect& rect, float markerPosition, float alpha)
{
    const double width = m_isRetina ? 6.0 : 4.0;
    // Half the width is taken off so that the marker's centre, not its left edge, stands at the
    // time being played.
    drawMarkerInRect({rect.x + rect.width * markerPosition - width / 2.0, rect.y, width, rect.height}, alpha);
}

void QBWaveformDetailGLOnly::drawMarkerInRect(const platform::Rect& rect, float alpha)
{
    // The marker fades twice as fast as the waveform: an alpha of 0.75 gives 0.5, and from 0.5
    // downwards it is gone.
    const float e = std::max(1.0f - 2.0f * (1.0f - m_alphaValue), 0.0f) * alpha;
    // The colours are premultiplied by e.
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    QBWaveformUtilities::drawRectWithRGBColor(rect, {0.0f, 0.0f, 0.0f, e * e});
    // The inset of 1 leaves the dark rectangle beneath visible as an outline around the red.
    QBWaveformUtilities::drawRectWithRGBColor(rect.insetBy(1.0, 1.0), {0.8627451f * e, 0.0627451f * e, 0.0784314f * e, e});
}

// Touches --------------------------------------------------------------------------------------

bool QBWaveformDetailGLOnly::handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds)
{
    m_mouseDownPoint = point;
    if (!m_waveformDataProvider) return true;
    double w = bounds.width;
    // Uses the target state, not the animated factor, so during the change touches are already
    // measured against the final half width.
    if (m_compressView) w /= 2.0;
    const auto beats = m_waveformDataProvider->beats();
    m_isBouncing = beats && !beats->empty();
    if (m_isBouncing) {
        // On a width of 320 a touch at 100 falls in region 1, from 80 to 160. Points outside the
        // strip count for the first or last region.
        m_activeBounceLoopRegion = point.x < w / 4.0 ? 0 : point.x < w / 2.0 ? 1 : point.x < 3.0 * w / 4.0 ? 2 : 3;
        m_waveformDataProvider->bounceOnRegionKeyDown(m_activeBounceLoopRegion, true);
    } else {
        const float bar = barWithoutBeats(m_waveformDataProvider->bpm());
        const auto t = static_cast<float>(m_currentTime);
        const float start = t - std::fmod(t, bar);
        // Without beats a touch seeks within the current bar: at 120 beats a minute and t = 5.3
        // the bar starts at 4, and a touch at three quarters of the width goes to 5.5.
        m_waveformDataProvider->setSongPosition(start + static_cast<float>(point.x / w) * bar);
    }
    return true;
}

bool QBWaveformDetailGLOnly::handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect&)
{
    // The distance is measured from where the touch began, not from the last move, so the provider
    // gets the total offset.
    if (m_isBouncing && m_waveformDataProvider)
        m_waveformDataProvider->bounceMoved({point.x - m_mouseDownPoint.x, point.y - m_mouseDownPoint.y});
    return true;
}

bool QBWaveformDetailGLOnly::handleMouseUpEventOnPoint(platform::Point, const platform::Rect&)
{
    // Releases the region that was pressed, even if the finger has since moved over another one;
    // otherwise the pressed region would get no matching release.
    if (m_isBouncing && m_waveformDataProvider) m_waveformDataProvider->bounceOnRegionKeyDown(m_activeBounceLoopRegion, false);
    m_isBouncing = false;
    return true;
}
