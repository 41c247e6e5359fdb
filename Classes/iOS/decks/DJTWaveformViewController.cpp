/*
 * Runs the waveform page of one deck: it skins and wires the nib's controls, feeds the waveform
 * view and the level meter, and slides a tools sheet over the lower part. Button actions mostly go
 * to the transport controls, the model or the application's user info. Waveform mode and tools
 * state come back through observations of that user info, so both decks' pages hear of a change
 * made on either. Those observations live from viewWillAppear to viewWillDisappear, while deck
 * state is polled on the display link. releaseViews ends the observers before it lets go of the
 * views they use.
 */
#include "Classes/iOS/decks/DJTWaveformViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTDeckTransportControls.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Classes/iOS/decks/DJTTurntableViewConfigs.h"
#include "Classes/iOS/decks/DJWaveFormVerticalView.h"
#include "Classes/iOS/decks/QBVerticalScratchingGestureRecognizer.h"
#include "Classes/iOS/kit/DJTBPMLabel.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTSyncButton.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTDownbeatPanelViewController.h"
#include "Classes/iOS/screens/DJTLibraryButton.h"
#include "Classes/iOS/screens/DJTPellucor.h"
#include "Classes/iOS/screens/QBTMainViewController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/Window.h"

#include <chrono>
#include <cmath>

const platform::ClassInfo& DJTWaveformViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTWaveformViewController>(
        "DJTWaveformViewController", DJTAbstractDeckToolViewController::staticClassInfo())
                                  .property(platform::Key("waveformView"), &DJTWaveformViewController::waveformView,
                                            &DJTWaveformViewController::setWaveformView)
                                  .property(platform::Key("turntableMeetering"), &DJTWaveformViewController::turntableMeetering,
                                            &DJTWaveformViewController::setTurntableMeetering)
                                  .property(platform::Key("transitionView"), &DJTWaveformViewController::transitionView,
                                            &DJTWaveformViewController::setTransitionView)
                                  .action("a_toggleTools", &DJTWaveformViewController::a_toggleTools)
                                  .action("a_toggleWaveformDetailMode", &DJTWaveformViewController::a_toggleWaveformDetailMode)
                                  .action("a_toggleKeyLock", &DJTWaveformViewController::a_toggleKeyLock)
                                  .action("a_chooseTrack", &DJTWaveformViewController::a_chooseTrack)
                                  .action("a_showDownbeatPanel", &DJTWaveformViewController::a_showDownbeatPanel)
                                  .action("a_showSlipModePanel", &DJTWaveformViewController::a_showSlipModePanel)
                                  .action("a_playPause", &DJTWaveformViewController::a_playPause)
                                  .action("a_pressCue", &DJTWaveformViewController::a_pressCue)
                                  .action("a_releaseCue", &DJTWaveformViewController::a_releaseCue)
                                  .action("a_changeTempo", &DJTWaveformViewController::a_changeTempo);
    return info;
}

namespace {

/// Analytics: a deck's tools were opened.
constexpr std::int32_t kToolsOpenedEvent = 10;
/// The sheet slides while it fades: in over the first half, out over the second.
constexpr DJTDeckToolsSlide::Motion kToolsMotion{0.25, platform::AnimationCurve::easeInEaseOut, platform::AnimationCurve::easeInEaseOut,
                                                 true};
/// The panels' popover points down at the button, 12 points inside it.
constexpr std::uint64_t kPanelArrowDown = 2;
// The popover is anchored to the button's bounds shrunk by this on all four sides: a 60 by 44
// button gives a 36 by 20 rectangle, so the arrow's tip lands inside the button.
constexpr double kPanelAnchorInset = 12.0;

/// Gives `button` the skin's images of `name` ("button-tools-waveform" and so on), each state
/// named by a suffix before `ending`.
void skinButton(platform::Button& button, const std::string& name, const std::string& ending)
{
    using namespace platform::ControlState;
    // The suffix goes between the name and the ending. For the key lock button, "button-keylock"
    // and "-waveform.png" give "button-keylock-waveform.png" here and
    // "button-keylock-pressed-waveform.png" on the next line.
    button.setImage(DJTTurntableView::themedImageNamed(name + ending), normal);
    button.setImage(DJTTurntableView::themedImageNamed(name + "-pressed" + ending), highlighted);
    button.setImage(DJTTurntableView::themedImageNamed(name + "-active" + ending), selected);
    button.setImage(DJTTurntableView::themedImageNamed(name + "-active-pressed" + ending), selected | highlighted);
}

/// The view of `view` tagged `tag` when it is a `T`.
template <class T>
platform::Ref<T> tagged(platform::View& view, std::int64_t tag)
{
    return platform::dynamicRefCast<T>(view.viewWithTag(tag));
}

// Takes the first name in the list that the theme has an image for, so the preferred name goes
// first; null when none is found.
platform::Ref<platform::Image> firstImage(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (auto image = DJTTurntableView::themedImageNamed(name)) return image;
    return nullptr;
}

}  // namespace

DJTWaveformViewController::DJTWaveformViewController(std::int32_t turntableNumber, std::int32_t viewMode)
    : DJTAbstractDeckToolViewController(turntableNumber, viewMode, "DJTWaveformViewController-" + std::to_string(turntableNumber)),
      m_tools(turntableNumber, viewMode == 2 ? 3 : 1, toolsOpenKey(turntableNumber))
{
    initWithPlatformNibName(nibName(), nullptr);
}

// The load, user info and theme handlers capture this as a plain pointer, so their registrations
// must end before the members go.
DJTWaveformViewController::~DJTWaveformViewController()
{
    releaseViews();
}

void DJTWaveformViewController::setWaveformView(platform::Ref<DJWaveFormView> view)
{
    m_waveformView = std::move(view);
}

void DJTWaveformViewController::setTurntableMeetering(platform::Ref<DJTGLMeetering> meter)
{
    m_turntableMeetering = std::move(meter);
}

void DJTWaveformViewController::setTransitionView(platform::Ref<platform::View> view)
{
    m_transitionView = std::move(view);
}

// The key carries the deck's number, so the two decks keep separate modes in the one shared user
// info; toolsOpenKey works the same way.
std::string DJTWaveformViewController::waveformModeKey(std::int32_t turntable)
{
    return "DJTWaveformMode-" + std::to_string(turntable);
}

std::string DJTWaveformViewController::toolsOpenKey(std::int32_t turntable)
{
    return "DJTToolsOpenwaveform-" + std::to_string(turntable);
}

// Builds a model path for this deck: "key" on deck 1 becomes "turntable1.key".
std::string DJTWaveformViewController::keyPath(std::string_view key) const
{
    return "turntable" + std::to_string(turntableNumber()) + "." + std::string(key);
}

void DJTWaveformViewController::viewDidLoad()
{
    DJTAbstractDeckToolViewController::viewDidLoad();
    const std::int32_t deck = turntableNumber();
    platform::View& view = *this->view();
    // The first subview is the background the waveform and the meter take their texture from.
    m_background = tagged<platform::ImageView>(view, kBackgroundTag);
    // The side follows the deck's number: 2 takes the right-hand picture, any other number the
    // left-hand one.
    if (m_background)
        m_background->setImage(DJTTurntableView::themedImageNamed(deck != 2 ? "background-waveform-left.png" : "background-waveform-right.png"));
    m_libraryButton = tagged<DJTLibraryButton>(view, kLibraryTag);
    if (m_libraryButton) {
        m_libraryButton->setImage(firstImage({"button-addsong-frameless.png", "button-addsong.png"}), platform::ControlState::normal);
        m_libraryButton->setImage(firstImage({"button-addsong-frameless-pressed.png", "button-addsong-pressed.png"}),
                                  platform::ControlState::highlighted);
    }
    m_waveformModeButton = tagged<platform::Button>(view, kWaveformModeTag);
    if (m_waveformModeButton) skinButton(*m_waveformModeButton, "button-waveform", ".png");
    m_keyLockButton = tagged<platform::Button>(view, kKeyLockTag);
    if (m_keyLockButton) skinButton(*m_keyLockButton, "button-keylock", "-waveform.png");
    m_toolsButton = tagged<platform::Button>(view, kToolsTag);
    m_emptyDeckHint = view.viewWithTag(kEmptyDeckHintTag);
    if (m_toolsButton) skinButton(*m_toolsButton, "button-tools", "-waveform.png");
    // These openers are styled in place and not kept in members; later code finds them again by
    // their tags.
    for (const std::int64_t tag : {kDownbeatTag, kSlipModeTag})
        if (const auto opener = tagged<platform::Button>(view, tag)) DJTDeckTransportControls::styleDeckButton(*opener);
    // The transport controls find their views under this page's root by these tags, and the play,
    // cue and tempo actions below are passed on to them.
    m_controls = platform::make<DJTDeckTransportControls>(
        deck, view, DJTDeckTransportControls::Tags{kLabelTag, kTempoSliderTag, kPlayTag, kCueTag, kSyncTag, kTempoLabelTag, kTempoTrackTag});
    if (const auto label = tagged<DJTBPMLabel>(view, kLabelTag)) DJTDeckTransportControls::styleBPMLabel(*label, deck);
    if (const auto sync = tagged<DJTSyncButton>(view, kSyncTag)) {
        sync->setTurntableNumber(deck);
        sync->setMenuArrowDirection(0);
    }
    // The waveform: the detail with slice mode, for this deck, told of every load.
    m_waveformView->setBackgroundImageView(m_background);
    m_waveformView->setTypeForTurntableNr(1, deck);
    m_waveformView->setTag(deck);
    // Passes the deck's loading flag on to the waveform view whenever it changes. Only new values
    // are asked for, so nothing is sent for the state at registration.
    if (const auto turntable = DJModel::sharedDJModel().turntableNumber(deck))
        m_loading = turntable->observe(Turntable::kLoading.name(), platform::Observe::newValue, [this](const platform::Change& change) {
            if (m_waveformView) m_waveformView->setAboutToLoadNewSong(change.newValue.toBool());
        });

    m_turntableMeetering->setImagePrefix(DJTViewModeNamePrefix(viewMode()));
    m_turntableMeetering->setBackgroundImageView(m_background);

    m_libraryButton->setTurntableNumber(deck);
    // The library button's glow: a soft light round its image, pulsing until the library shows.
    const auto glow = m_libraryButton->layer();
    glow->setShadowColor(platform::Color::hsb(0.611, 0.1, 0.9, 0.8));
    glow->setShadowOffset({0.0, 0.0});
    glow->setShadowRadius(4.0);
    const platform::Size image = m_libraryButton->imageForState(platform::ControlState::normal)
                                     ? m_libraryButton->imageForState(platform::ControlState::normal)->size()
                                     : m_libraryButton->bounds().size();
    // The oval is centred on the button and follows the image's size, not the button's. With the
    // centre at (40, 40), a 60-point square image and an inset of 3, it starts at 40 - 30 + 3 = 13
    // and is 60 - 6 = 54 points wide and high.
    const platform::Rect bounds = m_libraryButton->bounds();
    const double inset = viewMode() == 2 ? 4.0 : 3.0;
    const platform::Rect oval{std::round(bounds.midX() - image.width / 2 + inset), std::round(bounds.midY() - image.height / 2 + inset),
                              std::round(image.width - 2 * inset), std::round(image.height - 2 * inset)};
    glow->setShadowPath(platform::Path::ellipse(oval));
    // The glow starts invisible, and viewWillDisappear puts it back to this state.
    glow->setShadowOpacity(0.0f);

    // Where key lock is supported, skinButton's picture for the selected and pressed state gives
    // way to one named with the view mode's prefix. Elsewhere the button is taken off the page and
    // its member cleared, which is what makes followDeckState pass over it.
    if (QBDeviceInfo::supportsKeyLock()) {
        if (m_keyLockButton)
            m_keyLockButton->setImage(
                DJTTurntableView::themedImageNamed(DJTViewModeNamePrefix(viewMode()) + "button-keylock-active-pressed.png"),
                platform::ControlState::selected | platform::ControlState::highlighted);
    } else if (m_keyLockButton) {
        m_keyLockButton->removeFromSuperview();
        m_keyLockButton = nullptr;
    }
    // Kept in a member so that releaseViews can end it; the handler uses the views through this.
    m_themeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        DJTThemeManagerThemeWasAppliedNotification, nullptr, [this](const platform::Notification&) { themeWasApplied(); });
    // Shows the deck's present state once now, without waiting for the first display link
    // callback.
    followDeckState();
}

void DJTWaveformViewController::viewWillAppear(bool animated)
{
    // A finger up or down the waveform scratches the deck, driven by the root.
    for (auto parent = parentViewController(); parent && !m_scratching; parent = parent->parentViewController())
        if (auto* root = dynamic_cast<QBTMainViewController*>(parent.get())) {
            // Made once: the loop above stops as soon as the recogniser exists, so appearing again
            // does not add a second one to the waveform view. If no parent is the main view
            // controller yet, the next appearance tries again.
            m_scratching = platform::make<QBVerticalScratchingGestureRecognizer>(root);
            platform::GestureRecognizer::addToView(m_scratching, *m_waveformView);
        }
    // The waveform view gets the stored modes first, then the sheet is put where it was left
    // without animation, and only then is the waveform drawn, so the first picture already matches
    // both.
    observeUserInfo();
    showToolsAnimated(m_tools.storedOpen(), false);
    m_waveformView->updateDrawing();
    DJTAbstractDeckToolViewController::viewWillAppear(animated);
}

void DJTWaveformViewController::viewDidAppear(bool animated)
{
    // In this mode the page uses its parent's backdrop: when the parent's rearmost subview is an
    // image view, the waveform and the meter take their background from it in place of
    // m_background. The waveform is redrawn at once, as viewWillAppear drew it with the old one.
    if (viewMode() == 4)
        if (const auto parent = parentViewController(); parent && parent->isViewLoaded() && !parent->view()->subviews().empty())
            if (const auto backdrop = platform::dynamicRefCast<platform::ImageView>(parent->view()->subviews().front())) {
                m_waveformView->setBackgroundImageView(backdrop);
                m_turntableMeetering->setBackgroundImageView(backdrop);
                m_waveformView->updateDrawing();
            }
    DJTAbstractDeckToolViewController::viewDidAppear(animated);
}

void DJTWaveformViewController::viewWillDisappear(bool animated)
{
    // No changes are followed while the page is away. What changed meanwhile is picked up by
    // observeUserInfo on the next appearance, since it asks for the initial values too.
    m_userInfo.clear();
    if (m_libraryButton) m_libraryButton->layer()->setShadowOpacity(0.0f);
    DJTAbstractDeckToolViewController::viewWillDisappear(animated);
}

void DJTWaveformViewController::viewDidDisappear(bool animated)
{
    // The flag stays: the deck shows its tools again when it comes back.
    m_tools.takeOff();
    // The riders go back to their closed places together with the sheet, so reopening it starts
    // from a matching layout.
    placeSheetRiders(false);
    DJTAbstractDeckToolViewController::viewDidDisappear(animated);
}

void DJTWaveformViewController::observeUserInfo()
{
    // Dropping the old registrations first keeps a repeated call from handling one change twice.
    m_userInfo.clear();
    const auto& info = DJTApplicationStateController::applicationUserInfo();
    std::vector<std::string> keys;
    // View mode 4 has no tools sheet, as showToolsAnimated refuses to open one there, so its open
    // flags are not followed.
    if (viewMode() != 4) keys = {toolsOpenKey(1), toolsOpenKey(2)};
    keys.push_back(waveformModeKey(1));
    keys.push_back(waveformModeKey(2));
    // Asking for the initial value runs the handler with what is stored now, so the waveform view
    // is brought up to date without a separate read. The key is captured by value because the list
    // is gone when later changes arrive.
    for (const std::string& key : keys)
        m_userInfo.push_back(info->observe(key, platform::Observe::newValue | platform::Observe::initial,
                                           [this, key](const platform::Change& change) { userInfoChanged(key, change.newValue); }));
}

void DJTWaveformViewController::userInfoChanged(const std::string& key, const platform::Value& value)
{
    // A deck's page follows its own keys and its neighbour's: for deck 2 the other is 1, otherwise
    // it is 2. The waveform view is told about both, through separate setters.
    const std::int32_t self = turntableNumber(), other = self == 2 ? 1 : 2;
    if (key == waveformModeKey(self)) {
        const auto mode = static_cast<std::int32_t>(value.toInt());
        m_waveformView->setWaveformDetailMode(mode);
        // The button's look comes from the stored mode and not from the tap, so it also ends up
        // right when the mode is restored on appearing. Mode 1 shows as selected.
        m_waveformModeButton->setSelected(mode == 1);
    } else if (key == waveformModeKey(other)) {
        m_waveformView->setOtherWaveformDetailMode(static_cast<std::int32_t>(value.toInt()));
    } else if (key == toolsOpenKey(self)) {
        m_waveformView->setWaveformToolsOpen(value.toBool());
    } else if (key == toolsOpenKey(other)) {
        m_waveformView->setOtherWaveformToolsOpen(value.toBool());
    }
}

platform::Ref<platform::View> DJTWaveformViewController::libraryButton() const
{
    return viewWithTag(kLibraryTag);
}

platform::Ref<platform::View> DJTWaveformViewController::viewWithTag(std::int64_t tag) const
{
    // Asking for the view could load it, so an unloaded page answers null instead. The cast is
    // needed because view() is not const.
    return isViewLoaded() ? const_cast<DJTWaveformViewController*>(this)->view()->viewWithTag(tag) : nullptr;
}

void DJTWaveformViewController::showToolsAnimated(bool show, bool animated)
{
    // A request for the state already showing does nothing, so the slide, the button and the
    // container are not set off twice.
    if (show == isShowingTools() || viewMode() == 4) return;
    DJTDeckToolsSlide::Motion motion = kToolsMotion;
    if (!animated) motion.duration = 0.0;
    // When the slide declines, nothing else may change: the button, the riders and the container
    // would otherwise disagree with the sheet.
    if (!m_tools.slide(*this, show, motion)) return;
    // The riders move with the sheet's own curve and duration, so they stay on its edge on the
    // way. The weak reference lets the page go away without being kept alive by the animation
    // block.
    if (motion.duration > 0.0)
        platform::animateWithCurve(show ? motion.opening : motion.closing, motion.duration,
                                   [self = platform::Weak<DJTWaveformViewController>(this), show] {
                                       if (const auto deck = self.lock()) deck->placeSheetRiders(show);
                                   });
    else
        placeSheetRiders(show);
    if (m_toolsButton) m_toolsButton->setSelected(show);
    // A parent that holds decks gets the same duration, zero when there is no animation, so it can
    // move its own parts in step.
    if (auto* container = dynamic_cast<DJTDeckViewContainer*>(parentViewController().get()))
        container->deckToolsWillAnimateWithDuration(turntableNumber(), show, motion.duration);
    // Closing the sheet is not logged.
    if (show) QBTAnalyticsController::logEvent(kToolsOpenedEvent);
}

void DJTWaveformViewController::placeSheetRiders(bool open)
{
    if (!isViewLoaded() || !m_waveformView) return;
    const platform::Rect waveform = m_waveformView->frame();
    // The sheet's top edge in this view's points: it rests over the deck above the transport row.
    const double sheetTop = open ? view()->bounds().height - DJTDeckToolsSlide::kTransportRowHeight - DJTDeckToolsSlide::kSheetHeight
                                 : waveform.maxY();
    // Only y changes; x and size stay as laid out, and a tag without a view is skipped. For a
    // waveform at y 20 and 200 high, the marker frame goes to 20 + 50 = 70 when closed and to 20
    // when open.
    const auto moveTo = [this](std::int64_t tag, double y) {
        if (const auto rider = viewWithTag(tag)) rider->setFrame({rider->frame().x, y, rider->frame().width, rider->frame().height});
    };
    // Half the waveform's height: in its middle while all of it shows, over its upper half when
    // the sheet covers the lower.
    moveTo(kMarkerFrameTag, open ? waveform.y : waveform.y + std::floor(waveform.height / 4));
    // The slip button's bottom edge lies 10 points below the sheet's top: with the top at 400 and
    // a height of 44, y is 400 - 44 + 10 = 366 and the bottom is at 410. The view moved next ends
    // exactly at the top.
    if (const auto slip = viewWithTag(kSlipModeTag)) moveTo(kSlipModeTag, sheetTop - slip->frame().height + 10.0);
    if (const auto beat = viewWithTag(kPanelsTag)) moveTo(kPanelsTag, sheetTop - beat->frame().height);
}

void DJTWaveformViewController::a_toggleTools(platform::Control&)
{
    showToolsAnimated(!isShowingTools(), true);
}

void DJTWaveformViewController::a_toggleWaveformDetailMode(platform::Control& sender)
{
    // Only the stored value is written here. The observation in userInfoChanged then sets the
    // waveform view and the button, and the other deck's page hears of it by the same key. The
    // button's selected state stands for the present mode, so its opposite is stored as 1 or 0.
    const bool slice = !sender.isSelected();
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(std::uint64_t(slice ? 1 : 0)),
                                                                          waveformModeKey(turntableNumber()));
}

void DJTWaveformViewController::a_toggleKeyLock(platform::Control&)
{
    // Acts on the model through the deck's path and leaves the button alone; followDeckState
    // selects it once the deck's own state has changed.
    DJTControlModelValue::trigger(keyPath("key"));
}

void DJTWaveformViewController::a_chooseTrack(platform::Control&)
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    if (!deck) return;
    DJTPellucor& library = DJTPellucor::defaultLibrary();
    // The rectangle is in this page's own coordinates, as the page itself is passed along as the
    // place to present from.
    library.chooseTrack(*this, libraryButtonRectForTurntableNrInView(turntableNumber(), view().get()), 15, *deck,
                        library.currentMediaType());
}

void DJTWaveformViewController::showDownbeatPanelFrom(platform::Control& sender, bool everyControl)
{
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!presenter) return;
    const std::int32_t deck = turntableNumber();
    // The closure captures the deck number and the flag by value, so it does not depend on this
    // page or the sender when the presenter calls it. The flag chooses between the panel with all
    // controls and the plain one.
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        [deck, everyControl]() -> platform::Ref<platform::ViewController> {
            if (everyControl) return platform::make<DJTDownbeatPanelViewController>(deck, DJTDownbeatPanelViewController::kAllControlsInterface);
            return platform::make<DJTDownbeatPanelViewController>(deck);
        },
        sender.bounds().insetBy(kPanelAnchorInset, kPanelAnchorInset), sender, kPanelArrowDown, /*customPopover=*/true);
}

void DJTWaveformViewController::a_showDownbeatPanel(platform::Control& sender)
{
    showDownbeatPanelFrom(sender, false);
}

void DJTWaveformViewController::a_showSlipModePanel(platform::Control& sender)
{
    showDownbeatPanelFrom(sender, true);
}

void DJTWaveformViewController::a_playPause(platform::Control& sender)
{
    m_controls->a_playPause(sender);
}

void DJTWaveformViewController::a_pressCue(platform::Control& sender)
{
    // Press and release share one handler; the flag tells it which of the two happened, so both
    // events must be wired for the cue button.
    m_controls->a_cue(sender, true);
}

void DJTWaveformViewController::a_releaseCue(platform::Control& sender)
{
    m_controls->a_cue(sender, false);
}

void DJTWaveformViewController::a_changeTempo(platform::Control& sender)
{
    m_controls->a_tempoChanged(sender);
}

// Copies the deck's state to the controls. It runs on each display link callback, so the key lock
// button and the hint are written only when their state differs from the deck's.
void DJTWaveformViewController::followDeckState()
{
    m_controls->followDeckState();
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    if (!deck) return;
    if (m_keyLockButton && m_keyLockButton->isSelected() != deck->preservesPitch()) m_keyLockButton->setSelected(deck->preservesPitch());
    m_turntableMeetering->setLeftValue(deck->leftMeter());
    m_turntableMeetering->setRightValue(deck->rightMeter());
    if (m_emptyDeckHint) {
        const auto song = deck->song();
        // The hint shows only when no song has loaded successfully and none is on its way. During
        // a load it stays hidden, so it does not flash between two songs.
        const bool empty = !(song && song->loadingSuccess()) && !deck->loading();
        if (m_emptyDeckHint->isHidden() == empty) m_emptyDeckHint->setHidden(!empty);
    }
}

void DJTWaveformViewController::willDraw(platform::DisplayLink* link)
{
    if (m_waveformView) m_waveformView->willDraw(link);
}

void DJTWaveformViewController::displayLinkCallback(platform::DisplayLink*)
{
    // The callback can come before the view is loaded or after releaseViews, when there is nothing
    // to draw.
    if (!isViewLoaded() || !m_waveformView) return;
    // Deck state comes first, so the meter draws the levels read in this same callback.
    followDeckState();
    m_waveformView->updateDrawing();
    m_turntableMeetering->updateDrawing();
    // The steady clock only moves forward, so a change of the device's time cannot make the glow
    // jump. The value is in seconds, with fractions.
    if (m_libraryButton) m_libraryButton->updateGlow(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void DJTWaveformViewController::displayLinkFlush()
{
    if (m_waveformView) m_waveformView->flush();
    if (m_turntableMeetering) m_turntableMeetering->flush();
}

void DJTWaveformViewController::themeWasApplied()
{
    if (!m_waveformView) return;
    // The background texture was made from the old theme, so it is loaded again and a redraw is
    // requested. Drawing happens at once only while the page is in a window; otherwise the request
    // waits for a later update.
    m_waveformView->loadBackgroundTexture();
    m_waveformView->setNeedsRedraw(true);
    if (view()->window()) m_waveformView->updateDrawing();
}

platform::Rect DJTWaveformViewController::libraryButtonRectForTurntableNrInView(std::int32_t, const platform::View* view)
{
    // The deck number is ignored: the answer is for this page's own button, and an empty rectangle
    // when there is none. The sides are drawn in by 16 points each, so a button 80 points wide
    // gives a rectangle 48 wide at full height.
    const auto button = libraryButton();
    if (!button) return {};
    return button->convertRectToView(button->bounds(), view).insetBy(16.0, 0.0);
}

void DJTWaveformViewController::releaseViews()
{
    // Observers go first, since their handlers reach for the views cleared below. The recogniser
    // is taken off its view while that view is still held, and a null m_waveformView then turns
    // later display link calls into no-ops.
    m_loading.reset();
    m_userInfo.clear();
    m_themeObserver.reset();
    if (m_scratching) m_scratching->removeFromView();
    m_scratching = nullptr;
    m_waveformView = nullptr;
    m_transitionView = nullptr;
}
