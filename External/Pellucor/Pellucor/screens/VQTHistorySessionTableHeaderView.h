#pragma once
#include "Pellucor/look/VQMediaThemeableView.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"

/// The 58-point header above a played set's tracks: the song count at the left, then
/// "Rename...", free room, "More..." and "Export" 35 points before the trailing edge; the gaps
/// are 20 points full screen (a regular width at least 320 points wide), else 10; a header
/// too narrow for that takes smaller texts. The screen fills the count and wires the buttons.
/// Main thread.
class VQTHistorySessionTableHeaderView : public VQMediaThemeableView {
    QB_OBJECT(VQTHistorySessionTableHeaderView)
public:
    static constexpr double kHeight = 58.0;

    explicit VQTHistorySessionTableHeaderView(platform::Rect frame = {0.0, 0.0, 320.0, kHeight});

    const platform::Ref<platform::Button>& renameSessionButton() const noexcept { return _rename; }
    const platform::Ref<platform::Button>& moreButton() const noexcept { return _more; }
    const platform::Ref<platform::Button>& exportButton() const noexcept { return _export; }
    const platform::Ref<platform::Label>& itemCountLabel() const noexcept { return _count; }

    /// Not the compact width class, and at least 320 points wide.
    bool isFullScreen() const;
    /// The gap between count and Rename and between More and Export.
    double spacing() const { return isFullScreen() ? 20.0 : 10.0; }
    void layoutSubviews() override;

private:
    void setupSubviews();
    /// Lays the controls out in the full-screen or the narrow style; false when Rename and
    /// More come closer than 5 points.
    bool placeSubviews(bool full);

    platform::Ref<platform::Button> _rename;
    platform::Ref<platform::Button> _more;
    platform::Ref<platform::Button> _export;
    platform::Ref<platform::Label> _count;
};
