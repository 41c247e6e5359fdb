/*
 * Runs one deck's screen: it connects the loaded views to a drawn record player and a
 * transport-controls helper, then copies the deck model's state into them on display-link frames.
 * State is polled: displayLinkCallback calls followDeckState, which calls followRecord, and both
 * compare before they do costly work. Input goes the other way: button actions are forwarded to
 * the transport controls, while the scratching delegate calls become events for the deck's node of
 * the control model. The tools sheet follows a stored flag that is applied again on each
 * appearance through showToolsAnimated. viewDidLoad creates what the polling needs, hence the
 * isViewLoaded checks.
 */
#include "Classes/iOS/decks/DJTTurntableViewController.h"

#include "Classes/decks/SongProcessor.h"
#include "Classes/iOS/decks/DJTDeckTransportControls.h"
#include "Classes/iOS/decks/DJTVinyl.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Defaults.h"

#include "Classes/decks/QBScratchingController.h"
#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/iOS/kit/DJTBPMLabel.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/iOS/screens/DJTContentViewController.h"
#include "Classes/iOS/screens/DJTKeyPanelViewController.h"
#include "Classes/iOS/screens/DJTLibraryButton.h"
#include "Classes/iOS/screens/DJTPellucor.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/Slider.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// The tags tie the code to the interface file's views: a number changed on one side only makes the
// lookup find nothing. 409 is also given to the library button that viewDidLoad makes itself.
constexpr std::int64_t kBackgroundTag = 400;
constexpr std::int64_t kBPMLabelTag = 401;
constexpr std::int64_t kTempoSliderTag = 403;
constexpr std::int64_t kTempoLabelTag = 406;
constexpr std::int64_t kToolsButtonTag = 405;
constexpr std::int64_t kTempoTrackTag = 407;
constexpr std::int64_t kLibraryButtonTag = 409;
constexpr std::int64_t kPlayButtonTag = 410;
constexpr std::int64_t kCueButtonTag = 411;
constexpr std::int64_t kSyncButtonTag = 412;
constexpr std::int64_t kKeyPanelButtonTag = 414;
/// The key panel's popover points left, away from the button.
constexpr std::uint64_t kKeyPanelArrowLeft = 4;
/// How quickly the scratching engine follows a hand on the record.
constexpr float kScratchingAcceleration = 0.58f;
/// Seconds of audio a wheel notch nudges the deck by, spread over the bend's window.
constexpr double kSecondsPerJogStep = 0.02;
/// The sheet rises quickly and settles, and leaves gathering speed.
constexpr DJTDeckToolsSlide::Motion kToolsMotion{0.2, platform::AnimationCurve::easeOut, platform::AnimationCurve::easeIn, false};
/// Analytics: a deck's tools were opened.
constexpr std::int32_t kToolsOpenedEvent = 10;

}  // namespace

const platform::ClassInfo& DJTTurntableViewController::staticClassInfo()
{
    // Built once, on the first call, and then shared. The strings are the names by which the
    // property and the actions are looked up at run time, so a renamed method must keep its string
    // or have the string's users changed too.
    static const auto info = platform::ClassInfo::describe<DJTTurntableViewController>(
        "DJTTurntableViewController", DJTAbstractDeckToolViewController::staticClassInfo())
                                  .property(platform::Key("turntableView"), &DJTTurntableViewController::turntableView,
                                            &DJTTurntableViewController::setTurntableView)
                                  .action("a_chooseTrack", &DJTTurntableViewController::a_chooseTrack)
                                  .action("a_toggleTools", &DJTTurntableViewController::a_toggleTools)
                                  .action("a_showKeyPanel", &DJTTurntableViewController::a_showKeyPanel)
                                  .action("a_playPause", &DJTTurntableViewController::a_playPause)
                                  .action("a_pressCue", &DJTTurntableViewController::a_pressCue)
                                  .action("a_releaseCue", &DJTTurntableViewController::a_releaseCue)
                                  .action("a_sync", &DJTTurntableViewController::a_sync)
                                  .action("a_changeTempo", &DJTTurntableViewController::a_changeTempo);
    return info;
}

DJTTurntableViewController::DJTTurntableViewController(std::int32_t turntableNumber, std::int32_t viewMode)
    : DJTAbstractDeckToolViewController(turntableNumber, viewMode, "DJTTurntableViewController-" + std::to_string(turntableNumber)),
      m_tools(turntableNumber, viewMode, toolsOpenKey(turntableNumber))
{
    // Deck 2 gives the base class the name "DJTTurntableViewController-2", so each deck number in
    // use needs an interface file of its own.
    initWithPlatformNibName(nibName(), nullptr);
}

DJTTurntableViewController::~DJTTurntableViewController() = default;

std::string DJTTurntableViewController::toolsOpenKey(std::int32_t turntable)
{
    // Deck 1 gives "DJTToolsOpen-1". The function is static because the constructor calls it while
    // m_tools is still being initialised.
    return "DJTToolsOpen-" + std::to_string(turntable);
}

void DJTTurntableViewController::viewDidLoad()
{
    // The order below matters: the base class goes first, m_controls is made from the loaded view,
    // the turntable gets its configuration before vinyl() and configs() are read, and
    // followDeckState comes last because it uses both objects.
    DJTAbstractDeckToolViewController::viewDidLoad();
    // Any number other than 2 counts as the left deck, for the background as well as for the
    // spoken labels.
    const bool left = turntableNumber() != 2;
    // The first subview is the background the meters and strips take their texture from.
    if (const auto background = platform::dynamicRefCast<platform::ImageView>(view()->viewWithTag(kBackgroundTag)))
        background->setImage(
            DJTTurntableView::themedImageNamed(left ? "background-turntable-left.png" : "background-turntable-right.png"));
    m_controls = platform::make<DJTDeckTransportControls>(
        turntableNumber(), *view(),
        DJTDeckTransportControls::Tags{kBPMLabelTag, kTempoSliderTag, kPlayButtonTag, kCueButtonTag, kSyncButtonTag, kTempoLabelTag,
                                       kTempoTrackTag});
    // The cast gives null for a missing view as well as for one of another class, so a layout
    // without this label or the key button below just skips the styling.
    if (const auto bpm = platform::dynamicRefCast<DJTBPMLabel>(view()->viewWithTag(kBPMLabelTag)))
        DJTDeckTransportControls::styleBPMLabel(*bpm, turntableNumber());
    if (const auto key = platform::dynamicRefCast<platform::Button>(view()->viewWithTag(kKeyPanelButtonTag)))
        DJTDeckTransportControls::styleDeckButton(*key);

    // Several view modes can share a record type; a mode that typeForViewMode doesn't know falls
    // back to type 0, the landscape record.
    const std::int32_t type = DJTTurntableViewConfigs::typeForViewMode(viewMode());
    m_turntableView->loadWithConfigurationForTurntable(DJTTurntableViewConfigs::turntableViewConfigsForType(type),
                                                       DJModel::sharedDJModel().turntableNumber(turntableNumber()));
    m_turntableView->setDelegate(this);
    // The record's settings, followed as they change.
    if (const auto& vinyl = m_turntableView->vinyl()) {
        platform::Defaults& defaults = platform::Defaults::standard();
        // The observers hold the record weakly: they live in m_recordSettings, and a strong
        // reference there would keep a replaced record alive as long as this controller.
        const platform::Weak<DJTVinyl> record(vinyl.get());
        // With `initial` the stored value is delivered on registering too, not just on later
        // changes. The record has read the same setting in its constructor, so an equal value is
        // dropped by its setter and causes no second drawing.
        m_recordSettings.push_back(defaults.observe("DJShowTapeOnVinyl", platform::Observe::newValue | platform::Observe::initial,
                                                    [record](const platform::Change& change) {
                                                        if (const auto vinyl = record.lock()) vinyl->setShowTapeMarker(change.newValue.toBool());
                                                    }));
        m_recordSettings.push_back(defaults.observe("DJShowArtworkOnLabelOnly", platform::Observe::newValue | platform::Observe::initial,
                                                    [record](const platform::Change& change) {
                                                        if (const auto vinyl = record.lock()) vinyl->setShowArtworkOnLabel(change.newValue.toBool());
                                                    }));
    }

    const auto& configs = *m_turntableView->configs();
    // What assistive technology reads out; the interface file names the other controls.
    const std::string side = left ? "Left" : "Right";
    // The configuration decides whether there is a power button, so the flag is asked before
    // powerButton() is used, here as in followDeckState.
    if (configs.hasPowerButton) m_turntableView->powerButton()->setAccessibilityLabel(side + " turntable power");
    if (configs.hasPowerButton)
        m_turntableView->powerButton()->addTarget(
            *this,
            [key = "turntable" + std::to_string(turntableNumber()) + ".brakeTransitionEffect"](platform::Object&, platform::Control&, platform::Event*) {
                // For deck 1 the key is "turntable1.brakeTransitionEffect". The closure owns a
                // copy of it and needs nothing from the controller.
                DJTControlModelValue::trigger(key);
            },
            platform::ControlEvent::touchUpInside);
    if (configs.hasLoadButton) {
        const auto image = DJTTurntableView::themedImageNamed("button-addsong.png");
        // Without the image the button still gets a usable size, 64 by 48.
        const platform::Size size = image ? image->size() : platform::Size{64.0, 48.0};
        // loadButtonPosition is the button's centre, so half the size is taken off and the corner
        // rounded to a whole point: a centre at x = 100 with a width of 45 gives 77.5, rounded to
        // 78.
        m_libraryButton = platform::make<DJTLibraryButton>(platform::Rect{std::round(configs.loadButtonPosition.x - size.width / 2),
                                                                          std::round(configs.loadButtonPosition.y - size.height / 2),
                                                                          size.width, size.height});
        m_libraryButton->setImage(image, platform::ControlState::normal);
        m_libraryButton->setImage(DJTTurntableView::themedImageNamed("button-addsong-pressed.png"), platform::ControlState::highlighted);
        // The tag makes the button reachable through viewWithTag as well as through
        // m_libraryButton.
        m_libraryButton->setTag(kLibraryButtonTag);
        m_libraryButton->setAccessibilityLabel(side + " choose track");
        m_libraryButton->setTurntableNumber(turntableNumber());
        m_libraryButton->setOpaque(false);
        const auto glow = m_libraryButton->layer();
        glow->setShadowColor(platform::Color::hsb(0.611, 0.1, 0.9, 0.8));
        glow->setShadowOffset({0.0, 0.0});
        glow->setShadowRadius(4.0);
        // The glow's outline is an ellipse 3 points inside the button: for 64 by 48 it measures 58
        // by 42.
        glow->setShadowPath(platform::Path::ellipse(m_libraryButton->bounds().insetBy(3.0, 3.0)));
        // The glow is set up but starts invisible; displayLinkCallback hands the time to
        // updateGlow on the later frames.
        glow->setShadowOpacity(0.0f);
        m_libraryButton->addTarget(*this, &DJTTurntableViewController::a_chooseTrack, platform::ControlEvent::touchUpInside);
        m_turntableView->addSubview(m_libraryButton);
    }

    // Fills the controls and the record once now, so that they are right before the first
    // display-link frame.
    followDeckState();
}

platform::Ref<platform::View> DJTTurntableViewController::libraryButton() const
{
    // The button made in code wins; otherwise a tagged one from the interface file is looked for,
    // but only once the view is loaded. The cast is there because view() needs a non-const object.
    if (m_libraryButton) return m_libraryButton;
    return isViewLoaded() ? const_cast<DJTTurntableViewController*>(this)->view()->viewWithTag(kLibraryButtonTag) : nullptr;
}

platform::Rect DJTTurntableViewController::libraryButtonRectForTurntableNrInView(std::int32_t, const platform::View* view) const
{
    // The deck number passed in is ignored: a controller answers for its own button only. Without
    // a button the rectangle is empty, which callers must expect. A 64 by 48 button yields 62 by
    // 46, in the coordinates of `view`.
    const auto button = libraryButton();
    if (!button) return {};
    return button->convertRectToView(button->bounds(), view).insetBy(1.0, 1.0);
}

platform::Ref<platform::View> DJTTurntableViewController::viewWithTag(std::int64_t tag) const
{
    return const_cast<DJTTurntableViewController*>(this)->view()->viewWithTag(tag);
}

void DJTTurntableViewController::followDeckState()
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    // m_controls is not checked here: viewDidLoad makes it before its own call, and
    // displayLinkCallback returns early until the view is loaded.
    if (!deck || !m_turntableView) return;
    const auto song = deck->song();
    // May be null; followRecord then clears the record.
    followRecord(song.get());
    m_turntableView->setLoading(deck->loading());
    // A song that is still loading or has failed does not count as loaded, so the mere presence of
    // a song is not enough.
    m_turntableView->setLoaded(song && song->loadingSuccess());
    m_controls->followDeckState();
    // The power light is lit while the deck plays; the power button starts and brakes it.
    if (m_turntableView->configs()->hasPowerButton) {
        const auto light = m_turntableView->powerLight();
        // Hidden while playing or shown while stopped are the two wrong states, and in both
        // isHidden() equals isPlaying(). The setters here run only on a change, since this code is
        // reached on every frame.
        if (light->isHidden() == deck->isPlaying()) light->setHidden(!deck->isPlaying());
        const auto power = m_turntableView->powerButton();
        if (power->isSelected() != deck->isPlaying()) power->setSelected(deck->isPlaying());
    }
}

void DJTTurntableViewController::followRecord(Song* song)
{
    const platform::Ref<DJTVinyl>& vinyl = m_turntableView->vinyl();
    if (!vinyl) return;
    // A change of song, to null as well, drops the old grooves and replaces the artwork, so the
    // next track doesn't inherit them. Resetting m_recordHasGrooves lets the part below run again
    // for the new song.
    if (song != m_recordSong) {
        m_recordSong = song;
        m_recordHasGrooves = false;
        const auto track = song ? song->track() : nullptr;
        // The artwork is asked for as a square as wide as the record.
        const double side = m_turntableView->vinylWidth();
        vinyl->setArtwork(track ? track->artworkImageWithSize({side, side}) : nullptr);
        vinyl->setCurrentWaveformData(nullptr);
    }
    // The grooves once the track's loudness is analysed.
    if (m_recordHasGrooves || !song || !song->loadingSuccess()) return;
    // The analysis can finish long after the song has loaded. Until then each return below leaves
    // m_recordHasGrooves false, and the next frame tries again.
    const auto processor = song->processor(Song::kWaveInfo);
    if (!processor) return;
    const platform::ValueDictionary& info = processor->processedAnalyzeInfo();
    const auto normalized = info.find("lowRateWaveSamplesAreNormalized");
    const auto samples = info.find("lowRateWaveSamples");
    // Samples are taken only when they are present and marked as normalized; imageWithWaveGraving
    // reads a byte of 255 as full loudness.
    if (normalized == info.end() || !normalized->second.toBool() || samples == info.end()) return;
    const platform::Data& bytes = samples->second.asData();
    // The bytes are copied into a shared constant vector because the record reads them later on
    // its own queue. The record compares such vectors by pointer, so a fresh copy always counts as
    // new; the flag set next keeps this from redrawing the record on each frame.
    vinyl->setCurrentWaveformData(std::make_shared<const std::vector<std::uint8_t>>(bytes.bytes(), bytes.bytes() + bytes.length()));
    m_recordHasGrooves = true;
}

void DJTTurntableViewController::displayLinkCallback(platform::DisplayLink*)
{
    if (!isViewLoaded()) return;
    // The state is brought up to date before drawing, so the frame shows the current values rather
    // than those of the frame before.
    followDeckState();
    m_turntableView->updateDrawing();
    if (m_libraryButton)
        m_libraryButton->updateGlow(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void DJTTurntableViewController::parentWillAppear(bool)
{
    if (!isViewLoaded()) return;
    // The link isn't used by the callback, so null is fine here.
    displayLinkCallback(nullptr);
    followStoredTools();
}

void DJTTurntableViewController::viewWillAppear(bool animated)
{
    // Called here and again in viewDidAppear because the view may not have a superview yet. The
    // repeat costs nothing: showToolsAnimated returns at once when the sheet is already as stored.
    followStoredTools();
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
}

void DJTTurntableViewController::viewDidAppear(bool animated)
{
    followStoredTools();
    DJTAbstractDeckToolViewController::viewDidAppear(animated);
}

void DJTTurntableViewController::viewDidDisappear(bool animated)
{
    // The flag stays: the deck shows its tools again when it comes back.
    m_tools.takeOff();
    DJTAbstractDeckToolViewController::viewDidDisappear(animated);
}

void DJTTurntableViewController::followStoredTools()
{
    // Restores without animation, so the deck appears with its sheet already in place.
    if (isViewLoaded() && view()->superview()) showToolsAnimated(m_tools.storedOpen(), false);
}

void DJTTurntableViewController::showToolsAnimated(bool show, bool animated)
{
    // A call that would change nothing ends here, so the container isn't told twice and no second
    // event is logged. viewDidAppear relies on this when it repeats the restore.
    if (!m_toolsAvailable || show == isShowingTools() || viewMode() == 4) return;
    DJTDeckToolsSlide::Motion motion = kToolsMotion;
    // The container receives the same duration, so with 0 its own layout changes can be immediate
    // too.
    if (!animated) motion.duration = 0.0;
    // If the slide is refused, the button, the container and the analytics stay untouched and keep
    // matching the sheet.
    if (!m_tools.slide(*this, show, motion)) return;
    if (const auto button = platform::dynamicRefCast<platform::Button>(view()->viewWithTag(kToolsButtonTag))) button->setSelected(show);
    // The parent may be absent or of another class; the cast then gives null and nobody is told.
    if (auto* container = dynamic_cast<DJTDeckViewContainer*>(parentViewController().get()))
        container->deckToolsWillAnimateWithDuration(turntableNumber(), show, motion.duration);
    // Restoring an open sheet through followStoredTools counts as an opening too.
    if (show) QBTAnalyticsController::logEvent(kToolsOpenedEvent);
}

void DJTTurntableViewController::a_toggleTools(platform::Control&)
{
    showToolsAnimated(!isShowingTools(), true);
}

void DJTTurntableViewController::a_chooseTrack(platform::Control&)
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    if (!deck) return;
    DJTPellucor& library = DJTPellucor::defaultLibrary();
    // The rectangle is in this view's coordinates. If there is no library button it is empty, and
    // the library is opened all the same.
    library.chooseTrack(*this, libraryButtonRectForTurntableNrInView(turntableNumber(), view().get()), 15, *deck,
                        library.currentMediaType());
}

void DJTTurntableViewController::a_showKeyPanel(platform::Control& sender)
{
    // The presenter is held weakly and locked for the length of this call; once it is gone, the
    // tap does nothing.
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!presenter) return;
    const std::int32_t deck = turntableNumber();
    // The panel is made by a factory that captures only the deck number, so it doesn't depend on
    // this controller's lifetime. The anchor is the sender's bounds, in the sender's own
    // coordinates.
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        [deck]() -> platform::Ref<platform::ViewController> { return platform::make<DJTKeyPanelViewController>(deck); }, sender.bounds(),
        sender, kKeyPanelArrowLeft, /*customPopover=*/true);
}

void DJTTurntableViewController::a_playPause(platform::Control& sender)
{
    m_controls->a_playPause(sender);
}

void DJTTurntableViewController::a_pressCue(platform::Control& sender)
{
    // Cue is a held control: pressing passes true and a_releaseCue passes false, so the button
    // needs both actions connected.
    m_controls->a_cue(sender, true);
}

void DJTTurntableViewController::a_releaseCue(platform::Control& sender)
{
    m_controls->a_cue(sender, false);
}

void DJTTurntableViewController::a_sync(platform::Control& sender)
{
    m_controls->a_sync(sender);
}

void DJTTurntableViewController::a_changeTempo(platform::Control& sender)
{
    m_controls->a_tempoChanged(sender);
}

void DJTTurntableViewController::sendScratchingMode(bool down)
{
    QBMidiTurntable* node = QBMidiModel::applicationMidiModel().midiTurntableNumber(turntableNumber());
    if (!node) return;
    QBScratchingEvent event = QBScratchingEvent::event();
    // 127 is the highest value of a 7-bit MIDI control and stands for a hand on the record, 0 for
    // a hand lifted. scratchingBegan and scratchingEnded must therefore come in pairs.
    event.midiValue = down ? 127.0 : 0.0;
    event.rotaryAcceleration = kScratchingAcceleration;
    node->setScratchingMode(event);
}

void DJTTurntableViewController::sendScratchingWheelMove(double steps)
{
    QBMidiTurntable* node = QBMidiModel::applicationMidiModel().midiTurntableNumber(turntableNumber());
    if (!node) return;
    // The node sums the steps into the hand's position on the record.
    QBScratchingEvent event = QBScratchingEvent::event();
    // Unlike the mode event, this carries a relative, signed and possibly fractional number of
    // steps.
    event.midiValue = steps;
    event.rotaryAcceleration = kScratchingAcceleration;
    node->setScratchingWheelMove(event);
}

void DJTTurntableViewController::scratchingBegan(DJScratchingInterface&)
{
    sendScratchingMode(true);
}

void DJTTurntableViewController::scratchingMovedByAngle(DJScratchingInterface&, float angle)
{
    // Turning the finger by 90 degrees sends 36 steps, turning it back by 10 sends -4.
    sendScratchingWheelMove(angle * kScratchStepsPerDegree);
}

void DJTTurntableViewController::scratchingEnded(DJScratchingInterface&)
{
    sendScratchingMode(false);
}

void DJTTurntableViewController::scratchingChangedMultitouch(DJScratchingInterface&, bool multitouch)
{
    // The key names no deck, so all decks write the same modifier and the last change counts.
    DJTControlModelValue::set("application.modifier", multitouch ? 127.0 : 0.0);
}

void DJTTurntableViewController::scratchingJogged(DJScratchingInterface&, double steps)
{
    QBMidiTurntable* node = QBMidiModel::applicationMidiModel().midiTurntableNumber(turntableNumber());
    if (!node) return;
    // The total is kept for the controller's whole life, across songs, and grows only when there
    // is a node to receive it.
    m_jogSteps += steps;
    QBScratchingEvent event = QBScratchingEvent::event();
    event.midiValue = steps;
    // The event carries both this move and the running position in seconds: three single notches
    // forward end at 0.06, one notch back returns to 0.04. It goes to the scratching controller as
    // a pitch bend, not as a hand moving the record.
    event.position = m_jogSteps * kSecondsPerJogStep;
    node->scratchingController().newPitchBendEvent(event);
}
