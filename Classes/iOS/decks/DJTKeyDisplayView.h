#pragma once
#include "Platform/UI/View.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
}  // namespace platform

/// A deck's musical key beside a clef and an optional disclosure icon; a tap opens the deck's
/// key panel in the application's own popover. It keeps its neighbouring views (the
/// adjustment views, say the ends of the bar it sits in) 4 points from its content, and lets
/// them meet across its place while it is hidden. The screen sets its images, font and arrow
/// direction, and `key` to the deck's key text. Main thread.
class DJTKeyDisplayView : public platform::View {
    QB_OBJECT(DJTKeyDisplayView)
public:
    explicit DJTKeyDisplayView(platform::Rect frame = {});
    ~DJTKeyDisplayView() override;

    /// As made from an interface file: a tag of 1 or 2 is the deck, the panel's arrow points
    /// down.
    void awakeFromNib() override;

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }
    void setTurntableNumber(std::int32_t turntable) noexcept { m_turntableNumber = turntable; }
    const std::vector<platform::Ref<platform::View>>& adjustmentViews() const noexcept { return m_adjustmentViews; }
    void setAdjustmentViews(std::vector<platform::Ref<platform::View>> views);
    /// The permitted arrow directions of the key panel's popover (1 up, 2 down, ...).
    std::uint64_t popoverArrowDirection() const noexcept { return m_popoverArrowDirection; }
    void setPopoverArrowDirection(std::uint64_t directions) noexcept { m_popoverArrowDirection = directions; }

    platform::Ref<platform::ImageView> clefView();
    platform::Ref<platform::Label> keyLabelView();
    platform::Ref<platform::ImageView> disclosureView();

    /// The shown key; an empty text shows "-".
    std::string key() const;
    void setKey(const std::string& key);
    bool highlighted() const;
    void setHighlighted(bool highlighted);
    /// Hides or shows the display, then moves the adjustment views to match.
    void setHidden(bool hidden);

    void layoutSubviews() override;
    void layoutAdjustmendViews();
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;

    /// Where the key panel's popover points from, in the key label's coordinates.
    platform::Rect popoverAnchor();

private:
    std::int32_t m_turntableNumber = 0;
    std::vector<platform::Ref<platform::View>> m_adjustmentViews;
    platform::Ref<platform::ImageView> m_clefView;
    platform::Ref<platform::Label> m_keyLabelView;
    platform::Ref<platform::ImageView> m_disclosureView;
    std::uint64_t m_popoverArrowDirection = 2;
};
