#pragma once
#include "Classes/iOS/app/QBTAppDelegate.h"

class DJTMainViewController;

/// The program's application delegate: the launch, states and alerts of its base over the
/// main screen `DJTMainViewController`, which it makes as the root view controller and asks
/// for the deck views and the display link. Main thread.
class DJTAppDelegate : public QBTAppDelegate {
    QB_OBJECT(DJTAppDelegate)
public:
    /// The delegate of the process's application host when it is one, else null.
    static DJTAppDelegate* sharedAppDelegate();

    explicit DJTAppDelegate(platform::ApplicationHost* host);
    /// Over `model`, `documentsFolder` and the controllers of `factory`, for tests.
    DJTAppDelegate(platform::ApplicationHost* host, DJModel& model, std::string documentsFolder, QBObjectFactory& factory);

    /// The main screen once the launch installed it, else null.
    platform::Ref<DJTMainViewController> mainViewController() const;
    /// The main screen's layouts: the landscape one once there is a main screen; the portrait
    /// one is not on the desktop yet.
    platform::Ref<platform::ViewController> landscapeViewController() const;
    platform::Ref<platform::ViewController> portraitViewController() const { return nullptr; }

    /// A file dropped on a deck (its deck view or its waveform strip) loads on that deck;
    /// dropped elsewhere, on the deck a handed-over file goes to.
    bool applicationOpenDroppedURL(const platform::URL& url, platform::Point location) override;

    platform::Ref<platform::View> turntableView(int turntable) const override;
    /// Asked of the main screen while the window is the key window only.
    platform::Ref<platform::View> vinylAnimationContentView(int turntable) const override;
    platform::Ref<platform::View> vinylAnimationTurntableView(int turntable) const override;
    bool isDisplayLinkPaused() const override;
    void setDisplayLinkPaused(bool paused) override;

private:
    bool windowIsKey() const;
};
