#pragma once
#include "Classes/iOS/decks/EAGLView.h"
#include "Classes/iOS/decks/QBWaveformDataProvider.h"
#include "Classes/iOS/decks/QBWaveformProtocol.h"
#include "Classes/iOS/decks/QBWaveformStatus.h"

#include "Platform/Foundation/Weak.h"

#include <cstdint>

namespace platform {
class DisplayLink;
class Touch;
}  // namespace platform

/// The GL view that shows one deck's waveform strip through one renderer chosen by a type:
/// 1 the detail strip with slice mode, 2 the overview, 3 the zooming overview and detail. The
/// renderer, with a data provider for the deck, is made at the first frame after a type is
/// set; the view redraws every frame, forwards the display link and its drawing (in the
/// perspective projection) to it, and turns one touch at a time into its mouse-style events.
///
/// How a view uses it: its owner sets the type and deck, the background image view and the
/// modes, binds "aboutToLoadNewSong" to the deck's loading flag, and per display-link frame
/// calls `willDraw`, `updateDrawing` and, at the flush step, `flush`. Main thread.
class DJWaveFormView : public EAGLView {
    QB_OBJECT(DJWaveFormView)
public:
    static inline const platform::Key kAboutToLoadNewSong{"aboutToLoadNewSong"};

    using EAGLView::EAGLView;
    ~DJWaveFormView() override;

    /// The renderer type (1 to 3) and deck (1 or 2); the renderer is made at the next frame.
    void setTypeForTurntableNr(std::int32_t type, std::int32_t turntableNumber);
    /// The provider a renderer made later reads; without one it gets a provider of the shared
    /// model's deck of the view's number.
    void setWaveformDataProvider(platform::Ref<QBWaveformDataProvider> provider) { m_waveformDataProvider = std::move(provider); }
    std::int32_t waveformType() const noexcept { return m_waveformType; }
    std::int32_t turntableNr() const noexcept { return m_turntableNr; }
    /// The renderer, or null before the first frame with a type.
    const platform::Ref<QBWaveformProtocol>& waveformController() const noexcept { return m_waveformController; }

    /// Dirty every frame; makes the renderer when a type is set and there is none.
    void updateVariarbles() override;
    void initWaveformController();
    void drawViewForTime(double time) override;
    bool usePerspectiveProjection() const override { return true; }
    /// Forwards the frame's display link to the renderer.
    void willDraw(platform::DisplayLink* link);

    /// A new song is about to load: the renderer drops what it cached.
    void setAboutToLoadNewSong(bool loading);
    bool aboutToLoadNewSong() const noexcept { return true; }

    void setWaveformDetailMode(std::int32_t mode);
    void setOtherWaveformDetailMode(std::int32_t mode);
    void setWaveformToolsOpen(bool open);
    void setOtherWaveformToolsOpen(bool open);
    const QBWaveformStatus& waveformStatus() const noexcept { return m_waveformStatus; }
    /// The zooming strip may not show its detail.
    void setDetailDisabled(bool disabled);
    bool detailDisabled() const noexcept { return m_detailDisabled; }
    /// Whether the strip shows its detail now (a touch on it then scratches).
    bool isDetailShown() const;

    /// The bounds the renderer's touch events use; the view's own.
    virtual platform::Rect normalizedBounds() const { return bounds(); }
    /// A touch position as the renderer sees it; unchanged.
    virtual platform::Point normalizePoint(platform::Point point) const { return point; }

    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;
    /// Ends the active touch's interaction (mouse up at its last position).
    void cancelCurrentActiveTouch();

protected:
    /// The renderer's drawing with the view's world bounds, eye and screen.
    void drawRenderer(const platform::Rect& rect, QBEyePosition eye);
    bool isRetina() const;

private:
    bool holdsActiveTouch(const platform::TouchSet& touches) const;

    platform::Ref<QBWaveformProtocol> m_waveformController;
    platform::Ref<QBWaveformDataProvider> m_waveformDataProvider;
    std::int32_t m_waveformType = 0;
    std::int32_t m_turntableNr = 0;
    bool m_detailDisabled = false;
    QBWaveformStatus m_waveformStatus;
    platform::Weak<platform::Touch> m_activeTouch;
    platform::Point m_activeTouchCoord;
};
