#pragma once
#include "Classes/core/QBTLocalizer.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Label.h"

#include <array>

/// A label whose neighbours make room when its translation is wider or narrower than the
/// text it was drawn with: up to four titled elements move with the edge of the label they
/// lie beside. The elements are not owned. Main thread.
class QBTLocalizedAdjustingLabel : public platform::Label, public QBTLocalizer::FrameFollower {
    QB_OBJECT(QBTLocalizedAdjustingLabel)
public:
    static constexpr std::size_t kTitledElementCount = 4;
    using TitledElements = std::array<platform::Weak<platform::View>, kTitledElementCount>;

    using Label::Label;

    /// Element `index` (0 to 3) that follows this label's width; null clears it.
    void setTitledElement(std::size_t index, const platform::Ref<platform::View>& element);
    platform::Ref<platform::View> titledElement(std::size_t index) const;

    void wasLocalizedWithOldFrame(platform::Rect oldFrame) override;

    /// Moves `elements` by the change of `view` from `oldFrame` (sizing `view` to fit first
    /// when its frame did not change): an element that starts left of the old right edge
    /// moves with the left edge, any other with the right edge. With `widenButtons`, an
    /// element that is a button narrower than the view takes its width.
    static void followWidthChange(platform::View& view, platform::Rect oldFrame, const TitledElements& elements,
                                  bool widenButtons);

private:
    TitledElements _titledElements;
};
