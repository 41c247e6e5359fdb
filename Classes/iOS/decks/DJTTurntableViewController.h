#pragma once
#include "Classes/iOS/decks/DJScratchingInterface.h"
#include "Classes/iOS/decks/DJTDeckToolsSlide.h"
#include "Classes/iOS/screens/DJTAbstractDeckToolViewController.h"

#include "Platform/Foundation/Observation.h"

#include <string>
#include <vector>

namespace platform {
class Button;
class Control;
class DisplayLink;
class ImageView;
class Label;
class Slider;
}  // namespace platform
class DJTDeckTransportControls;
class DJTLibraryButton;
class Song;

/// One deck in the turntable look: the drawn record player (scratched by a finger on the
/// record, sought by the needle), its tempo slider with the BPM above it, and the cue, play
/// and sync buttons. Every control acts as a control-model value of its deck; scratching goes
/// to the deck's node of the control model, as a jog wheel's does. Its layout draws it on the
/// frames it draws this deck (`displayLinkCallback`). It slides the deck's tools sheet in over
/// the record's lower part and out again; whether it is open is kept under
/// "DJTToolsOpen-<deck>". Its views come from the interface file
/// "DJTTurntableViewController-<deck>" (the tempo column on the deck's outer side). Main thread.
class DJTTurntableViewController : public DJTAbstractDeckToolViewController, public DJScratchingInterfaceDelegate {
    QB_OBJECT(DJTTurntableViewController)
public:
    /// The size the deck is laid out for, in points.
    static constexpr platform::Size kDeckSize{500.0, 556.0};
    /// Scratch sensitivity: a degree of finger rotation is 0.4 control steps.
    static constexpr double kScratchStepsPerDegree = 0.4;

    DJTTurntableViewController(std::int32_t turntableNumber, std::int32_t viewMode);
    ~DJTTurntableViewController() override;

    /// "DJTToolsOpen-<deck>" of the application's user info (and of the settings).
    static std::string toolsOpenKey(std::int32_t turntable);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    const platform::Ref<DJScratchingInterface>& turntableView() const noexcept { return m_turntableView; }
    /// The interface file's outlet.
    void setTurntableView(platform::Ref<DJScratchingInterface> view) { m_turntableView = std::move(view); }
    platform::Ref<platform::View> libraryButton() const;
    /// The library button's rectangle in `view`, 1 point inside its bounds.
    platform::Rect libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view) const;
    /// The view tagged `tag` (401 BPM label, 403 tempo slider, 410 play, 411 cue, 412 sync,
    /// 414 the key panel's button).
    platform::Ref<platform::View> viewWithTag(std::int64_t tag) const;

    /// Draws the turntable and follows the deck's state in the controls; `link` may be null.
    void displayLinkCallback(platform::DisplayLink* link) override;
    void displayLinkFlush() override {}
    /// Draws the deck once before its layout appears, and opens or closes its tools as they
    /// were left.
    void parentWillAppear(bool animated);

    bool isShowingTools() const noexcept { return m_tools.isOpen(); }
    /// Opens or closes the deck's tools sheet (never in the controller layout, mode 4, and only
    /// while the view is in a superview), tells a deck container and stores the flag.
    void showToolsAnimated(bool show, bool animated);
    /// Whether the deck shows a tools sheet at all (yes). The portrait layouts have no tools:
    /// their decks neither open a sheet nor follow the flag the landscape screen left.
    void setToolsAvailable(bool available) noexcept { m_toolsAvailable = available; }
    /// The tools sheet once it was first opened, else null.
    const platform::Ref<DJTToolsSheetViewController>& toolsSheetViewController() const noexcept { return m_tools.sheet(); }
    /// Puts an open sheet next to the deck again, after the deck moved.
    void placeToolsSheet() { m_tools.place(*this); }
    void a_toggleTools(platform::Control& sender);

    void a_chooseTrack(platform::Control& sender);
    /// Opens the deck's key panel in a small popover pointing left from `sender`.
    void a_showKeyPanel(platform::Control& sender);
    void a_playPause(platform::Control& sender);
    void a_pressCue(platform::Control& sender);
    void a_releaseCue(platform::Control& sender);
    void a_sync(platform::Control& sender);
    void a_changeTempo(platform::Control& sender);

    // MARK: scratching
    void scratchingBegan(DJScratchingInterface& sender) override;
    void scratchingMovedByAngle(DJScratchingInterface& sender, float angle) override;
    void scratchingEnded(DJScratchingInterface& sender) override;
    void scratchingChangedMultitouch(DJScratchingInterface& sender, bool multitouch) override;
    /// A wheel notch bends the deck's speed as a nudge of the jog wheel's rim would.
    void scratchingJogged(DJScratchingInterface& sender, double steps) override;

private:
    void sendScratchingMode(bool down);
    void sendScratchingWheelMove(double steps);
    void followDeckState();
    /// Gives the record the track's artwork and, once analysed, its loudness.
    void followRecord(Song* song);

    void followStoredTools();

    DJTDeckToolsSlide m_tools;
    bool m_toolsAvailable = true;
    platform::Ref<DJScratchingInterface> m_turntableView;
    platform::Ref<DJTDeckTransportControls> m_controls;
    /// "DJShowTapeOnVinyl" and "DJShowArtworkOnLabelOnly", reaching the record.
    std::vector<platform::Observation> m_recordSettings;
    platform::Ref<DJTLibraryButton> m_libraryButton;
    /// The song the record shows (compared only), and whether its grooves are engraved.
    const Song* m_recordSong = nullptr;
    bool m_recordHasGrooves = false;
    /// The wheel's position in notches since the deck was made.
    double m_jogSteps = 0.0;
};
