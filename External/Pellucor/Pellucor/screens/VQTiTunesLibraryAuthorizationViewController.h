#pragma once
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"

class VQMediaSourceViewController;

/// What My Music shows over its tabs while its music folder cannot be read: a message naming
/// the program, "Open Settings" (the desktop's file of the user's folders, where the music
/// folder is set) and a bar with Cancel and the source button, so that the library can still
/// be closed or another source chosen. Its view comes from its interface file. Main thread.
class VQTiTunesLibraryAuthorizationViewController : public VQMediaSectionViewController {
    QB_OBJECT(VQTiTunesLibraryAuthorizationViewController)
public:
    VQTiTunesLibraryAuthorizationViewController();
    ~VQTiTunesLibraryAuthorizationViewController() override;

    platform::Ref<platform::Label> authorizationMessageLabel() const { return _messageLabel.lock(); }
    void setAuthorizationMessageLabel(platform::Ref<platform::Label> label) { _messageLabel = platform::Weak<platform::Label>(label.get()); }
    platform::Ref<platform::Button> openSettingsButton() const { return _openSettingsButton.lock(); }
    void setOpenSettingsButton(platform::Ref<platform::Button> button) { _openSettingsButton = platform::Weak<platform::Button>(button.get()); }
    /// The container that shows this screen; not retained.
    platform::Ref<VQMediaSourceViewController> sourceViewController() const;
    void setSourceViewController(VQMediaSourceViewController* source);
    /// The container's display mode, followed by the bar's items.
    void setDisplayMode(std::int32_t mode);
    std::int32_t shownDisplayMode() const noexcept { return _displayMode; }

    void viewDidLoad() override;
    /// Left: Cancel (full screen, or anywhere but on a tablet) and the source button; right: nothing.
    void updateNavigationButtons();
    /// Hands the file of the user's folders to the desktop; the result is not looked at: the
    /// container's next check sees whether the folder can be read now.
    void openSettings();
    /// Shows the source chooser over the source button.
    void switchSource();
    const platform::Ref<VQMediaSourceSwitchPresenter>& sourceSwitcher() const noexcept { return _switcher; }

    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

    /// The ground and the message in the current theme's colours; run again on each new theme.
    void applyTheme();

private:
    void openSettingsAction(platform::Control& sender);

    platform::Weak<platform::Label> _messageLabel;
    platform::Weak<platform::Button> _openSettingsButton;
    platform::Weak<VQMediaSourceViewController> _source;
    platform::Ref<platform::Button> _sourceButton;
    platform::Ref<VQMediaSourceSwitchPresenter> _switcher = platform::make<VQMediaSourceSwitchPresenter>();
    std::int32_t _displayMode = 0;
    platform::NotificationCenter::Token _themeChanges;
};
