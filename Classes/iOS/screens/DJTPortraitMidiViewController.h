#pragma once
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTDisplayLinkViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Observation.h"

#include <array>
#include <optional>
#include <string>

namespace platform {
class Control;
class ImageView;
}  // namespace platform
class DJTKeyDisplayView;
class DJTPortraitMidiEffectsViewController;
class DJTSamplerViewController;
class DJTTurntableViewController;
class DJWaveFormView;
class QBHorizontalScratchingGestureRecognizer;

/// The layout while a docked controller holds the screen upright: both decks side by side in
/// the upper part as record players, a strip per deck over them (the overview zooming into the
/// detail under a finger), per deck its load button, tempo and time read-outs, key display and
/// loop-length buttons, and in the bottom area the effects area, behind which the sampler
/// slides in. Its display link draws one deck's record and the other deck's strip a frame,
/// alternating. Main thread.
class DJTPortraitMidiViewController : public DJTDisplayLinkViewController, public DJTContentViewController {
    QB_OBJECT(DJTPortraitMidiViewController)
public:
    /// The tags code finds elements by (deck 1's; deck 2's are 100 higher).
    static constexpr std::int64_t kLibraryButtonTag = 111, kLoopButtonTag = 114, kLoopButton2Tag = 115;
    static constexpr std::int64_t kTempoLabelTag = 154, kReadoutLabelTag = 155, kKeyDisplayTag = 161;
    static constexpr std::int64_t kRecordButtonTag = 301, kSettingsButtonTag = 302, kSamplerButtonTag = 304;
    static constexpr std::int64_t kTurntableAreaTag = 311, kWaveformAreaTag = 312;
    /// The deck views' and panels' view mode here.
    static constexpr std::int32_t kViewMode = 4;
    /// Seconds the sampler takes to come out from behind the effects area.
    static constexpr double kSamplerSlideDuration = 0.4;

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
    /// The layout has no look button, so it always shows the record players.
    void showWaveformViewAnimated(bool, bool) override {}
    bool isShowingWaveformView() const override { return false; }
    void showSamplerAnimated(bool show, bool animated) override;
    bool isShowingSampler() const override;
    bool prefersStatusBarHidden() const override { return false; }
    platform::Ref<platform::View> settingsButton() override;

    const platform::Ref<DJTTurntableViewController>& turntableViewController(std::int32_t turntable) const;
    const platform::Ref<DJWaveFormView>& waveForm(std::int32_t turntable) const;
    const platform::Ref<DJTPortraitMidiEffectsViewController>& effectsViewController() const noexcept { return m_effectsViewController; }
    const platform::Ref<DJTSamplerViewController>& samplerViewController() const noexcept { return m_samplerViewController; }
    platform::Ref<platform::View> bottomContainerView() const { return m_bottomContainerView; }
    platform::Ref<platform::View> viewWithTag(std::int64_t tag);

    void a_toggleSampler(platform::Control& sender);
    /// Opens the library for the deck of the sender's tag (211: deck 2, else deck 1).
    void a_chooseTrack(platform::Control& sender);
    void a_showRecordingPanel(platform::Control& sender);
    void a_showSettingsPanel(platform::Control& sender);
    /// The loop lengths of the sender's deck.
    void a_showLoopPanel(platform::Control& sender);
    /// Deck `turntable`'s loop length changed: its loop buttons show the length's icon.
    void autoLoopBeatIntervalChanged(std::int32_t turntable, float beats);

private:
    void buildDeckControls(platform::View& root, std::int32_t turntable);
    void followDecks();

    std::int32_t _currentUpdateValue = 0;
    std::array<platform::Ref<DJTTurntableViewController>, 2> m_turntableViewController;
    platform::Ref<DJTPortraitMidiEffectsViewController> m_effectsViewController;
    platform::Ref<DJTSamplerViewController> m_samplerViewController;
    std::array<platform::Ref<DJWaveFormView>, 2> m_waveForm;
    std::array<platform::Ref<DJTKeyDisplayView>, 2> m_keyDisplay;
    std::array<platform::Ref<QBHorizontalScratchingGestureRecognizer>, 2> m_stripScratching;
    std::array<platform::Observation, 2> m_loopIntervals;
    std::optional<platform::Defaults::BoolSetting> m_keyDetectorEnabled;
    platform::Ref<platform::ImageView> m_background;
    platform::Ref<platform::View> m_topBar;
    platform::Ref<platform::View> m_turntableArea;
    platform::Ref<platform::View> m_bottomContainerView;
    bool m_isShowingSampler = false;
};
