#pragma once
#include "Classes/iOS/decks/QBWaveformProtocol.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Timer;
}
struct RgbF;
class DJAnimation;
class QBWaveformDetailGLOnly;
class QBWaveformOverview;

/// The waveform strip of a deck in the landscape, portrait and controller screens: the whole
/// track's overview, zooming into the horizontal GL detail while the user's hand is on the
/// platter (or a loop runs or is being set, or the deck records) and back out a moment after.
/// One zoom factor from 0 (overview) to 1 (detail) cross-fades the two and stretches the
/// overview around the play position so they meet. A touch of the platter fades the detail in
/// over 0.4 s; after the hand leaves, the strip keeps the detail for 1 s and then fades back
/// over 0.6 s; touching again within that second cancels the fade-out. A song shorter than 2 s,
/// or a disabled detail, shows the overview without animation. Touches go to the overview at
/// zoom 0, to the detail at 1, and to neither during a transition. Main thread (frames, the
/// timer and the animation all run on the main run loop).
class QBWaveformsZoomingController : public QBWaveformProtocol {
    QB_OBJECT(QBWaveformsZoomingController)
public:
    static inline const platform::Key kZoomFactor{"zoomFactor"};

    /// Seconds of the zoom-in, of the wait before zooming out, and of the zoom-out.
    static constexpr double kZoomInDuration = 0.4;
    static constexpr double kZoomOutDelay = 1.0;
    static constexpr double kZoomOutDuration = 0.6;

    explicit QBWaveformsZoomingController(const QBWaveformStatus& status = {});
    ~QBWaveformsZoomingController() override;

    void setDataProvider(platform::Ref<QBWaveformDataProvider> provider) override;
    void drawInRect(const platform::Rect& rect, float cacheSizeModifier, bool isRetina, QBEyePosition eye) override;
    void invalidateCacheAndCurrentDrawing() override;
    bool handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    bool handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    bool handleMouseUpEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    void setDetailMode(std::int32_t mode) override {}
    void setOtherWaveformDetailMode(std::int32_t mode) override {}
    void setWaveformToolsOpen(bool open) override {}
    void setOtherWaveformToolsOpen(bool open) override {}
    void willDraw(platform::DisplayLink* link) override;

    /// Whether the detail shows at all (the zoom factor is above 0).
    bool isDetailShown() const noexcept { return m_zoomFactor > 0.0f; }
    bool disableDetail() const noexcept { return m_disableDetail; }
    void setDisableDetail(bool disabled) noexcept { m_disableDetail = disabled; }
    /// Acts only on a change of the hand: zooms in (hand on) or out (hand off).
    void setIsHandOnVinylAnimated(bool handOn, bool animated);
    bool isHandOnVinyl() const noexcept { return m_isHandOnVinyl; }

    float zoomFactor() const noexcept { return m_zoomFactor; }
    /// Stores and applies the factor; the zoom animation moves it by key-value coding.
    void setZoomFactor(float zoom);
    void zoomInAnimated(bool animated);
    void zoomOutAnimated(bool animated);
    void startZoomingOut();
    /// Cross-fades the two renderers and gives them the factor.
    void applyZoomFactor();
    void stopAndCancelCurrentAnimation();
    void stopAndCancelZoomOutTimer();
    bool isZoomOutPending() const;
    /// The middle half of the strip's height, where the overview draws.
    static platform::Rect getOverviewRectFromRect(const platform::Rect& rect);

    void setMarkerImagePathForOverview(const std::optional<std::string>& name);
    void setMarkerColorForOverview(const RgbF& color);
    void setCuepointImagePathsForOverview(const std::optional<std::vector<std::string>>& names);
    void setCuepointColorsForOverview(const std::vector<RgbF>& colors);
    void setMarkerImagePathForDetail(const std::optional<std::string>&) {}
    void setMarkerColorForDetail(const RgbF&) {}
    void setCuepointImagePathsForDetail(const std::optional<std::vector<std::string>>&) {}
    void setCuepointColorsForDetail(const std::vector<RgbF>&) {}

    QBWaveformDetailGLOnly& detail() const noexcept { return *m_waveformDetail; }
    QBWaveformOverview& overview() const noexcept { return *m_waveformIncremental; }

private:
    /// The renderer a touch goes to now, or none during a transition.
    QBWaveformProtocol* touchTarget() const noexcept;
    void startAnimationTo(float target, double duration);

    platform::Ref<QBWaveformDataProvider> m_waveformDataProvider;
    platform::Ref<QBWaveformDetailGLOnly> m_waveformDetail;
    platform::Ref<QBWaveformOverview> m_waveformIncremental;
    platform::Ref<DJAnimation> m_fadingAnimation;
    std::shared_ptr<platform::Timer> m_zoomOutTimer;
    float m_zoomFactor = 0.0f;
    bool m_isHandOnVinyl = false;
    bool m_disableDetail = false;
};
