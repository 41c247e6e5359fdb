#pragma once
#include "Classes/iOS/decks/QBWaveformThreaded.h"

/// A deck's whole track as one strip: level bars coloured by the sound's spectrum, mirrored
/// about the centre line, with the play position, the loop region, the cue points and a
/// dragged needle marked on top; a touch seeks (landing on a cue point within 20 units). The
/// image is drawn on the background queue and shown as a texture; the zooming strip stretches
/// it around the play position while it fades over to the detail (it then hides the loop, cue
/// and needle marks). While the analysis runs it is redrawn at most every 21 frames as the
/// partial data grow, and once more when the final data arrive. Main thread.
class QBWaveformOverview : public QBWaveformThreaded {
    QB_OBJECT(QBWaveformOverview)
public:
    using QBWaveformThreaded::QBWaveformThreaded;

    /// Seeks to the touched fraction of the song, snapping to a cue point within 20 units.
    bool handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    /// Seeks without snapping.
    bool handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    bool handleMouseUpEventOnPoint(platform::Point point, const platform::Rect& bounds) override { return true; }

    bool isDetailShown() const noexcept { return false; }

protected:
    QBTimeRange getTimeRangeForCurrentCacheCreation() override;
    bool isCacheValidForCurrentState() override;
    bool isCurrentCacheValidForDrawing() override;
    int timesToIgnoreRecreationWhenNeedingMoreFramesForAvoidingOverheadOfDrawing() override { return 20; }
    bool isCurrentlyZooming() override { return m_zoomFactor > 0.0f; }
    void prepareDrawingElementsOnMainThread() override;
    platform::Ref<platform::Image> createScreenshotOfLastContextAfterRecreatingItIfNeeded() override;
    std::optional<DrawingResult> drawWaveformInContext(platform::GraphicsContext& context, QBTimeRange timeRange, float tempo,
                                                       float songDuration, const platform::Image* screenshot,
                                                       QBTimeRange screenshotRange, const DrawingData& data) override;
    void drawCurrentCache() override;

public:
    /// An image of `size` pixels of the whole track; `needsMoreData` tells whether the data
    /// were partial. Background queue.
    static platform::Ref<platform::Image> newWaveformImageForSize(platform::Size size, QBTimeRange timeRange, float tempo,
                                                                  const DrawingData& data, bool& needsMoreData);

private:
    /// The touched fraction of the width, 0 to 1.
    static double fractionOf(platform::Point point, const platform::Rect& bounds);
};
