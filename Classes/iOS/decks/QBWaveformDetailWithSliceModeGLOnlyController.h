#pragma once
#include "Classes/iOS/decks/QBWaveformProtocol.h"

class QBWaveformDetailGLOnly;

/// The detail strip of the waveform look: two GL detail renderers, both drawn symmetric, the
/// main one following the deck's play time and, while the deck slips, a dimmed ghost following
/// the slip-mode time behind it (under a veil, the main strip then narrowed to leave 100 pixels,
/// 200 on a high-resolution screen, at top and bottom, without its beat grid). Main thread.
class QBWaveformDetailWithSliceModeGLOnlyController : public QBWaveformProtocol {
    QB_OBJECT(QBWaveformDetailWithSliceModeGLOnlyController)
public:
    explicit QBWaveformDetailWithSliceModeGLOnlyController(const QBWaveformStatus& status = {});
    ~QBWaveformDetailWithSliceModeGLOnlyController() override;

    void setDataProvider(platform::Ref<QBWaveformDataProvider> provider) override;
    void drawInRect(const platform::Rect& rect, float cacheSizeModifier, bool isRetina, QBEyePosition eye) override;
    void invalidateCacheAndCurrentDrawing() override {}
    bool handleMouseDownEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    bool handleMouseMovedEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    bool handleMouseUpEventOnPoint(platform::Point point, const platform::Rect& bounds) override;
    void setDetailMode(std::int32_t mode) override;
    void setOtherWaveformDetailMode(std::int32_t mode) override;
    void setWaveformToolsOpen(bool open) override;
    void setOtherWaveformToolsOpen(bool open) override;
    void willDraw(platform::DisplayLink* link) override;

    /// Touches reach it only in slice mode.
    bool shouldGetTouchEvents() const;
    bool showsSecondaryWaveform() const noexcept { return m_showSecondaryWaveform; }
    QBWaveformDetailGLOnly& mainWaveform() const noexcept { return *m_mainWaveform; }
    QBWaveformDetailGLOnly& secondaryWaveform() const noexcept { return *m_secondaryWaveform; }

private:
    platform::Ref<QBWaveformDataProvider> m_waveformDataProvider;
    platform::Ref<QBWaveformDetailGLOnly> m_mainWaveform;
    platform::Ref<QBWaveformDetailGLOnly> m_secondaryWaveform;
    bool m_showSecondaryWaveform = false;
};
