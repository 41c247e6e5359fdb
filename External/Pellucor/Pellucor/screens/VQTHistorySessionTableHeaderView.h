#pragma once
#include "Pellucor/look/VQMediaThemeableView.h"
#include "Pellucor/screens/VQTHistorySessionHeaderControls.h"

/// The 58-point header above a played set's tracks in the table: the song count, Rename...,
/// More... and Export, laid out as VQTHistorySessionHeaderControls lays them out. The screen
/// fills the count and wires the buttons. Main thread.
class VQTHistorySessionTableHeaderView : public VQMediaThemeableView {
    QB_OBJECT(VQTHistorySessionTableHeaderView)
public:
    static constexpr double kHeight = 58.0;

    explicit VQTHistorySessionTableHeaderView(platform::Rect frame = {0.0, 0.0, 320.0, kHeight});

    const platform::Ref<platform::Button>& renameSessionButton() const noexcept { return _controls.renameSessionButton(); }
    const platform::Ref<platform::Button>& moreButton() const noexcept { return _controls.moreButton(); }
    const platform::Ref<platform::Button>& exportButton() const noexcept { return _controls.exportButton(); }
    const platform::Ref<platform::Label>& itemCountLabel() const noexcept { return _controls.itemCountLabel(); }

    /// Not the compact width class, and at least 320 points wide.
    bool isFullScreen() const;
    /// The gap between count and Rename and between More and Export.
    double spacing() const { return VQTHistorySessionHeaderControls::spacing(isFullScreen()); }
    void layoutSubviews() override;

private:
    VQTHistorySessionHeaderControls _controls;
};
