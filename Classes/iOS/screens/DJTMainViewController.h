#pragma once
#include "Classes/iOS/screens/QBTMainViewController.h"

/// The root view controller the application delegate puts into the main window: it makes
/// the deck layouts on first use and keeps them for the life of the process, and swaps them
/// when the window turns between wider and taller. Main thread.
class DJTMainViewController : public QBTMainViewController {
    QB_OBJECT(DJTMainViewController)
public:
    DJTMainViewController();
    ~DJTMainViewController() override;

    platform::Ref<DJTLandscapeViewController> landscapeViewController() override;
    platform::Ref<DJTPortraitViewController> portraitViewController() override;
    platform::Ref<DJTPortraitMidiViewController> portraitMidiViewController() override;
    /// Cross-fades to the portrait layout for a portrait orientation and to the landscape one
    /// for a landscape orientation; nothing while a swap animates or the layout already fits.
    void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation, double duration) override;
    /// Every orientation, but none while a docked controller holds the window.
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const override;

private:
    platform::Ref<DJTLandscapeViewController> m_landscapeViewController;
    platform::Ref<DJTPortraitViewController> m_portraitViewController;
    platform::Ref<DJTPortraitMidiViewController> m_portraitMidiViewController;
};
