#pragma once
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTDisplayLinkViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Observation.h"

#include <array>
#include <optional>
#include <string>

namespace platform {
class Button;
class Control;
class ImageView;
class Label;
class ViewController;
}  // namespace platform
class DJTKeyDisplayView;
class DJTPortraitMidiEffectsViewController;
class DJTSamplerViewController;
class DJTTurntableViewController;
class DJTWaveformViewController;
class DJWaveFormView;
class Turntable;
class QBHorizontalScratchingGestureRecognizer;

/// The layout while a docked controller holds the screen upright: both decks side by side in
/// the upper part, as record players or in the waveform look, a strip per deck over them (the
/// overview zooming into the detail under a finger), per deck its load button, key lock, tempo
/// and time read-outs, the pick-up indicators of its tempo and channel fader, key display and
/// loop-length buttons, and in the bottom area the effects area, behind which the sampler
/// slides in. Its display link draws one deck's look and the other deck's strip a frame,
/// alternating. A memory warning lets go of a hidden sampler. Main thread.
class DJTPortraitMidiViewController : public DJTDisplayLinkViewController, public DJTContentViewController {
    QB_OBJECT(DJTPortraitMidiViewController)
public:
    /// The tags code finds elements by (deck 1's; deck 2's are 100 higher).
    static constexpr std::int64_t kLibraryButtonTag = 111, kKeyLockAreaTag = 112, kKeyLockButtonTag = 113, kLoopButtonTag = 114,
                                  kLoopButton2Tag = 115;
    /// The key-lock area's width; without key lock the labels take its place but 10 points.
    static constexpr double kKeyLockAreaWidth = 64;
    /// The controls the waveform look repeats, faded out while it shows.
    static constexpr std::int64_t kTurntableLookControlsTag = 116;
    static constexpr std::int64_t kTempoLabelTag = 154, kReadoutLabelTag = 155, kKeyDisplayTag = 161;
    /// One place, two views: the deck's tempo change while key detection is off (170), its
    /// key display while it is on (171).
    static constexpr std::int64_t kKeyDetectionOffTag = 170, kKeyDetectionOnTag = 171;
    /// The tempo change's label inside the view for key detection off.
    static constexpr std::int64_t kTempoChangeLabelTag = 172;
    /// The pick-up indicators: where the deck's tempo and its channel fader stand.
    static constexpr std::int64_t kTempoPickupTag = 158, kVolumePickupTag = 159;
    static constexpr platform::Size kPickupSize{14, 50};
    static constexpr std::int64_t kRecordButtonTag = 301, kSettingsButtonTag = 302, kLookButtonTag = 303, kSamplerButtonTag = 304;
    static constexpr std::int64_t kTurntableAreaTag = 311, kWaveformAreaTag = 312;
    /// The deck views' and panels' view mode here.
    static constexpr std::int32_t kViewMode = 4;
    /// Seconds the sampler takes to come out from behind the effects area.
    static constexpr double kSamplerSlideDuration = 0.4;
    /// Seconds the switch between the record players and the waveform look takes.
    static constexpr double kLookSwitchDuration = 0.4;
    /// The strips' margin and width in each look, for a layout 768 points wide.
    static constexpr double kTurntableLookStripMargin = 60, kTurntableLookStripWidth = 280;
    static constexpr double kWaveformLookStripMargin = 20, kWaveformLookStripWidth = 320;

    /// The name part of a loop length's icon: "0625" for 1/16 beat, "0125", "025", "05", else
    /// the whole beats ("8"; 0.75 gives "0").
    static std::string loopIconNameForBeatInterval(float beats);

    DJTPortraitMidiViewController();
    ~DJTPortraitMidiViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void layoutViews();

    // MARK: drawing
    void displayLinkCallback(platform::DisplayLink* link) override;
    void displayLinkFlush() override;
    std::int32_t currentUpdateValue() const noexcept { return _currentUpdateValue; }

    // MARK: DJTContentViewController
    platform::Ref<platform::View> turntableView(std::int32_t turntable) override;
    platform::Ref<platform::View> vinylAnimationContentView(std::int32_t turntable) override;
    /// None: the load animation has no record to fly onto here.
    platform::Ref<platform::View> vinylAnimationTurntableView(std::int32_t) override { return nullptr; }
    platform::Rect libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view) override;
    platform::Ref<platform::View> libraryButton(std::int32_t turntable);
    /// Switches both decks to the waveform look or back to the record players (0.4 s when
    /// animated) and remembers the look for the next start.
    void showWaveformViewAnimated(bool show, bool animated) override;
    /// Whether the look button is selected.
    bool isShowingWaveformView() const override;
    void showSamplerAnimated(bool show, bool animated) override;
    bool isShowingSampler() const override;
    bool prefersStatusBarHidden() const override { return false; }
    platform::Ref<platform::View> settingsButton() override;

    const platform::Ref<DJTTurntableViewController>& turntableViewController(std::int32_t turntable) const;
    const platform::Ref<DJTWaveformViewController>& waveformViewController(std::int32_t turntable) const;
    /// Which looks are in the view tree now (both while a switch animates).
    bool isShowingTurntables() const noexcept { return m_isShowingTurntables; }
    bool isShowingWaveformLook() const noexcept { return m_isShowingWaveformView; }
    const platform::Ref<DJWaveFormView>& waveForm(std::int32_t turntable) const;
    const platform::Ref<DJTPortraitMidiEffectsViewController>& effectsViewController() const noexcept { return m_effectsViewController; }
    const platform::Ref<DJTSamplerViewController>& samplerViewController() const noexcept { return m_samplerViewController; }
    platform::Ref<platform::View> bottomContainerView() const { return m_bottomContainerView; }
    platform::Ref<platform::View> viewWithTag(std::int64_t tag);

    void a_toggleSampler(platform::Control& sender);
    void a_toggleWaveformView(platform::Control& sender);
    /// Key lock of the deck of the sender's tag, through the control model.
    void a_toggleKeyLock(platform::Control& sender);
    /// Opens the library for the deck of the sender's tag (211: deck 2, else deck 1).
    void a_chooseTrack(platform::Control& sender);
    void a_showRecordingPanel(platform::Control& sender);
    void a_showSettingsPanel(platform::Control& sender);
    /// The loop lengths of the sender's deck.
    void a_showLoopPanel(platform::Control& sender);
    /// Deck `turntable`'s loop length changed: its loop buttons show the length's icon.
    void autoLoopBeatIntervalChanged(std::int32_t turntable, float beats);
    /// The system is short of memory: the sampler panel goes unless it is shown.
    void didReceiveMemoryWarning();

private:
    void buildDeckControls(platform::View& root, std::int32_t turntable);
    void followDecks();
    /// Shows deck `number`'s key display or, with key detection off, its tempo change.
    void followKeyDetection(std::size_t index, const Turntable& deck);
    /// The strips' frames for the look they are laid out for.
    void placeStrips();
    /// Puts deck `index`'s controller of one look in its area, or takes it out.
    void addLookController(const platform::Ref<platform::ViewController>& controller, platform::View& area, std::size_t index);
    void removeLookController(const platform::Ref<platform::ViewController>& controller);

    std::int32_t _currentUpdateValue = 0;
    std::array<platform::Ref<DJTTurntableViewController>, 2> m_turntableViewController;
    std::array<platform::Ref<DJTWaveformViewController>, 2> m_waveformViewController;
    platform::Ref<DJTPortraitMidiEffectsViewController> m_effectsViewController;
    platform::Ref<DJTSamplerViewController> m_samplerViewController;
    std::array<platform::Ref<DJWaveFormView>, 2> m_waveForm;
    std::array<platform::Ref<DJTKeyDisplayView>, 2> m_keyDisplay;
    /// Each deck's views for key detection off and on, and the tempo change the first shows.
    std::array<platform::Ref<platform::View>, 2> m_keyDetectionOff;
    std::array<platform::Ref<platform::View>, 2> m_keyDetectionOn;
    std::array<platform::Ref<platform::Label>, 2> m_tempoChange;
    std::array<platform::Ref<QBHorizontalScratchingGestureRecognizer>, 2> m_stripScratching;
    std::array<platform::Observation, 2> m_loopIntervals;
    std::optional<platform::Defaults::BoolSetting> m_keyDetectorEnabled;
    platform::Ref<platform::ImageView> m_background;
    platform::Ref<platform::View> m_topBar;
    /// Clips the two looks' areas; the record players' area slides down out of it.
    platform::Ref<platform::View> m_deckArea;
    platform::Ref<platform::View> m_turntableArea;
    platform::Ref<platform::View> m_waveformArea;
    platform::Ref<platform::Button> m_lookButton;
    platform::Ref<platform::View> m_bottomContainerView;
    bool m_isShowingSampler = false;
    bool m_isShowingTurntables = false;
    bool m_isShowingWaveformView = false;
    /// Whether the strips are placed for the waveform look.
    bool m_stripsInWaveformLook = false;
};
