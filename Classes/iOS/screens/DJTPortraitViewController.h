#pragma once
#include "Classes/iOS/screens/DJTAbstractDeckContainerViewController.h"

namespace platform {
class Button;
}

/// The layout of a window taller than wide: one deck at a time, full width, under a bar with
/// a button per deck; a deck button slides to its deck (0.3 s). Each deck is a
/// `DJTPortraitDeckViewController`. Main thread.
class DJTPortraitViewController : public DJTAbstractDeckContainerViewController {
    QB_OBJECT(DJTPortraitViewController)
public:
    /// The height of the bar of deck buttons at the top, in points.
    static constexpr double kDeckBarHeight = 52.0;

    DJTPortraitViewController();
    ~DJTPortraitViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    /// Selects the button of the deck it slid to.
    bool selectTurntableAnimatedForAutomix(std::int32_t turntable, bool animated, bool forAutomix) override;
    /// A device of one core pauses the drawing during a slide instead of flattening the decks.
    void willAnimateDeckContainer() override;
    void didAnimateDeckContainer() override;

    const platform::Ref<platform::Button>& turntable1Button() const noexcept { return m_turntable1Button; }
    const platform::Ref<platform::Button>& turntable2Button() const noexcept { return m_turntable2Button; }

private:
    platform::Ref<platform::Button> m_turntable1Button;
    platform::Ref<platform::Button> m_turntable2Button;
    platform::Ref<platform::View> m_deckBar;
};
