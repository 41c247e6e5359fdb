#pragma once

#include "Classes/iOS/kit/QBTStyledLabel.h"

#include <cstdint>

/// A deck's BPM display: a styled label whose main text ends with a suffix, and whose tap
/// opens the deck's BPM panel in a popover pointing at it. Main thread.
class DJTBPMLabel : public QBTStyledLabel {
    QB_OBJECT(DJTBPMLabel)
public:
    static inline const platform::Key kTextSuffix{"textSuffix"};
    static inline const platform::Key kPopoverArrowDirection{"popoverArrowDirection"};
    /// The arrow of the BPM popover points down.
    static constexpr std::uint64_t kArrowDown = 2;

    DJTBPMLabel() : DJTBPMLabel(platform::Rect{}) {}
    explicit DJTBPMLabel(platform::Rect frame) : QBTStyledLabel(frame) {}

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }
    void setTurntableNumber(std::int32_t number) { m_turntableNumber = number; }
    /// Appended to the main text (not the alternate one) when it is formatted.
    const platform::Ref<platform::AttributedString>& textSuffix() const noexcept { return m_textSuffix; }
    void setTextSuffix(platform::Ref<platform::AttributedString> suffix) { m_textSuffix = std::move(suffix); }
    std::uint64_t popoverArrowDirection() const noexcept { return m_popoverArrowDirection; }
    void setPopoverArrowDirection(std::uint64_t direction) { m_popoverArrowDirection = direction; }

    /// From an interface file: a tag of 1 or 2 names the deck; the arrow points down and the
    /// text is centred.
    void awakeFromNib() override;
    platform::Ref<platform::AttributedString> formatTextIsAlternate(const platform::Value& text, bool isAlternate) const override;
    /// A touch lifted inside opens the deck's BPM panel.
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;

private:
    std::int32_t m_turntableNumber = 0;
    platform::Ref<platform::AttributedString> m_textSuffix;
    std::uint64_t m_popoverArrowDirection = 0;
};
