#pragma once
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTDisplayLinkViewController.h"

#include "Platform/Foundation/Defaults.h"

#include <array>
#include <optional>
#include <string>

namespace platform {
class Button;
class Control;
class ImageView;
class Label;
class Slider;
}  // namespace platform
class DJTGLMeetering;
class DJTKeyDisplayView;
class QBHorizontalScratchingGestureRecognizer;
class DJTTurntableViewController;
class DJTWaveformViewController;
class DJWaveFormView;

/// The main DJ screen with the window wider than tall: both decks' waveform strips across the
/// top (the scrolling detail over the whole track's overview), deck 1 on the left and deck 2 on the right as record players with their tempo, cue,
/// play and sync, and the mixer between them (keys, gain, three-band EQ, filter, level meters,
/// channel faders, pre-cue) with the crossfader at the bottom. Every control acts as a
/// control-model value. Its display link draws the decks, strips and meters: both decks on
/// the first frame after appearing and at 120 frames a second, otherwise one deck a frame,
/// alternating. Main thread.
class DJTLandscapeViewController : public DJTDisplayLinkViewController, public DJTContentViewController, public DJTDeckViewContainer {
    QB_OBJECT(DJTLandscapeViewController)
public:
    /// The tags code finds elements by.
    static constexpr std::int64_t kChannelFader1Tag = 101, kChannelFader2Tag = 201;
    static constexpr std::int64_t kPreCue1Tag = 113, kPreCue2Tag = 213;
    static constexpr std::int64_t kKeyDisplay1Tag = 159, kKeyDisplay2Tag = 259;
    static constexpr std::int64_t kCrossfaderTag = 300, kDeckLookTag = 305, kTopBarTag = 310, kTurntableContainerTag = 311;
    /// The mixer's width at full size, in points.
    static constexpr double kMixerWidth = 232.0;

    DJTLandscapeViewController();
    ~DJTLandscapeViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    /// Places strips, decks and mixer in the view's bounds.
    void layoutViews();

    // MARK: drawing
    void displayLinkCallback(platform::DisplayLink* link) override;
    void displayLinkFlush() override;
    /// 0 both decks, 1 deck 1, 2 deck 2: what the next frame draws.
    std::int32_t currentUpdateValue() const noexcept { return _currentUpdateValue; }

    // MARK: DJTContentViewController
    platform::Ref<platform::View> turntableView(std::int32_t turntable) override;
    platform::Ref<platform::View> vinylAnimationContentView(std::int32_t turntable) override;
    platform::Ref<platform::View> vinylAnimationTurntableView(std::int32_t turntable) override;
    platform::Rect libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view) override;
    void showWaveformViewAnimated(bool show, bool animated) override;
    void showSamplerAnimated(bool show, bool animated) override;
    bool prefersStatusBarHidden() const override { return false; }
    platform::Ref<platform::View> settingsButton() override;
    bool isShowingWaveformView() const override { return m_isShowingWaveformView; }
    bool isShowingSampler() const override { return false; }
    void deckToolsWillAnimateWithDuration(std::int32_t, bool, double) override {}

    const platform::Ref<DJTTurntableViewController>& turntableViewController(std::int32_t turntable) const;
    /// Deck `turntable`'s controller of the waveform look, once the look has been shown.
    const platform::Ref<DJTWaveformViewController>& waveformViewController(std::int32_t turntable) const;
    void a_toggleWaveformView(platform::Control& sender);
    /// Deck `turntable`'s scrolling detail strip and its overview of the whole track.
    const platform::Ref<DJWaveFormView>& waveForm(std::int32_t turntable) const;
    const platform::Ref<DJWaveFormView>& overview(std::int32_t turntable) const;
    const platform::Ref<DJTGLMeetering>& meetering(std::int32_t turntable) const;
    const platform::Ref<DJTKeyDisplayView>& keyDisplay(std::int32_t turntable) const;
    platform::Ref<platform::View> viewWithTag(std::int64_t tag);

private:
    /// A mixer control of deck `index` (0, 1) or the mixer.
    struct ChannelControl {
        std::string key;   ///< under "turntable%d." or, for the mixer, the full key path
        platform::Ref<platform::Slider> slider;
    };
    void buildMixer(platform::View& root);
    void buildChannel(platform::View& root, std::size_t index);
    void followModel();
    void drawDeck(std::size_t index, platform::DisplayLink* link);

    std::int32_t _currentUpdateValue = 0;
    std::array<platform::Ref<DJTTurntableViewController>, 2> m_turntableViewController;
    std::array<platform::Ref<DJTWaveformViewController>, 2> m_waveformViewController;
    bool m_isShowingWaveformView = false;
    platform::Ref<platform::Button> m_deckLookButton;
    std::array<platform::Ref<DJWaveFormView>, 2> m_waveForm;
    std::array<platform::Ref<DJWaveFormView>, 2> m_overview;
    std::array<platform::Ref<QBHorizontalScratchingGestureRecognizer>, 2> m_stripScratching;
    std::array<platform::Ref<DJTGLMeetering>, 2> m_meetering;
    std::array<platform::Ref<DJTKeyDisplayView>, 2> m_keyDisplay;
    /// "DJKeyDetectorEnabled", followed where the device can detect keys at all.
    std::optional<platform::Defaults::BoolSetting> m_keyDetectorEnabled;
    std::array<platform::Ref<platform::Label>, 2> m_trackTitle;
    std::array<platform::Ref<platform::Label>, 2> m_trackTime;
    std::array<platform::Ref<platform::Button>, 2> m_preCue;
    std::vector<ChannelControl> m_channelControls;
    platform::Ref<platform::ImageView> m_background;
    platform::Ref<platform::View> m_topBar;
    platform::Ref<platform::View> m_turntableContainer;
    platform::Ref<platform::View> m_mixer;
    platform::Ref<platform::Slider> m_crossfader;
};
