#pragma once
#include "Platform/UI/ViewController.h"

namespace platform {
class View;
}

/// The main screen's controller, the root view controller of the main window. Until the
/// screens are built it shows an empty view and has no deck views: it posts
/// "QBApplicationDidShowMainWindow" the first time its view appears, so the engine builds,
/// registers itself in the singleton registry when its view loads and keeps whether the
/// deck views' display link is paused. Main thread.
class DJTMainViewController : public platform::ViewController {
    QB_OBJECT(DJTMainViewController)
public:
    DJTMainViewController() = default;

    /// The portrait layout for controllers; never on a desktop window yet.
    bool portraitMidiMode() const noexcept { return false; }

    /// The deck views of deck `turntable` (1 or 2); none until the deck screens exist.
    platform::Ref<platform::View> turntableView(int turntable) const;
    platform::Ref<platform::View> vinylAnimationContentView(int turntable) const;
    platform::Ref<platform::View> vinylAnimationTurntableView(int turntable) const;

    bool isDisplayLinkPaused() const noexcept { return m_displayLinkPaused; }
    void setDisplayLinkPaused(bool paused) { m_displayLinkPaused = paused; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    bool m_displayLinkPaused = false;
    bool m_didShowMainWindow = false;
};
