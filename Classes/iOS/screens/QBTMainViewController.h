#pragma once
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTDisplayLinkViewController.h"
#include "Classes/iOS/screens/DJTPortraitMidiTransitionViewController.h"
#include "Platform/UI/InterfaceOrientation.h"
#include "Platform/UI/StatusBarStyle.h"
#include "Classes/iOS/decks/QBScratchingGestureRecognizer.h"
#include "Platform/UI/AlertView.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"

class DJTAudioDevicesPanelViewController;
class DJTLandscapeViewController;
class DJTPortraitViewController;
class DJTPortraitMidiViewController;
namespace platform {
class Image;
class Window;
}  // namespace platform

/// The main window's root: shows the deck layout that suits the window as its one child
/// (landscape while the window is wider than tall, portrait while taller; a window that turns
/// from one to the other cross-fades to the other layout while the audio plays on), scales
/// it as on a 768-point tablet by min(width, height) / 768, announces
/// once that the main window is on screen (which starts the audio engine), and every fourth
/// screen refresh has the audio controller write the meters and slices into the model, one
/// update in flight. The rest of the program reaches the layout on screen through it. Main
/// thread.
class QBTMainViewController : public DJTDisplayLinkViewController,
                              public DJTLibraryButtonRectProvider,
                              public QBScratchingGestureRecognizerDelegate,
                              public platform::AlertViewDelegate {
    QB_OBJECT(QBTMainViewController)
public:
    /// The width the layouts are drawn for, in points.
    static constexpr double kLayoutWidth = 768.0;
    /// The seconds the cross-fade between the landscape and the portrait layout takes.
    static constexpr double kRotationDuration = 0.3;

    QBTMainViewController() = default;
    ~QBTMainViewController() override;

    std::int32_t displayLinkFrameInterval() const override { return 4; }
    bool displayLinkDisableAutoPause() const override { return true; }
    void displayLinkCallback(platform::DisplayLink* link) override;
    /// Whether a meter update is in flight.
    bool isUpdatingMeteringAndSliceValuesInModel() const noexcept { return _isUpdatingMeteringAndSliceValuesInModel; }

    /// The layout on screen, as a controller and as its content protocol.
    platform::Ref<platform::ViewController> currentViewController();
    DJTContentViewController* currentContentViewController();
    /// Made on first use by the concrete class; the base has none.
    virtual platform::Ref<DJTLandscapeViewController> landscapeViewController();
    virtual platform::Ref<DJTPortraitViewController> portraitViewController();
    bool isShowingPortraitView() const noexcept { return m_isShowingPortraitView; }
    bool portraitMidiMode() const noexcept { return m_portraitMidiMode; }
    /// Whether the layouts are cross-fading; another swap asked for meanwhile is dropped.
    bool isAnimatingViewTransition() const noexcept { return m_isAnimatingViewTransition; }
    platform::InterfaceOrientation currentInterfaceOrientation() const noexcept { return m_currentInterfaceOrientation; }
    /// Light status text over the dark decks.
    platform::StatusBarStyle preferredStatusBarStyle() const noexcept { return platform::StatusBarStyle::lightContent; }
    /// What the layout on screen answers; visible when there is none.
    bool prefersStatusBarHidden();
    /// Whether the window turning swaps the layouts: not while a docked controller holds it.
    bool shouldAutorotate() const noexcept { return !m_portraitMidiMode; }
    /// Whether the layouts follow the window to `orientation`; the concrete root answers, the
    /// base throws (a programming error).
    virtual bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const;
    /// The window turned to `orientation`: the base keeps it; the concrete root swaps the
    /// layouts, cross-fading over `duration` seconds (at once for 0).
    virtual void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation, double duration);

    platform::Ref<platform::View> turntableView(int turntable);
    platform::Ref<platform::View> vinylAnimationContentView(int turntable);
    platform::Ref<platform::View> vinylAnimationTurntableView(int turntable);
    platform::Rect libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view) override;
    /// Shows or hides the sampler, or switches the decks' look, on the layout on screen, animated.
    void toggleSampler();
    void toggleWaveformView();
    /// The deck (1 or 2) whose deck view lies under `point` of the window, or 0.
    std::int32_t turntableNumberAtWindowPoint(platform::Point point);

    /// The factor the layouts are scaled by in a window of `size`.
    static double scaleForSize(platform::Size size);
    /// The view the layout sits in: scaled, filling the root view.
    const platform::Ref<platform::View>& contentView() const noexcept { return m_contentView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    /// The layout on screen hears the root's appearance and disappearance.
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    /// Fits the content to the root view's size and, when the window turned between wider
    /// and taller, swaps the layouts; the audio runs on.
    void layoutContent();

    /// The panels of the layouts' buttons, in the application's popover, each the root of a
    /// navigation controller of its own, anchored at `rect` of `view`.
    void showSettingsPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);
    void showInfoPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);
    /// The settings panel with the skin panel pushed on it at once.
    void showThemePanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);
    /// A device's configuration screen that asked to be shown (after the user agreed to
    /// configure a new controller): in the settings panel from the settings button, over the
    /// MIDI devices list, so that going back leads there.
    void showMidiConfigurationScreen(const platform::Ref<platform::ViewController>& screen);

    // MARK: scratching on the waveforms, whose views are tagged with their deck's number
    void scratchingBegan(QBScratchingGestureRecognizer& recognizer) override;
    void scratchingMovedByAngle(QBScratchingGestureRecognizer& recognizer, float amount) override;
    void scratchingEnded(QBScratchingGestureRecognizer& recognizer) override;
    void scratchingChangedMultitouch(QBScratchingGestureRecognizer& recognizer, bool multitouch) override;
    /// A waveform takes fingers only while it shows its detail; other views only their own.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::Touch& touch) override;


    // MARK: several outputs at once
    /// The action of the Done button of the audio device setup the root shows by itself.
    static constexpr std::string_view kDismissAudioDevicesPanelAction = "dismissAudioDevicesPanel:";
    /// The audio controller's "multiRouteAudioEnabled" changed: turned on, the audio device
    /// setup comes up over the screen (unless another screen is up already), with a Done
    /// button; turned off, the setup the root put up goes again.
    void multiRouteAudioEnabledDidChange(const platform::Change& change);
    /// The audio device setup the root shows over the screen, or null.
    platform::Ref<DJTAudioDevicesPanelViewController> shownAudioDevicesPanel() const;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

    /// The recordings, history and automix panels, each in a popover from `rect` of `view`.
    void showRecordingPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);
    void showSpotifyPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);
    void showAutomixPanelFromRectInViewPermittedArrowDirections(platform::Rect rect, platform::View& view, std::uint64_t arrows);

    // MARK: the docked controller and the MIDI device notices
    /// The USB ID of the controller that docks the screen upright.
    static constexpr std::uint32_t kDockingControllerUSBID = 0x15E40029;
    /// The seconds the swap into and out of the docked layout takes.
    static constexpr double kPortraitMidiSwapDuration = 0.5;
    /// Posted with a controller's logo picture when its mapping first loads.
    static inline const std::string kRunLogoAnimationNotification = "DJRunLogoAnimation";
    /// Made on first use by the concrete class; the base has none.
    virtual platform::Ref<DJTPortraitMidiViewController> portraitMidiViewController();
    /// The MIDI devices changed: the docked layout while the docking controller is connected,
    /// and an alert for the first connected controller that has an output and a USB ID and
    /// that no mapping drives.
    void midiDeviceConfigurationChanged();
    /// Swaps the window to the docked layout or back (0.5 s); nothing while a swap animates
    /// or when the mode is `on` already.
    void setPortraitMidiMode(bool on);
    void togglePortraitMidiMode() { setPortraitMidiMode(!m_portraitMidiMode); }
    /// Told at the end of each swap into or out of the docked layout.
    virtual void didChangePortraitMidiMode(bool on) {}
    /// The window's root while the docked layout shows.
    const platform::Ref<DJTPortraitMidiTransitionViewController>& portraitMidiTransitionViewController() const noexcept
    {
        return m_portraitMidiTransitionViewController;
    }
    /// The unknown-device alert's "Learn more" opens the maker's page about the device.
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;
    /// The address "Learn more" opens for the device of `usbID` named `name`.
    static std::string midiDevicePageAddress(std::uint32_t usbID, const std::string& name);
    /// A controller's logo zooms in over the dimmed screen and fades out again.
    void runLogoAnimationWithImage(const platform::Ref<platform::Image>& image);

protected:
    /// Forwards appearance to a layout only while the root is on screen.
    bool isOnScreen() const noexcept { return m_isOnScreen; }
    void setShowingPortraitView(bool portrait) noexcept { m_isShowingPortraitView = portrait; }
    void setAnimatingViewTransition(bool animating) noexcept { m_isAnimatingViewTransition = animating; }

private:
    void embedCurrentViewController();
    void showUnknownMidiDeviceAlert();
    /// From the view's loading on: the devices' changes and the controllers' logos.
    void observeMidiDevices();
    /// The window this root's view or the docked layout's stands in.
    platform::Ref<platform::Window> hostWindow() const;

    platform::Ref<platform::View> m_contentView;
    platform::InterfaceOrientation m_currentInterfaceOrientation = platform::InterfaceOrientation::unknown;
    bool m_isOnScreen = false;
    bool m_isShowingPortraitView = false;
    bool m_portraitMidiMode = false;
    bool m_isAnimatingViewTransition = false;
    bool m_didPostShowMainWindowNotification = false;
    bool _isUpdatingMeteringAndSliceValuesInModel = false;
    platform::NotificationCenter::Token m_midiConfigurationShow;
    platform::Ref<DJTPortraitMidiTransitionViewController> m_portraitMidiTransitionViewController;
    platform::Weak<platform::Window> m_window;
    std::vector<platform::NotificationCenter::Token> m_midiNotifications;
    platform::Observation m_multiRouteAudioObservation;
};
