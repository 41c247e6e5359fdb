#pragma once
#include "Pellucor/look/VQTCollectionViewHeaderView.h"
#include "Pellucor/screens/VQTHistorySessionHeaderControls.h"

/// The same header as the table's, as the grid's 58-point section header: the song count,
/// Rename..., More... and Export, laid out as VQTHistorySessionHeaderControls lays them out,
/// over the grid header's background and bottom line. Made and reused by the grid; the screen
/// fills the count, shows or hides it and wires the buttons. Main thread.
class VQTHistorySessionCollectionHeaderView : public VQTCollectionViewHeaderView {
    QB_OBJECT(VQTHistorySessionCollectionHeaderView)
public:
    static constexpr double kHeight = 58.0;

    explicit VQTHistorySessionCollectionHeaderView(platform::Rect frame = {0.0, 0.0, 320.0, kHeight});

    const platform::Ref<platform::Button>& renameSessionButton() const noexcept { return _controls.renameSessionButton(); }
    const platform::Ref<platform::Button>& moreButton() const noexcept { return _controls.moreButton(); }
    const platform::Ref<platform::Button>& exportButton() const noexcept { return _controls.exportButton(); }
    const platform::Ref<platform::Label>& itemCountLabel() const noexcept { return _controls.itemCountLabel(); }

    /// The gap between count and Rename and between More and Export.
    double spacing() const { return VQTHistorySessionHeaderControls::spacing(isFullScreen()); }
    void layoutSubviews() override;

private:
    VQTHistorySessionHeaderControls _controls;
};
