#pragma once
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

/// The controls of a played set's header, for the table's header and the grid's alike: the
/// song count at the left, then "Rename...", free room, "More..." and the Export button (the
/// share picture, spoken "Export") 35 points before the trailing edge; the gaps are 20 points
/// full screen, else 10; a header too narrow for that takes smaller texts. Main thread.
class VQTHistorySessionHeaderControls {
public:
    /// Builds the four controls into `host`, in the order rename, more, count, export.
    explicit VQTHistorySessionHeaderControls(platform::View& host);

    const platform::Ref<platform::Button>& renameSessionButton() const noexcept { return _rename; }
    const platform::Ref<platform::Button>& moreButton() const noexcept { return _more; }
    const platform::Ref<platform::Button>& exportButton() const noexcept { return _export; }
    const platform::Ref<platform::Label>& itemCountLabel() const noexcept { return _count; }

    static double spacing(bool fullScreen) { return fullScreen ? 20.0 : 10.0; }
    /// Lays the controls out in `bounds`, in the full-screen style when `fullScreen` and there
    /// is room for it.
    void layout(const platform::Rect& bounds, bool fullScreen);

private:
    /// False when Rename and More come closer than 5 points.
    bool place(const platform::Rect& bounds, bool full);

    platform::Ref<platform::Button> _rename;
    platform::Ref<platform::Button> _more;
    platform::Ref<platform::Button> _export;
    platform::Ref<platform::Label> _count;
};
