#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Control.h"

#include <string>
#include <vector>

namespace platform {

/// A row of segments of which at most one is selected: a tap on a segment selects it and
/// sends value-changed (a tap on the selected one sends nothing). Segments share the width
/// equally. Main thread.
class PLATFORM_API SegmentedControl : public Control {
    QB_OBJECT(SegmentedControl)
public:
    /// No segment selected.
    static constexpr std::int64_t kNoSegment = -1;

    SegmentedControl() : SegmentedControl(std::vector<std::string>{}) {}
    explicit SegmentedControl(std::vector<std::string> titles);

    /// The segments' titles by key, as an array of texts (an interface file sets them so).
    static inline const Key kSegmentTitles{"segmentTitles"};

    std::size_t numberOfSegments() const noexcept { return _segments.size(); }
    std::string titleForSegmentAtIndex(std::size_t index) const;
    std::vector<std::string> titles() const;
    void setTitles(std::vector<std::string> titles);
    std::int64_t selectedSegmentIndex() const noexcept { return _selected; }
    /// Selects `index` (kNoSegment or an index past the end: none) without sending actions.
    void setSelectedSegmentIndex(std::int64_t index);
    /// The button that draws segment `index`.
    Ref<Button> segment(std::size_t index) const;
    void setTintColor(Ref<Color> color);

    void layoutSubviews() override;

private:
    void segmentTapped(Control& sender);
    void showSelection();

    std::vector<Ref<Button>> _segments;
    std::int64_t _selected = kNoSegment;
    Ref<Color> _tint;
};

}  // namespace platform
