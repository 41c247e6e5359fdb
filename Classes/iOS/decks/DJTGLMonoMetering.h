#pragma once
#include "Classes/iOS/decks/EAGLView.h"
#include "Classes/iOS/decks/QBGLTexture.h"

#include <cstdint>

/// A deck's mono level meter on a GL view: the larger of the two channel levels lights the
/// bottom part of a full-height meter image in steps of one LED (23 LEDs), and a band of two
/// clip LEDs at the top lights while either channel clips. It redraws only when the mono
/// level or the clip state changes; its interface file binds "leftValue", "rightValue",
/// "leftClipping" and "rightClipping" to the deck's meters. Main thread.
class DJTGLMonoMetering : public EAGLView {
    QB_OBJECT(DJTGLMonoMetering)
public:
    static inline const platform::Key kLeftValue{"leftValue"};
    static inline const platform::Key kRightValue{"rightValue"};
    static inline const platform::Key kLeftClipping{"leftClipping"};
    static inline const platform::Key kRightClipping{"rightClipping"};

    static constexpr std::int32_t kLedCount = 23;
    static constexpr std::int32_t kClippingCount = 2;

    using EAGLView::EAGLView;

    void setLeftValue(float level);
    void setRightValue(float level);
    void setLeftClipping(bool clipping);
    void setRightClipping(bool clipping);
    float leftValue() const noexcept { return m_leftValue; }
    float rightValue() const noexcept { return m_rightValue; }
    bool leftClipping() const noexcept { return m_leftClipping; }
    bool rightClipping() const noexcept { return m_rightClipping; }
    float monoValue() const noexcept { return m_monoValue; }
    bool monoClipping() const noexcept { return m_monoClipping; }
    void setMonoValue(float level);
    void setMonoClipping(bool clipping);

    /// LEDs the mono level lights: its rounded share of the 23, at most all.
    std::int32_t litCount() const noexcept;
    /// The image heights in pixels, as the meter counts them.
    std::int32_t minHeight() const noexcept { return m_minHeight; }
    std::int32_t ledHeight() const noexcept { return m_ledHeight; }
    std::int32_t fullHeight() const noexcept { return m_fullHeight; }

    bool initGLElements() override;
    void drawViewForTime(double time) override;

private:
    void recomputeMonoValue();
    void recomputeClipping();

    QBGLTexture m_overlayTexture;
    QBGLTexture m_offTexture;
    std::int32_t m_minHeight = 0;
    std::int32_t m_ledHeight = 0;
    std::int32_t m_ledCount = kLedCount;
    std::int32_t m_clippingCount = kClippingCount;
    std::int32_t m_fullHeight = 0;
    float m_leftValue = 0.0f;
    float m_rightValue = 0.0f;
    bool m_leftClipping = false;
    bool m_rightClipping = false;
    float m_monoValue = 0.0f;
    bool m_monoClipping = false;
};
