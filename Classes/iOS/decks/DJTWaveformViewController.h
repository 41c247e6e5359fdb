#pragma once
#include "Classes/iOS/decks/DJTDeckToolsSlide.h"
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"
#include "Classes/iOS/screens/DJTContentViewController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"

#include <string>
#include <vector>

namespace platform {
class Button;
class Control;
class DisplayLink;
class ImageView;
}  // namespace platform
class DJTDeckTransportControls;
class DJTGLMeetering;
class DJTLibraryButton;
class DJWaveFormView;
class QBVerticalScratchingGestureRecognizer;

/// One deck in the waveform look: a tall detail waveform running down the deck (scratched by a
/// finger dragged up or down it, through the root), the deck's level meter beside it, the tempo
/// column, CUE, PLAY and SYNC, and the buttons for the library, key lock, the waveform's slice
/// mode and the deck's tools. Its layout draws it on the frames it draws this deck (`willDraw`,
/// `displayLinkCallback`, `displayLinkFlush`). The slice mode and the tools flag of both decks
/// live in the application's user info, so both decks' waveforms know them. Its views come
/// from the interface file "DJTWaveformViewController-<deck>". Main thread.
class DJTWaveformViewController : public DJTAbstractDeckToolViewController, public DJTLibraryButtonRectProvider {
    QB_OBJECT(DJTWaveformViewController)
public:
    /// The tags code finds elements by.
    static constexpr std::int64_t kBackgroundTag = 500, kLabelTag = 501, kKeyLockTag = 502, kTempoSliderTag = 503,
                                  kToolsTag = 505, kTempoLabelTag = 506, kTempoTrackTag = 507, kSyncTag = 508, kLibraryTag = 509,
                                  kWaveformModeTag = 511, kSlipModeTag = 512, kPanelsTag = 513, kPlayTag = 514, kCueTag = 515,
                                  kDownbeatTag = 516, kMarkerFrameTag = 510,
                                  kEmptyDeckHintTag = 517;
    /// The size the deck is laid out for, in points (that of the turntable look).
    static constexpr platform::Size kDeckSize{500.0, 556.0};

    DJTWaveformViewController(std::int32_t turntableNumber, std::int32_t viewMode);
    ~DJTWaveformViewController() override;

    /// "DJTWaveformMode-<deck>" and "DJTToolsOpenwaveform-<deck>" of the application's user info.
    static std::string waveformModeKey(std::int32_t turntable);
    static std::string toolsOpenKey(std::int32_t turntable);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    const platform::Ref<DJWaveFormView>& waveformView() const noexcept { return m_waveformView; }
    const platform::Ref<DJTGLMeetering>& turntableMeetering() const noexcept { return m_turntableMeetering; }
    const platform::Ref<platform::View>& transitionView() const noexcept { return m_transitionView; }
    // The interface file's outlets.
    void setWaveformView(platform::Ref<DJWaveFormView> view);
    void setTurntableMeetering(platform::Ref<DJTGLMeetering> meter);
    void setTransitionView(platform::Ref<platform::View> view);
    platform::Ref<platform::View> libraryButton() const;
    platform::Ref<platform::View> viewWithTag(std::int64_t tag) const;
    /// The vertical scratching recogniser on the waveform, once the controller sits under the root.
    const platform::Ref<QBVerticalScratchingGestureRecognizer>& scratchingRecognizer() const noexcept { return m_scratching; }

    bool isShowingTools() const noexcept { return m_tools.isOpen(); }
    /// Slides the deck's tools sheet up over the waveform's lower half or away (never in the
    /// controller layout, mode 4, and only while the view is in a superview), tells a deck
    /// container and stores the flag for both decks to see.
    void showToolsAnimated(bool show, bool animated);
    /// The tools sheet once it was first opened, else null.
    const platform::Ref<DJTToolsSheetViewController>& toolsSheetViewController() const noexcept { return m_tools.sheet(); }
    /// Puts an open sheet next to the deck again, after the deck moved.
    void placeToolsSheet() { m_tools.place(*this); }

    void a_toggleTools(platform::Control& sender);
    void a_toggleWaveformDetailMode(platform::Control& sender);
    void a_toggleKeyLock(platform::Control& sender);
    void a_chooseTrack(platform::Control& sender);
    /// The deck's downbeat panel, in a small popover pointing down at `sender`.
    void a_showDownbeatPanel(platform::Control& sender);
    /// The same panel, opened from the slip-mode button.
    void a_showSlipModePanel(platform::Control& sender);
    void a_playPause(platform::Control& sender);
    void a_pressCue(platform::Control& sender);
    void a_releaseCue(platform::Control& sender);
    void a_changeTempo(platform::Control& sender);

    void willDraw(platform::DisplayLink* link);
    /// Draws the waveform, then the meter, and follows the deck in the controls.
    void displayLinkCallback(platform::DisplayLink* link) override;
    void displayLinkFlush() override;
    /// The skin changed: the waveform takes its background again and redraws.
    void themeWasApplied();

    /// The library button's rectangle in `view`, 16 points narrower on each side.
    platform::Rect libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view) override;
    /// Lets go of the waveform, its binding and the transition view.
    void releaseViews();

private:
    std::string keyPath(std::string_view key) const;
    /// The views that ride with the tools sheet, where they rest with it `open` or closed: the
    /// frame of the waveform's part left in sight (510, with the empty deck's hint in its
    /// middle), SLIP (512) and the BEAT bar (513) on the sheet's top edge, or on the waveform's
    /// foot while the sheet is away (the transport row lies below it).
    void placeSheetRiders(bool open);
    void observeUserInfo();
    void userInfoChanged(const std::string& key, const platform::Value& value);
    void followDeckState();
    /// The deck's downbeat panel over `sender`; with `everyControl` the variant with slip mode.
    void showDownbeatPanelFrom(platform::Control& sender, bool everyControl);

    DJTDeckToolsSlide m_tools;
    platform::Ref<DJWaveFormView> m_waveformView;
    platform::Ref<DJTGLMeetering> m_turntableMeetering;
    platform::Ref<platform::View> m_transitionView;
    platform::Ref<platform::ImageView> m_background;
    platform::Ref<DJTLibraryButton> m_libraryButton;
    platform::Ref<platform::Button> m_toolsButton;
    platform::Ref<platform::Button> m_waveformModeButton;
    platform::Ref<platform::Button> m_keyLockButton;
    /// In the middle of the waveform's part in sight: how to load a track, while none is.
    platform::Ref<platform::View> m_emptyDeckHint;
    platform::Ref<DJTDeckTransportControls> m_controls;
    platform::Ref<QBVerticalScratchingGestureRecognizer> m_scratching;
    /// The deck's loading flag, reaching the waveform.
    platform::Observation m_loading;
    std::vector<platform::Observation> m_userInfo;
    platform::NotificationCenter::Token m_themeObserver;
};
