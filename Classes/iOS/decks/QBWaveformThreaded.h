#pragma once
#include "Classes/core/QBTimeRange.h"
#include "Classes/core/RgbF.h"
#include "Classes/iOS/decks/QBCuepointTimes.h"
#include "Classes/iOS/decks/QBGLTexture.h"
#include "Classes/iOS/decks/QBWaveDictionary.h"
#include "Classes/iOS/decks/QBWaveformProtocol.h"

#include "Platform/UI/Image.h"
#include "Platform/UI/Size.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class GraphicsContext;
}

/// The base of the waveform renderers that draw with bitmap drawing instead of GL geometry
/// (the whole-track overview and the bitmap detail strip). Drawing thousands of samples is too
/// slow for a frame, so the image (the cache) is drawn on the global low-priority queue into a
/// bitmap context, handed back to the main thread, uploaded once into a GL texture at the next
/// frame, and drawn as a textured quad every frame until a new cache is needed: when the
/// drawing rectangle or the deck's state leaves the cache, or the data change after a drawing
/// from incomplete data, or a new song comes. At most one drawing per renderer is in flight;
/// the previous texture keeps showing meanwhile. A subclass says what time range and size the
/// cache covers, draws the image, and places the texture. Main thread, but for the subclass's
/// drawing, which sees only what it was handed (a frozen copy of the data).
class QBWaveformThreaded : public QBWaveformProtocol {
    QB_OBJECT(QBWaveformThreaded)
public:
    /// What a background drawing reports with its image.
    struct DrawingResult {
        /// The song time the image covers.
        QBTimeRange timeRange;
        /// The tempo factor the image was drawn for.
        float tempoFactor = 1.0f;
        /// The data were incomplete (a running analysis).
        bool needsMoreData = false;
    };
    /// The data a background drawing is handed: frozen copies of the wave ("waveSamplesInfo")
    /// and colour ("waveColorsInfo", only when both exist) dictionaries.
    using DrawingData = platform::ValueDictionary;

    explicit QBWaveformThreaded(const QBWaveformStatus& status = {});
    ~QBWaveformThreaded() override;

    void setDataProvider(platform::Ref<QBWaveformDataProvider> provider) override;
    /// The frame: takes over a finished drawing, checks the state, starts a drawing when one is
    /// needed and none is in flight, and draws the cache when it may be shown.
    void drawInRect(const platform::Rect& rect, float cacheSizeModifier, bool isRetina, QBEyePosition eye) override;
    /// Hides the cache at once and draws a new one; a drawing in flight is not taken over.
    void invalidateCacheAndCurrentDrawing() override;
    bool handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds) override { return false; }
    bool handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect& bounds) override { return false; }
    bool handleMouseUpEventOnPoint(platform::Point point, const platform::Rect& bounds) override { return false; }
    void setDetailMode(std::int32_t mode) override {}
    void setOtherWaveformDetailMode(std::int32_t mode) override {}
    void setWaveformToolsOpen(bool open) override {}
    void setOtherWaveformToolsOpen(bool open) override {}
    void willDraw(platform::DisplayLink* link) override {}

    /// The opacity of what the renderer draws while zooming.
    void setAlphaValue(float alpha) noexcept { m_alphaValue = alpha; }
    /// 0 (overview) to 1 (detail), set by the zooming strip.
    void setZoomFactor(float zoom) noexcept { m_zoomFactor = zoom; }
    float alphaValue() const noexcept { return m_alphaValue; }
    float zoomFactor() const noexcept { return m_zoomFactor; }

    /// Five cue images (cue 1 to 3, start, end) or none; no image draws a box.
    void setCuepointsImagesPaths(const std::optional<std::vector<std::string>>& names);
    void setCuepointColors(const std::vector<RgbF>& colors);
    void setMarkerImagePath(const std::optional<std::string>& name);
    void setMarkerColor(const RgbF& color) noexcept { m_markerColor = color; }

    // What the frame cycle knows, for the screens' tests and benches.
    bool isDrawingConcurrently() const noexcept { return m_isDrawingConcurrently; }
    bool hasResultWaiting() const noexcept { return m_concurentDrawingResults.has_value(); }
    bool cacheNeedsToBeRecreated() const noexcept { return m_cacheNeedsToBeRecreated; }
    bool cacheCannotBeShown() const noexcept { return m_currentCacheCannotBeShownAgainUntilRecreated; }
    std::uint32_t cacheTextureName() const noexcept { return m_waveformCacheGLTextureName; }
    platform::Size cacheSize() const noexcept { return m_waveformCacheSize; }
    QBTimeRange cacheTimeRange() const noexcept { return m_waveformCacheTimeRange; }
    bool cacheNeedsMoreData() const noexcept { return m_waveformCacheNeedsMoreData; }
    const platform::Rect& currentDrawingRect() const noexcept { return m_currentDrawingRect; }
    /// Background drawings started so far.
    std::uint64_t drawingsStarted() const noexcept { return m_drawingsStarted; }

protected:
    // The subclass's hooks.
    virtual QBTimeRange getTimeRangeForCurrentCacheCreation();
    /// Makes or remakes the bitmap context at the wanted size; an image of the previous cache
    /// to draw from, or null (always null here).
    virtual platform::Ref<platform::Image> createScreenshotOfLastContextAfterRecreatingItIfNeeded() { return nullptr; }
    /// Loads on the main thread what the background drawing needs.
    virtual void prepareDrawingElementsOnMainThread() {}
    /// The background drawing into `context`; none when it drew nothing.
    virtual std::optional<DrawingResult> drawWaveformInContext(platform::GraphicsContext& context, QBTimeRange timeRange,
                                                               float tempo, float songDuration,
                                                               const platform::Image* screenshot, QBTimeRange screenshotRange,
                                                               const DrawingData& data);
    /// Draws the texture, each frame.
    virtual void drawCurrentCache() {}
    virtual bool isCacheValidForCurrentState();
    virtual bool isCurrentCacheValidForDrawing() { return !m_currentCacheCannotBeShownAgainUntilRecreated; }
    /// Frames between two comparisons of the data.
    virtual int timesToIgnoreRecreationWhenNeedingMoreFramesForAvoidingOverheadOfDrawing() { return 5; }
    virtual bool isCurrentlyZooming() { return false; }

    // Drawing for the subclasses (main thread, GL context current).
    void drawRectWithColorDrawingBlackBorder(const platform::Rect& rect, RgbF color, bool border);
    void drawMarkerInRect(const platform::Rect& rect);
    void drawCuepoint(float cue, const QBGLTexture& image, const RgbF& color, QBTimeRange songRange,
                      const platform::Rect& rect, platform::Size cueSize, bool border);
    void drawCuepoints(const QBCuepointTimes& cues, QBTimeRange songRange, const platform::Rect& rect,
                       platform::Size cueSize, bool border);
    /// The bundle image of that name as a texture.
    static QBGLTexture glTextForCueFile(const std::string& name);
    /// Makes the bitmap context anew at `size` unless the last cache had that size.
    void recreateContextIfSizeDiffers(platform::Size size);

    platform::Ref<QBWaveformDataProvider> m_waveDataProvider;
    bool m_cacheNeedsToBeRecreated = false;
    bool m_currentCacheCannotBeShownAgainUntilRecreated = true;
    QBWaveDictionary m_waveInfo;
    QBWaveDictionary m_waveColorsInfo;
    float m_currentTempo = 1.0f;
    float m_currentTime = 0.0f;
    platform::Rect m_currentDrawingRect;
    float m_currentCacheSizeModifier = 0.0f;
    std::uint32_t m_waveformCacheGLTextureName = 0;
    platform::Size m_waveformCacheSize;
    /// The part of the texture the cache covers: less than all where the GL padded it.
    platform::Size m_waveformCacheTextureExtent{1.0, 1.0};
    QBTimeRange m_waveformCacheTimeRange;
    float m_waveformCacheTempoFactor = 1.0f;
    bool m_waveformCacheNeedsMoreData = false;
    std::shared_ptr<platform::GraphicsContext> m_cgTempContext;
    std::optional<DrawingResult> m_concurentDrawingResults;
    bool m_isDrawingConcurrently = false;
    bool m_isRetina = false;
    float m_alphaValue = 1.0f;
    float m_zoomFactor = 0.0f;
    int m_cacheRecreationIgnoringDueToNewDataCounter = 0;
    QBGLTexture m_cue1Img;
    QBGLTexture m_cue2Img;
    QBGLTexture m_cue3Img;
    QBGLTexture m_cueStartImg;
    QBGLTexture m_cueEndImg;
    QBGLTexture m_markerImg;
    RgbF m_cue1Color;
    RgbF m_cue2Color;
    RgbF m_cue3Color;
    RgbF m_cueStartColor{1.0f, 1.0f, 1.0f, 1.0f};
    RgbF m_cueEndColor{1.0f, 1.0f, 1.0f, 1.0f};
    RgbF m_markerColor{1.0f, 0.0f, 0.0f, 1.0f};

private:
    void updateInternalVariablesWithRect(const platform::Rect& rect, float cacheSizeModifier);
    void recreateCache();
    /// Keeps a finished drawing for the next frame, unless the cache was invalidated (a new
    /// song) since it started: it shows what is no longer current.
    void parseResultOfDrawing(std::optional<DrawingResult> result, std::uint64_t generation);
    void updateCacheWithNewCache();

    std::uint64_t m_drawingsStarted = 0;
    /// Counts the invalidations: a drawing belongs to the generation it started in.
    std::uint64_t m_cacheGeneration = 0;
    /// The rectangle or the data changed while a drawing was in flight: one more is due after it.
    bool m_cacheChangedDuringDrawing = false;
};
