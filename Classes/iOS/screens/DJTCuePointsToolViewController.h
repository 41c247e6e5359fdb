#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

/// The cue-point page of a deck's tools: four cue buttons (tags 1 to 4: set the cue point
/// when it is free, jump to it when it is set) and their clear buttons (11 to 14). The
/// controls carry their binding descriptions, as an interface file gives them, and the whole
/// view is bound for the page's deck at once. Main thread.
class DJTCuePointsToolViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTCuePointsToolViewController)
public:
    static constexpr std::int64_t kCueCount = 4;
    static constexpr std::int64_t kClearTagOffset = 10;

    using DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController;
    ~DJTCuePointsToolViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void bindControls() override;
    void unbindControls() override;
    /// The height of the title row: the toolbar's less a point.
    double titleHeight() const noexcept { return m_titleHeight; }

private:
    double m_titleHeight = 0.0;
    bool m_bound = false;
};
