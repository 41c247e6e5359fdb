#pragma once
#include "Classes/iOS/decks/QBWaveformThreaded.h"

#include <memory>

class QBWaveformDetailDrawingUtilities;

/// A bitmap variant of the scrolling detail strip: a cache of a few seconds of the track
/// around the play position (the visible seconds plus two seconds of tempo on either side),
/// drawn from the detail levels on the background queue at 180 pixels a second of playback
/// (360 on a high-resolution screen), and scrolled on screen by moving the texture; steady
/// playback moves it in whole steps. It is drawn again when the play position has moved a
/// tempo's worth of seconds from the cache's middle or the tempo changes (until then the old
/// texture is squeezed by the tempo ratio). The decks draw their detail with GL instead; this
/// renderer completes the family. Main thread.
class QBWaveformDetail : public QBWaveformThreaded {
    QB_OBJECT(QBWaveformDetail)
public:
    explicit QBWaveformDetail(const QBWaveformStatus& status = {});
    ~QBWaveformDetail() override;

    /// Seconds a cache pixel covers at tempo 1.
    double secondsPerPixel() const noexcept { return m_isRetina ? 1.0 / 360.0 : 1.0 / 180.0; }
    /// The cache's size for the current rectangle: its width plus four seconds of pixels,
    /// made even, by its height times the size modifier.
    platform::Size newCacheSizeForCurrentDrawingRect() const;
    /// The cache's span minus 4 seconds.
    double secondsToShow() const;
    float lastX() const noexcept { return m_lastX; }

protected:
    QBTimeRange getTimeRangeForCurrentCacheCreation() override;
    bool isCacheValidForCurrentState() override;
    bool isCurrentCacheValidForDrawing() override;
    bool isCurrentlyZooming() override { return m_zoomFactor < 1.0f; }
    platform::Ref<platform::Image> createScreenshotOfLastContextAfterRecreatingItIfNeeded() override;
    std::optional<DrawingResult> drawWaveformInContext(platform::GraphicsContext& context, QBTimeRange timeRange, float tempo,
                                                       float songDuration, const platform::Image* screenshot,
                                                       QBTimeRange screenshotRange, const DrawingData& data) override;
    void drawCurrentCache() override;

private:
    float m_lastX = 0.0f;
    std::unique_ptr<QBWaveformDetailDrawingUtilities> m_waveformDrawer;
};
