/*
 * Shows a whole track as one cached strip with live marks over it. The bitmap steps fill a context
 * from the analysis data; the drawing step puts the resulting texture on screen, then adds loop,
 * play marker, cue points and dragged needle from current values, so moving marks need no new
 * bitmap. The cached range is the entire song, which keeps the cache valid while playback
 * advances. Touch handlers turn a horizontal position into a song time and pass it to the provider
 * that also supplies the marks.
 */
#include "Classes/iOS/decks/QBWaveformOverview.h"

#include "Classes/core/QBImageUtilities.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformOverviewDrawingUtilities.h"
#include "Classes/iOS/decks/QBWaveformUtilities.h"

#include "Platform/GL/GLBlending.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// The fourth component is the opacity. Loop status 0 picks the first colour, a status other than 0
// and 2 the second; 2 draws no loop.
constexpr RgbF kOverviewLoopSetColor{0.4f, 0.4f, 0.6f, 0.6f};
constexpr RgbF kOverviewLoopBeingSetColor{0.6f, 0.6f, 0.6f, 0.5f};

}  // namespace

const platform::ClassInfo& QBWaveformOverview::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBWaveformOverview>("QBWaveformOverview", QBWaveformThreaded::staticClassInfo());
    return info;
}

QBTimeRange QBWaveformOverview::getTimeRangeForCurrentCacheCreation()
{
    return {0.0, m_waveDataProvider ? m_waveDataProvider->songDuration() : 0.0};
}

bool QBWaveformOverview::isCacheValidForCurrentState()
{
    // Both ends count as inside, so the strip stays valid at time 0 and at the very end of the
    // song.
    return m_currentTime >= m_waveformCacheTimeRange.start && m_currentTime <= m_waveformCacheTimeRange.end;
}

bool QBWaveformOverview::isCurrentCacheValidForDrawing()
{
    return QBWaveformThreaded::isCurrentCacheValidForDrawing() && isCacheValidForCurrentState();
}

void QBWaveformOverview::prepareDrawingElementsOnMainThread()
{
    QBWaveformOverviewDrawingUtilities::createMasksIfNeededOnMainThread();
}

platform::Ref<platform::Image> QBWaveformOverview::createScreenshotOfLastContextAfterRecreatingItIfNeeded()
{
    const double m = m_currentCacheSizeModifier;
    // Only the context's size matters here: the strip is redrawn in full, so no earlier picture is
    // returned. Rounding down gives whole pixels, such as 166 for a width of 333 at a modifier of
    // 0.5.
    recreateContextIfSizeDiffers({std::floor(m_currentDrawingRect.width * m), std::floor(m_currentDrawingRect.height * m)});
    return nullptr;
}

platform::Ref<platform::Image> QBWaveformOverview::newWaveformImageForSize(platform::Size size, QBTimeRange timeRange,
                                                                           float tempo, const DrawingData& data,
                                                                           bool& needsMoreData)
{
    const std::unique_ptr<platform::GraphicsContext> bitmap = QBImageUtilities::newCGBitmapContextOfSize(size);
    needsMoreData = QBWaveformOverviewDrawingUtilities::needsMoreDataAfterDrawingDetailWaveformInContext(
        bitmap.get(), timeRange, tempo, 0.0f, data);
    return bitmap ? bitmap->makeImage() : nullptr;
}

std::optional<QBWaveformThreaded::DrawingResult> QBWaveformOverview::drawWaveformInContext(
    platform::GraphicsContext& context, QBTimeRange timeRange, float tempo, float, const platform::Image*, QBTimeRange,
    const DrawingData& data)
{
    const double width = context.pixelWidth(), height = context.pixelHeight();
    bool needsMoreData = false;
    const platform::Ref<platform::Image> image = newWaveformImageForSize({width, height}, timeRange, tempo, data, needsMoreData);
    if (image) context.drawImage(*image, {0.0, 0.0, width, height});
    const auto wave = data.find("waveSamplesInfo");
    // A missing wave entry counts as not normalized, so the result still asks for more data.
    const bool normalized = wave != data.end() && wave->second["lowRateWaveSamplesAreNormalized"].toBool();
    // A drawing of partial data always asks for more.
    return DrawingResult{timeRange, tempo, !normalized};
}

void QBWaveformOverview::drawCurrentCache()
{
    if (!m_waveDataProvider) return;
    const platform::Rect& r = m_currentDrawingRect;
    const double x = r.x, y = r.y, w = r.width, h = r.height;
    const double duration = m_waveDataProvider->songDuration();
    const double p = duration > 0.0 ? m_currentTime / duration : 0.0;
    const double z = m_zoomFactor;
    const RgbF tint{1.0f, 1.0f, 1.0f, m_alphaValue};
    const double extentX = m_waveformCacheTextureExtent.width, extentY = m_waveformCacheTextureExtent.height;
    if (z == 0.0) {
        QBWaveformUtilities::drawTexture(m_waveformCacheGLTextureName, r, {0.0, 0.0, extentX, extentY}, tint,
                                         QBWaveformUtilities::kOne);
        platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // Stretched around the play position, which sits where the detail strip shows it.
        const double stretched = w * (1.0 + 50.0 * z);
        // The image's play position lands at X + p * stretched, which equals the marker centre
        // below before rounding. With w = 400, p = 0.25 and z = 0.5 the image is 10400 wide and
        // starts 2450 left of x, so its play position is at 150; the marker formula gives 400 *
        // (0.25 + 0.125) = 150 too. The two formulas must change together.
        const double X = x - p * stretched + w * (0.5 * z + p * (1.0 - z));
        QBWaveformUtilities::drawTextureStretchedAndCut(m_waveformCacheGLTextureName, X, stretched, r, m_waveformCacheTextureExtent,
                                                        tint);
    }
    glEnable(GL_BLEND);
    platform::GLBlending::setFactors(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Marks stick out a tenth of the height above and below the strip: 5 units each for a height
    // of 50.
    const platform::Rect marks{x, y - 0.1 * h, w, 1.2 * h};
    const QBTimeRange song{0.0, duration};
    const bool zooming = isCurrentlyZooming();
    if (!zooming && m_waveDataProvider->loopStatus() != 2) {
        QBTimeRange loop = m_waveDataProvider->loopRegion();
        if (loop.start > loop.end) std::swap(loop.start, loop.end);
        QBWaveformUtilities::drawLoopRegion(
            loop, m_waveDataProvider->loopStatus() == 0 ? kOverviewLoopSetColor : kOverviewLoopBeingSetColor, song, marks, false);
    }
    const double markerWidth = m_isRetina ? 6.0 : 4.0;
    // Clamped to the strip and rounded to a whole unit; at either end half the marker's width
    // still hangs over the edge.
    const double markerCentre = x + std::round(std::max(std::min(w * (0.5 * z + p * (1.0 - z)), w), 0.0));
    drawMarkerInRect({markerCentre - markerWidth / 2.0, marks.y, markerWidth, marks.height});
    if (zooming) return;
    drawCuepoints(m_waveDataProvider->cuepoints(), song, marks, {2.0, 4.0}, false);
    if (m_waveDataProvider->isNeedleBeingDragged() && duration > 0.0) {
        const double needle = x + std::round(std::max(std::min(w * m_waveDataProvider->currentDraggedNeedlePosition() / duration, w), 0.0));
        const float a = 0.35f * m_alphaValue;
        const platform::Rect mark{needle - markerWidth / 2.0, marks.y, markerWidth, marks.height};
        // Black first, then red one unit smaller on each side, which leaves a black rim; both have
        // 0.35 of the strip's opacity.
        QBWaveformUtilities::drawRectWithRGBColor(mark, {0.0f, 0.0f, 0.0f, a});
        QBWaveformUtilities::drawRectWithRGBColor(mark.insetBy(1.0, 1.0), {1.0f, 0.0f, 0.0f, a});
    }
}

double QBWaveformOverview::fractionOf(platform::Point point, const platform::Rect& bounds)
{
    // Written as a negation so that a width that is not a number gives 0 as well.
    if (!(bounds.width > 0.0)) return 0.0;
    return std::clamp(point.x / bounds.width, 0.0, 1.0);
}

bool QBWaveformOverview::handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds)
{
    if (!m_waveDataProvider || !(bounds.width > 0.0)) return true;
    const double duration = m_waveDataProvider->songDuration();
    // The second argument is the snapping distance in seconds. On a strip 400 wide showing 200
    // seconds, a touch at 100 gives 50 seconds with a reach of 10.
    m_waveDataProvider->setSongPositionWithFingerDeltaInSeconds(static_cast<float>(fractionOf(point, bounds) * duration),
                                                                static_cast<float>(20.0 / bounds.width * duration));
    return true;
}

bool QBWaveformOverview::handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect& bounds)
{
    if (!m_waveDataProvider || !(bounds.width > 0.0)) return true;
    m_waveDataProvider->setSongPosition(static_cast<float>(fractionOf(point, bounds) * m_waveDataProvider->songDuration()));
    return true;
}
