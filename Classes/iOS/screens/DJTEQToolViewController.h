#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

class DJTResettingSlider;
class DJTSlider;

/// The equaliser page of a deck's tools: upright low, mid and high EQ and gain sliders (tags
/// 1 to 4, each over its groove placeholder 11 to 14, a double tap back to the middle), the
/// filter slider (20) and the low- and high-pass bounce buttons (22, 23), all acting on the
/// deck's node of the control model. Main thread.
class DJTEQToolViewController : public DJTAbstractDeckToolViewController {
    QB_OBJECT(DJTEQToolViewController)
public:
    static constexpr std::int64_t kLowTag = 1, kMidTag = 2, kHighTag = 3, kGainTag = 4, kFilterTag = 20;
    static constexpr std::int64_t kLowPassTag = 22, kHighPassTag = 23;

    using DJTAbstractDeckToolViewController::DJTAbstractDeckToolViewController;

    void loadView() override;
    void viewDidLoad() override;
    void bindControls() override;
    /// The slider of tag 1 to 4, once the view has loaded.
    platform::Ref<DJTResettingSlider> slider(std::int64_t tag) const;
};
