/*
 * Draws a strip of waveform that scrolls under a marker, in two stages. The first picks a time
 * range centred on the play position and fills a bitmap with it; the second, drawCurrentCache,
 * finds the play position as a fraction of that range and shows the matching window of the
 * texture. Both depend on the range and tempo recorded for the cache, which the two validity tests
 * compare with the current time and tempo.
 */
#include "Classes/iOS/decks/QBWaveformDetail.h"

#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformDetailDrawingUtilities.h"
#include "Classes/iOS/decks/QBWaveformUtilities.h"

#include "Platform/Foundation/Log.h"
#include "Platform/GL/GLBlending.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr RgbF kDetailLoopSetColor{0.6f, 0.6f, 0.9f, 0.8f};
constexpr RgbF kDetailLoopBeingSetColor{0.5f, 0.5f, 0.5f, 0.9f};

}  // namespace

const platform::ClassInfo& QBWaveformDetail::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBWaveformDetail>("QBWaveformDetail", QBWaveformThreaded::staticClassInfo());
    return info;
}

QBWaveformDetail::QBWaveformDetail(const QBWaveformStatus& status)
    : QBWaveformThreaded(status), m_waveformDrawer(std::make_unique<QBWaveformDetailDrawingUtilities>())
{
    m_zoomFactor = 1.0f;
}

// Defined here because the header only declares the drawer's class, and unique_ptr needs the full
// type to delete it.
QBWaveformDetail::~QBWaveformDetail() = default;

platform::Size QBWaveformDetail::newCacheSizeForCurrentDrawingRect() const
{
    const double w = m_currentDrawingRect.width, h = m_currentDrawingRect.height;
    // Halving, rounding and doubling makes the width even: a sum of 1041 pixels becomes 1042.
    return {2.0 * std::round((w + std::floor(4.0 / secondsPerPixel())) / 2.0), std::floor(h * m_currentCacheSizeModifier)};
}

double QBWaveformDetail::secondsToShow() const
{
    // Takes off the extra width that newCacheSizeForCurrentDrawingRect adds, so at tempo 1 about
    // the seconds under the rectangle remain.
    return m_waveformCacheTimeRange.end - m_waveformCacheTimeRange.start - 4.0;
}

platform::Ref<platform::Image> QBWaveformDetail::createScreenshotOfLastContextAfterRecreatingItIfNeeded()
{
    // Only the context is renewed. With no screenshot to build on, drawWaveformInContext ignores
    // that parameter and draws the full range.
    recreateContextIfSizeDiffers(newCacheSizeForCurrentDrawingRect());
    return nullptr;
}

QBTimeRange QBWaveformDetail::getTimeRangeForCurrentCacheCreation()
{
    if (!m_cgTempContext) {
        platform::log("error");
        return {m_currentTime, m_currentTime};
    }
    // Half the cache's span. 1080 pixels at 1/180 second and tempo 1 give 3, so at 10 seconds the
    // range is 7 to 13.
    const double c = m_cgTempContext->pixelWidth() * secondsPerPixel() * m_currentTempo / 2.0;
    return {m_currentTime - c, m_currentTime + c};
}

bool QBWaveformDetail::isCacheValidForCurrentState()
{
    if (m_currentTempo != m_waveformCacheTempoFactor) return false;
    const double from = m_waveformCacheTimeRange.start, to = m_waveformCacheTimeRange.end;
    const double span = to - from;
    // Leaves a window of one tempo's worth of seconds on both sides of the middle. A cache from 10
    // to 20 at tempo 1 has a margin of 4 and holds while the time is between 14 and 16.
    const double margin = span / 2.0 - m_waveformCacheTempoFactor;
    double low = from + margin, high = to - margin;
    if (span < margin) low = high = from + span / 2.0;
    return m_currentTime >= low && m_currentTime <= high;
}

bool QBWaveformDetail::isCurrentCacheValidForDrawing()
{
    // Ignores a changed cache tempo and asks only whether the visible seconds lie inside the
    // cache. A 360 pixel rectangle at 1/180 second and tempo 1 needs one second on either side.
    const double a = m_currentDrawingRect.width * secondsPerPixel() * m_currentTempo / 2.0;
    return m_currentTime - a >= m_waveformCacheTimeRange.start && m_currentTime + a <= m_waveformCacheTimeRange.end;
}

std::optional<QBWaveformThreaded::DrawingResult> QBWaveformDetail::drawWaveformInContext(
    platform::GraphicsContext& context, QBTimeRange timeRange, float tempo, float songDuration, const platform::Image*,
    QBTimeRange, const DrawingData& data)
{
    const double width = context.pixelWidth(), height = context.pixelHeight();
    // Drawn a quarter turn round, the levels across and time up, then turned into the cache.
    const std::unique_ptr<platform::GraphicsContext> turned = QBImageUtilities::newCGBitmapContextOfSize({height, width});
    const bool needsMoreData = m_waveformDrawer->needsMoreDataAfterDrawingDetailWaveformInContext(turned.get(), timeRange, tempo,
                                                                                                 songDuration, data);
    if (turned) {
        context.saveState();
        // The quarter turn sends (x, y) to (y, -x), so the image must sit at x from -height to 0
        // to land inside the context, with its upward time axis running to the right.
        context.rotate(-std::numbers::pi / 2.0);
        context.drawImage(*turned->makeImage(), {-height, 0.0, height, width});
        context.restoreState();
    }
    return DrawingResult{timeRange, tempo, needsMoreData};
}

void QBWaveformDetail::drawCurrentCache()
{
    if (!m_waveDataProvider) return;
    const platform::Rect& r = m_currentDrawingRect;
    const double x = r.x, w = r.width, h = r.height;
    const double from = m_waveformCacheTimeRange.start, to = m_waveformCacheTimeRange.end;
    const double span = to - from;
    const double S = m_waveformCacheSize.width;
    // Both values are divisors below. The negated form also rejects NaN.
    if (!(span > 0.0) || !(S > 0.0)) return;
    const double t = m_currentTime;
    const double u = (t - from) / span;
    double v = w / S;
    // At a higher tempo the same width covers more seconds, so a larger part of the texture is
    // shown: 1.1 against a cache made at 1 shows a tenth more.
    if (m_currentTempo != m_waveformCacheTempoFactor) v *= m_currentTempo / m_waveformCacheTempoFactor;
    const double u0 = u - v / 2.0;
    const double duration = m_waveDataProvider->songDuration();
    const double z = m_zoomFactor;
    const double extentX = m_waveformCacheTextureExtent.width, extentY = m_waveformCacheTextureExtent.height;
    const RgbF tint{1.0f, 1.0f, 1.0f, m_alphaValue};
    double windowStart = u0;
    if (isCurrentlyZooming()) {
        const double p = duration > 0.0 ? t / duration : 0.0;
        // The left edge of the shrunken window, which slides with the position in the song. With
        // width 300, zoom 0.5 and the song half played it is x + 75, and the window is 150 wide.
        const double X = x - w * z / 2.0 + w * (z / 2.0 + p * (1.0 - z));
        const double whole = w * z / v;
        QBWaveformUtilities::drawTextureStretchedAndCut(m_waveformCacheGLTextureName, X - u0 * whole, whole, r,
                                                        m_waveformCacheTextureExtent, tint);
    } else {
        double px = u0 * S;
        const bool steady = !m_waveDataProvider->isScratchingOrRamping() && !m_waveDataProvider->handOnVinyl() &&
                            m_currentTempo == m_waveformCacheTempoFactor &&
                            m_waveDataProvider->temporarySpeed() == m_waveformCacheTempoFactor;
        if (steady) {
            // A thirtieth of a second of cache. With a step of 6, a move between 1.8 and 10.2
            // pixels counts as exactly 6; anything outside takes the true position, which ends any
            // drift.
            const double step = m_isRetina ? 12.0 : 6.0;
            const double moved = px - m_lastX;
            if (moved > 0.3 * step && moved < 1.7 * step) px = m_lastX + step;
            else if (moved < -0.3 * step && moved > -1.7 * step) px = m_lastX - step;
        }
        px = std::round(px);
        m_lastX = static_cast<float>(px);
        windowStart = px / S;
        QBWaveformUtilities::drawTexture(m_waveformCacheGLTextureName, r, {windowStart * extentX, 0.0, v * extentX, extentY}, tint);
    }
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Built from the rounded window start, so cues and loop line up with the texture as drawn.
    const QBTimeRange visible{from + windowStart * span, from + windowStart * span + v * span};
    if (!isCurrentlyZooming()) {
        drawCuepoints(m_waveDataProvider->cuepoints(), visible, r, {4.0, 8.0}, true);
        if (m_waveDataProvider->loopStatus() != 2) {
            QBTimeRange loop = m_waveDataProvider->loopRegion();
            // A loop being set ends at the play position, which may be before its start.
            if (loop.start > loop.end) std::swap(loop.start, loop.end);
            QBWaveformUtilities::drawLoopRegion(
                loop, m_waveDataProvider->loopStatus() == 0 ? kDetailLoopSetColor : kDetailLoopBeingSetColor, visible, r, false);
        }
    }
    const double markerWidth = m_isRetina ? 8.0 : 4.0;
    const double p = duration > 0.0 ? t / duration : 0.0;
    // Centred on the strip at zoom 1 and moving towards the song's proportional position as the
    // zoom shrinks. Width 300, zoom 0.5 and a fifth played give 105.
    drawMarkerInRect({x + w * (z / 2.0 + p * (1.0 - z)) - markerWidth / 2.0, 0.0, markerWidth, h});
}
