#pragma once
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTDisplayLinkViewController.h"

#include "Platform/UI/Control.h"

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
class PanGestureRecognizer;
class Slider;
class Touch;
}  // namespace platform
class DJTGLMeetering;
class DJTKeyDisplayView;
class DJTLandscapeSamplerButton;
class DJTMixerSlider;
class DJTSamplerViewController;
class DJTToolsSheetViewController;
class QBHorizontalScratchingGestureRecognizer;
class DJTTurntableViewController;
class DJTWaveformViewController;
class DJWaveFormView;

/// The main DJ screen with the window wider than tall: both decks' waveform strips across the
/// top (the scrolling detail over the whole track's overview), deck 1 on the left and deck 2 on
/// the right as record players with their tempo, cue, play and sync, and the mixer between them
/// (keys, gain, three-band EQ, filter, level meters, channel faders, pre-cue) with the
/// crossfader at the bottom. Its views come from the interface file named after the class
/// (found by tag and outlet; the skin's pictures and the colours of states are set in code),
/// and it lays them out for the window's size. Every control acts as a control-model value.
/// Its display link draws the decks, strips and meters: both decks on the first frame after
/// appearing and at 120 frames a second, otherwise one deck a frame, alternating. Main thread.
class DJTLandscapeViewController : public DJTDisplayLinkViewController, public DJTContentViewController, public DJTDeckViewContainer {
    QB_OBJECT(DJTLandscapeViewController)
public:
    /// The tags code finds elements by.
    static constexpr std::int64_t kChannelFader1Tag = 101, kChannelFader2Tag = 201;
    static constexpr std::int64_t kPreCue1Tag = 113, kPreCue2Tag = 213;
    static constexpr std::int64_t kKeyDisplay1Tag = 159, kKeyDisplay2Tag = 259;
    static constexpr std::int64_t kCrossfaderTag = 300, kDeckLookTag = 305, kTopBarTag = 310, kTurntableContainerTag = 311;
    static constexpr std::int64_t kSamplerButtonTag = 308;
    /// The mixer between the decks (it makes room while the sampler shows), and the container
    /// of the waveform look's decks over that of the turntables.
    static constexpr std::int64_t kMixerTag = 302, kWaveformContainerTag = 312;
    /// Seconds the decks take to slide aside for the sampler and back.
    static constexpr double kSamplerSlideDuration = 0.4;
    static constexpr std::int64_t kToolsButton1Tag = 120, kToolsButton2Tag = 220;
    static constexpr std::int64_t kRecordButtonTag = 301, kSettingsButtonTag = 303, kInfoButtonTag = 304;
    /// The automix and history buttons of the top bar.
    static constexpr std::int64_t kAutomixButtonTag = 314, kHistoryButtonTag = 315;
    /// The mixer's width at full size, in points.
    static constexpr double kMixerWidth = 232.0;
    /// The channel faders' length and centre in the mixer, and the room the pre-cue buttons
    /// under them take, in points.
    static constexpr double kFaderLength = 210.0, kFaderCentreY = 344.0, kPreCueRoom = 46.0;
    /// The bottom bar's place under the decks, and the height a controller's bar takes there.
    static constexpr std::int64_t kBottomBarPlaceholderTag = 313;
    static constexpr double kBottomBarHeight = 48.0;

    DJTLandscapeViewController();
    ~DJTLandscapeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    /// Shows the pre-cue buttons only while a second output can take the pre-cue; without
    /// them the channel faders grow into their room.
    void preCueingPossibleChanged(bool possible);
    /// The skin changed: the background, and the meters and strips over it, again.
    void themeWasApplied();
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
    /// The panel buttons: the settings and the info panel, anchored on the sender.
    void a_showSettingsPanel(platform::Control& sender);
    void a_showInfoPanel(platform::Control& sender);
    /// The recordings, the history of the sets and automix.
    void a_showRecordingPanel(platform::Control& sender);
    void a_showSpotifyPanel(platform::Control& sender);
    void a_showAutomixPanel(platform::Control& sender);
    bool isShowingWaveformView() const override { return m_isShowingWaveformView; }
    /// The sampler button's selected state: the sampler is open on some side.
    bool isShowingSampler() const override;
    /// A deck's look opens or closes its tools: the top bar's button and the deck's view
    /// state follow.
    void deckToolsWillAnimateWithDuration(std::int32_t turntable, bool showing, double duration) override;

    const platform::Ref<DJTTurntableViewController>& turntableViewController(std::int32_t turntable) const;
    /// Deck `turntable`'s controller of the waveform look, once the look has been shown.
    const platform::Ref<DJTWaveformViewController>& waveformViewController(std::int32_t turntable) const;
    void a_toggleWaveformView(platform::Control& sender);
    /// A deck's TOOLS button (its tag carries the deck): the deck's look on screen slides its
    /// tools sheet, as the control model's tools toggle does.
    void a_toggleTools(platform::Control& sender);
    /// A pre-cue button (its tag carries the deck) switches the deck's pre-cue.
    void a_togglePreCue(platform::Control& sender);
    /// Deck `turntable`'s scrolling detail strip and its overview of the whole track.
    const platform::Ref<DJWaveFormView>& waveForm(std::int32_t turntable) const;
    const platform::Ref<DJWaveFormView>& overview(std::int32_t turntable) const;
    const platform::Ref<DJTGLMeetering>& meetering(std::int32_t turntable) const;
    /// The tools sheet of deck `turntable`'s look on screen once it was first shown, else null.
    const platform::Ref<DJTToolsSheetViewController>& toolsSheet(std::int32_t turntable) const;
    /// Whether deck `turntable`'s tools sheet is on screen (or sliding in).
    bool isShowingTools(std::int32_t turntable) const;
    const platform::Ref<DJTKeyDisplayView>& keyDisplay(std::int32_t turntable) const;
    platform::Ref<platform::View> viewWithTag(std::int64_t tag);

    // MARK: the bottom bar
    /// Shows `controller`'s view in the bottom bar's place under the decks (the decks and the
    /// mixer making room), or the normal bottom bar again for null; nothing for the current one.
    void setBottomBarViewController(platform::Ref<platform::ViewController> controller);
    const platform::Ref<platform::ViewController>& bottomBarViewController() const noexcept { return m_bottomBarViewController; }

    // MARK: the sampler under the decks
    /// Opens or closes the sampler on both sides at once (the sampler button's tap).
    void a_showSampler(platform::Control& sender);
    /// Makes the sampler panel on first use and puts its view under the decks; true when it
    /// inserted the view.
    bool addSamplerView();
    const platform::Ref<DJTSamplerViewController>& samplerViewController() const noexcept { return m_samplerViewController; }
    /// Whether the sampler is open on side 0 (deck 1 pushed out) or 1 (deck 2).
    bool isShowingSamplerOnSide(std::size_t side) const { return m_isShowingSampler[side]; }
    bool isPanningSamplerOnSide(std::size_t side) const { return m_isPanningSampler[side]; }
    /// A drag from the sampler button, `translation` points to the right of where it began:
    /// from more than 5 points on it pushes one deck aside (deck 2 for a drag to the right).
    void panSamplerChanged(double translation);
    /// The drag's end with the finger's horizontal speed (points a second, positive to the right).
    void panSamplerEnded(double translation, double velocity);
    /// Whether a released drag opens its side: a flick outward faster than 1000 points a
    /// second, or a drag past a third of the deck width still moving outward.
    static bool samplerDragOpens(double offset, double deckWidth, double outwardVelocity);
    /// Seconds the deck takes to its rest from `distance` points at `velocity`: within 0.1 and 0.4.
    static double samplerSettleDuration(double distance, double velocity);
    /// How far from a side edge a pull that brings its pushed-out deck back may start, in points.
    static constexpr double kScreenEdgeWidth = 24.0;
    /// A pull from the edge of `side` (0 left, 1 right) while the sampler is open there brings
    /// that deck back; it takes touches at that edge in the deck area, never on a control.
    void panSamplerFromEdge(std::size_t side, platform::PanGestureRecognizer& recognizer);
    bool edgePullReceivesTouch(std::size_t side, platform::Touch& touch);
    const platform::Ref<platform::PanGestureRecognizer>& screenEdgePull(std::size_t side) const
    {
        return m_samplerScreenEdgePanGestureRecognizer[side];
    }

private:
    /// A mixer control of deck `index` (0, 1) or the mixer.
    struct ChannelControl {
        std::string key;   ///< under "turntable%d." or, for the mixer, the full key path
        platform::Ref<platform::Slider> slider;
    };
    /// Finds the views the interface file made by tag; false when one is missing.
    bool takeViews();
    /// What the file leaves to code: the colours of states and the skin's pictures.
    void styleViews();
    bool hasViews() const { return isViewLoaded() && m_hasViews; }
    void followModel();
    void drawDeck(std::size_t index, platform::DisplayLink* link);
    /// Where deck `index`'s view stands, its side pushed out or not.
    void placeDeck(std::size_t index, bool pushedOut);
    /// The mixer in place, or moved down out of the way while the sampler is shown.
    void placeMixer(bool hidden);
    void removeSamplerView();
    /// Moves deck `side` `offset` points out of its place, the pads and the shadows following.
    void dragSamplerSide(std::size_t side, double offset);
    /// A drag of `side` let go `offset` points out at `velocity`: opens or closes that side.
    void settleSamplerSide(std::size_t side, double offset, double velocity);
    void installScreenEdgePulls();
    /// The view of deck `index`'s current look.
    platform::Ref<platform::View> currentDeckView(std::size_t index) const;
    void castDragShadows();
    /// Every deck's shadow goes, but that of `keptSide` when it rests beside the open half.
    void liftDragShadows(std::size_t keptSide);
    void stopRasterisingDecks();
    /// The height the bottom bar takes from the deck area: none without a controller's bar.
    double bottomBarHeight() const;
    void layoutBottomBar();
    /// The bar given, or the placeholder, in place under the decks.
    void showBottomBar();
    /// Has deck `index`'s look on screen slide its tools in or out to follow the deck's view
    /// state.
    void followTools(std::size_t index, bool show);
    /// The deck's view state and the top bar's button take the tools state of the deck's look.
    void takeToolsFromDeck(std::size_t index);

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
    std::array<platform::Ref<platform::Slider>, 2> m_channelFader;
    std::array<platform::Ref<platform::View>, 2> m_faderGroove;
    platform::Observation m_preCueingPossible;
    std::array<platform::Ref<platform::Button>, 2> m_toolsButton;
    std::vector<ChannelControl> m_channelControls;
    platform::Ref<platform::ImageView> m_background;
    platform::Ref<platform::View> m_topBar;
    platform::Ref<platform::View> m_turntableContainer;
    platform::Ref<platform::View> m_waveformContainer;
    platform::Ref<platform::View> m_mixer;
    platform::Ref<DJTMixerSlider> m_crossfader;
    platform::Ref<DJTSamplerViewController> m_samplerViewController;
    platform::Ref<DJTLandscapeSamplerButton> m_samplerButton;
    platform::Ref<platform::View> m_bottomBarPlaceholder;
    platform::Ref<platform::ViewController> m_bottomBarViewController;
    std::array<bool, 2> m_isShowingSampler{};
    std::array<bool, 2> m_isPanningSampler{};
    std::array<platform::Ref<platform::PanGestureRecognizer>, 2> m_samplerScreenEdgePanGestureRecognizer;
    std::array<platform::Ref<platform::Object>, 2> m_edgePullRules;
    /// The decks' scale (which their tools sheets take too) and the mixer's, as the last layout
    /// made them.
    double m_deckScale = 1.0;
    double m_mixerScale = 1.0;
    /// The interface file gave every view the screen needs.
    bool m_hasViews = false;
};
