#pragma once
#include "Classes/core/QBTimeRange.h"
#include "Classes/iOS/decks/QBGLTexture.h"
#include "Classes/iOS/decks/QBWaveformColumnCache.h"
#include "Classes/iOS/decks/QBWaveDictionary.h"
#include "Classes/iOS/decks/QBWaveformProtocol.h"

#include <memory>
#include <optional>
#include <vector>

/// The scrolling close-up waveform of one deck, drawn directly with OpenGL ES 1.1 every frame
/// from the deck's analysis data: the level envelope as one textured triangle strip coloured by
/// the track's spectral colours (its columns pushed along the line of sight so that the
/// perspective projection keeps them in place while weighting their colours by height), the
/// beat grid, the loop and recording regions, the beat-slice highlight of slice mode, the cue
/// points and the red playhead marker. One column per pixel.
///
/// Normal mode scrolls S / 240 seconds a column (S / 480 on a high-resolution screen) at tempo
/// S, snapped to whole columns; slice mode shows one bar with the marker walking through it,
/// and a touch there triggers the beat slice of the quarter it lands in (or, without beats,
/// moves the playhead within the bar). Opening the tools glides the marker to a quarter of the
/// width, and in slice mode the strip to half its width, over six frames. While the strip
/// scrolls by whole columns (normal mode, no zoom, fully opaque) the envelope's columns are
/// kept between frames in a column cache, and a frame draws only those that came into view;
/// everything else is drawn afresh each frame. Main thread, inside the GL view's drawing.
class QBWaveformDetailGLOnly : public QBWaveformProtocol {
    QB_OBJECT(QBWaveformDetailGLOnly)
public:
    explicit QBWaveformDetailGLOnly(const QBWaveformStatus& status = {});
    ~QBWaveformDetailGLOnly() override;

    void setDataProvider(platform::Ref<QBWaveformDataProvider> provider) override;
    void drawInRect(const platform::Rect& rect, float cacheSizeModifier, bool isRetina, QBEyePosition eye) override;
    void invalidateCacheAndCurrentDrawing() override;
    bool handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    bool handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    bool handleMouseUpEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    void setDetailMode(std::int32_t mode) override;
    void setOtherWaveformDetailMode(std::int32_t mode) override;
    void setWaveformToolsOpen(bool open) override;
    void setOtherWaveformToolsOpen(bool open) override;
    void willDraw(platform::DisplayLink* link) override;

    void setShouldDrawSymetric(bool symmetric) noexcept { m_shouldDrawSymmetric = symmetric; }
    /// Follow the deck's slip-mode time instead of its play time (the slip ghost).
    void setUseSecondaryTime(bool secondary) noexcept { m_useSecondaryTime = secondary; }
    void setZoomFactor(float zoom) noexcept { m_dynamicZoomFactor = zoom; }
    /// Below 1 the renderer draws no loop regions and no cue points, and its marker fades.
    void setAlphaValue(float alpha) noexcept { m_alphaValue = alpha; }
    /// Fainter beat lines, for the horizontal strip of the zooming view.
    void setIsHorizontal(bool horizontal) noexcept { m_isHorizontal = horizontal; }
    void setDisableBeatsDrawing(bool disabled) noexcept { m_beatsDrawingDisabled = disabled; }

    /// Touches reach it only in slice mode.
    bool shouldGetTouchEvents() const noexcept { return m_detailMode == 1; }
    bool isSliceModeValidForDrawing() const;
    /// The quarter of the bar (0 to 3) that marker position `m` (0 to 1) falls in.
    static std::int32_t activeRegionInSliceModeForMarkerPosition(float m) noexcept;
    /// A song duration, both counts, and the maxima, minima and colours all present.
    bool hasEnoughElementsToDraw() const;

    bool compressView() const noexcept { return m_compressView; }
    bool adjustMarker() const noexcept { return m_adjustMarker; }
    void setCompressViewAnimated(bool compress, bool animated);
    void setAdjustMarkerAnimated(bool adjust, bool animated);
    float compressionFactor() const noexcept { return m_compressionFactor; }
    float adjustMarkerFactor() const noexcept { return m_adjustMarkerFactor; }
    void increaseCompressionFactor() noexcept;
    void decreaseCompressionFactor() noexcept;
    void increaseMarkerFactor() noexcept;
    void decreaseMarkerFactor() noexcept;
    void updateModesAnimated(bool animated);
    void updateMarkerStatusAnimated(bool animated);
    void updateWaveformSizeAnimated(bool animated);

    std::int32_t detailMode() const noexcept { return m_detailMode; }
    double currentTime() const noexcept { return m_currentTime; }
    /// The song time the drawn strip covers and where its marker sits (0 to 1), as the last
    /// frame worked them out.
    QBTimeRange lastTimeRange() const noexcept { return m_lastTimeRange; }
    float lastMarkerPosition() const noexcept { return m_lastMarkerPosition; }
    /// The envelope's columns kept between frames.
    const QBWaveformColumnCache& columnCache() const noexcept { return m_columnCache; }
    /// Draws every column afresh each frame (the reference the cache is checked against).
    void setUsesColumnCache(bool uses) noexcept { m_usesColumnCache = uses; }

    // The drawing steps, in frame order.
    void initGL() {}
    void drawWithOpenglInRect(const platform::Rect& rect, bool isRetina, QBEyePosition eye);
    void drawWaveformForTimeRange(QBTimeRange range, const platform::Rect& rect, bool isRetina, float markerPosition);
    void drawWaveformInTimeRange(QBTimeRange range, const platform::Rect& rect, bool highlightMarkerRegion,
                                 float markerPosition);
    void drawBeatsForTimeRange(QBTimeRange range, const platform::Rect& rect);
    void drawLoopRegionsForTimeRange(QBTimeRange range, const platform::Rect& rect);
    void drawBeatsFlashingInSliceModeForTimeRange(QBTimeRange range, const platform::Rect& rect, float markerPosition);
    void drawCuepointsForTimeRange(QBTimeRange range, const platform::Rect& rect);
    void drawMarkerInDrawingRect(const platform::Rect& rect, float markerPosition, float alpha);
    void drawMarkerInRect(const platform::Rect& rect, float alpha);

private:
    /// The time window of slice mode: one bar around the current time.
    QBTimeRange sliceModeBar(float t, float& markerPosition) const;
    /// Reads the frame's dictionaries once.
    void takeFrameData();

    platform::Ref<QBWaveformDataProvider> m_waveformDataProvider;
    QBGLTexture m_maskeTexture;
    QBEyePosition m_eye;
    bool m_isRetina = false;
    float m_dynamicZoomFactor = 1.0f;
    float m_alphaValue = 1.0f;
    std::uint32_t m_activeBounceLoopRegion = 0;
    bool m_useSecondaryTime = false;
    double m_currentTime = 0.0;
    std::int32_t m_detailMode = 0;
    std::int32_t m_otherWaveformDetailMode = 0;
    bool m_toolsOpen = false;
    bool m_otherWaveformToolsOpen = false;
    float m_compressionFactor = 1.0f;
    float m_adjustMarkerFactor = 1.0f;
    bool m_compressView = false;
    bool m_adjustMarker = false;
    bool m_shouldDrawSymmetric = false;
    bool m_didGetWillDraw = false;
    bool m_beatsDrawingDisabled = false;
    std::vector<float> m_verticesArray;
    std::vector<float> m_texturesCoordsArray;
    std::vector<float> m_colorsArray;
    platform::Point m_mouseDownPoint;
    bool m_isBouncing = false;
    bool m_isHorizontal = false;

    // This frame's data, read once from the provider.
    QBWaveDictionary m_frameWave;
    QBWaveDictionary m_frameColors;
    std::shared_ptr<const std::vector<double>> m_frameBeats;
    // The sample window of this frame, as floats.
    std::vector<float> m_maxSamples;
    std::vector<float> m_minSamples;
    /// The song column of the window's first column while the strip scrolls by whole columns.
    std::optional<std::int64_t> m_frameFirstColumn;
    double m_frameSecondsPerColumn = 0.0;
    QBWaveformColumnCache m_columnCache;
    QBTimeRange m_lastTimeRange;
    float m_lastMarkerPosition = 0.5f;
    bool m_loggedRangeError = false;
    bool m_usesColumnCache = true;
};
