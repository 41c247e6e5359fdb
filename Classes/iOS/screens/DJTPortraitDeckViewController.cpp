/*
 * Builds and runs one deck's portrait screen: title, time, waveforms and meter on top, the record
 * player in the middle, mixer controls below. loadView creates the views, viewDidLoad subscribes
 * to theme changes and adds the record player, and layoutViews sets the frames whenever the root
 * view is laid out. After that displayLinkCallback refreshes the labels on each call and spreads
 * the heavier drawing over alternate frames. The faders, knobs and pre-cue button act through
 * string keys of the control model, while the button to the other deck goes to the container.
 */
#include "Classes/iOS/screens/DJTPortraitDeckViewController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJTKeyDisplayView.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/decks/EAGLView.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTAbstractDeckContainerViewController.h"
#include "Classes/iOS/screens/DJTDeckControls.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>

namespace {

/// The deck's root view: lays the areas out whenever its size changes.
class PortraitDeckRootView final : public platform::View {
public:
    explicit PortraitDeckRootView(platform::Weak<DJTPortraitDeckViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        if (const auto controller = _controller.lock()) controller->layoutViews();
    }

private:
    // Weak, because the controller owns this view: a strong reference would keep both alive for
    // ever. Once the controller is gone, a layout pass does nothing.
    platform::Weak<DJTPortraitDeckViewController> _controller;
};

constexpr double kStripHeight = 62.0;
constexpr double kOverviewHeight = 24.0;
/// The turntable look's controller is laid out for the landscape decks' geometry; the portrait
/// deck scales that up to its width.
constexpr std::int32_t kTurntableViewMode = 0;

}  // namespace

const platform::ClassInfo& DJTPortraitDeckViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTPortraitDeckViewController>(
        "DJTPortraitDeckViewController", DJTAbstractDeckViewController::staticClassInfo());
    return info;
}

DJTPortraitDeckViewController::DJTPortraitDeckViewController(std::int32_t turntableNumber, DJTAbstractDeckContainerViewController* container)
    : DJTAbstractDeckViewController(turntableNumber, container)
{
}

DJTPortraitDeckViewController::~DJTPortraitDeckViewController() = default;

void DJTPortraitDeckViewController::loadView()
{
    auto root = platform::make<PortraitDeckRootView>(platform::Weak<DJTPortraitDeckViewController>(this));
    // A starting size only; layoutViews works from whatever bounds the view has later.
    root->setFrame({0.0, 0.0, 768.0, 972.0});
    root->setBackgroundColor(platform::Color::white(0.07));
    // The first subview is the background the GL views paint behind their drawing.
    m_background = platform::make<platform::ImageView>();
    m_background->setContentMode(platform::ContentMode::scaleToFill);
    root->addSubview(m_background);

    m_topArea = platform::make<platform::View>();
    m_topArea->setTag(kTopAreaTag);
    m_topArea->setBackgroundColor(platform::Color::clearColor());
    m_topArea->setOpaque(false);
    root->addSubview(m_topArea);
    m_trackTitle = DJTDeckControls::label("", 15, 0.92);
    m_trackTitle->setTextAlignment(platform::TextAlignment::left);
    m_trackTime = DJTDeckControls::label("", 17, 0.92);
    m_trackTime->setTextAlignment(platform::TextAlignment::right);
    // These sizes are provisional, as layoutViews sets the real frames. The meter's height, 62 +
    // 24 + 2 = 88, spans both strips and the gap between them.
    m_turntableWaveForm = platform::make<DJWaveFormView>(platform::Rect{0, 0, 740, kStripHeight});
    m_turntableOverview = platform::make<DJWaveFormView>(platform::Rect{0, 0, 740, kOverviewHeight});
    m_turntableMeetering = platform::make<DJTGLMeetering>(platform::Rect{0, 0, 12, kStripHeight + kOverviewHeight + 2});
    for (const auto& view : std::initializer_list<platform::Ref<platform::View>>{m_trackTitle, m_trackTime, m_turntableWaveForm,
                                                                                  m_turntableOverview, m_turntableMeetering})
        m_topArea->addSubview(view);
    m_turntableWaveForm->setTag(turntableNumber());
    m_turntableOverview->setTag(turntableNumber());

    // The waveform look lies under the record player, which slides away to uncover it.
    for (auto* area : {&m_waveformArea, &m_turntableArea}) {
        *area = platform::make<platform::View>();
        (*area)->setBackgroundColor(platform::Color::clearColor());
        (*area)->setOpaque(false);
        // Added in list order, so the turntable area ends up above the waveform area; swapping the
        // two entries would hide the record player behind it.
        root->addSubview(*area);
    }
    m_turntableArea->setTag(kTurntableAreaTag);
    m_waveformArea->setTag(kWaveformAreaTag);

    m_bottomArea = platform::make<platform::View>(platform::Rect{0, 0, 768, kBottomAreaHeight});
    m_bottomArea->setTag(kBottomAreaTag);
    m_bottomArea->setBackgroundColor(platform::Color::white(0.1));
    m_bottomArea->layer()->setBorderColor(platform::Color::white(1.0, 0.08));
    m_bottomArea->layer()->setBorderWidth(1);
    root->addSubview(m_bottomArea);
    buildBottomArea(*m_bottomArea);
    // Set last, when every area exists. Until then layoutViews stops at its isViewLoaded check and
    // cannot reach a view that has not been made.
    setView(root);
}

// Places the controls at fixed points on a panel 768 wide. layoutViews later changes the panel's
// frame but moves none of the controls inside it, so a new control must fit around the coordinates
// used here.
void DJTPortraitDeckViewController::buildBottomArea(platform::View& area)
{
    const std::string deck = "turntable" + std::to_string(turntableNumber()) + ".";
    // The channel fader on the left, in its groove.
    const platform::Point faderCenter{64, 112};
    area.addSubview(DJTDeckControls::faderGroove(faderCenter, 136));
    auto fader = DJTDeckControls::fader(faderCenter, {48, 156}, true, "fader-knob.png", 1.0f);
    fader->setTag(kChannelFaderTag);
    area.addSubview(fader);
    // The key ends in the deck's number without a dot, as in "mixer.lineVolume1", unlike the knobs
    // below, whose keys start with a prefix such as "turntable1.".
    DJTDeckControls::sendsFraction(*fader, *this, "mixer.lineVolume" + std::to_string(turntableNumber()));

    // Gain, the three bands and the filter in a row, named underneath.
    const char* keys[] = {"gain", "highEQ", "midEQ", "lowEQ", "filter"};
    // Runs parallel to keys: entry i names the knob that sends entry i there, so both arrays must
    // keep the same order and the length of 5 that the loop counts to.
    const char* names[] = {"GAIN", "HI", "MID", "LOW", "FILTER"};
    for (std::size_t i = 0; i < 5; ++i) {
        // Knob centres fall at 176, 262, 348, 434 and 520. With a width of 80 that leaves 6 points
        // between neighbours, and the last knob ends at 560, clear of the key display that begins
        // at 630.
        const double x = 176.0 + 86.0 * static_cast<double>(i);
        auto knob = DJTDeckControls::fader({x, 34}, {80, 30}, false, "metering-knob.png", 0.5f);
        area.addSubview(knob);
        DJTDeckControls::sendsFraction(*knob, *this, deck + keys[i]);
        auto label = DJTDeckControls::label(names[i], 10, 0.55);
        // 60 wide from x - 30, so the name is centred under its knob.
        label->setFrame({x - 30, 52, 60, 16});
        area.addSubview(label);
    }

    // Pre-cue: looks alike on both decks, so its picture stays in place while they slide.
    auto preCue = platform::make<platform::Button>(platform::Rect{144, 86, 64, 48});
    // viewsAnimatedBetweenDecks finds the button by this tag; without it the button would be
    // missing from that list.
    preCue->setTag(kCarriedViewTag);
    preCue->setImage(DJTTurntableView::themedImageNamed("button-precue.png"), platform::ControlState::normal);
    preCue->setImage(DJTTurntableView::themedImageNamed("button-precue-active.png"), platform::ControlState::selected);
    // Acts on touch down, so the cue switches as the finger lands and not when it lifts. The
    // handler owns a copy of its key, because this function has long returned when it runs.
    preCue->addTarget(
        *this,
        [key = "mixer.monitorActive" + std::to_string(turntableNumber())](platform::Object&, platform::Control&, platform::Event*) {
            DJTControlModelValue::trigger(key);
        },
        platform::ControlEvent::touchDown);
    area.addSubview(preCue);

    // The key of the deck, the key panel a tap away (its arrow pointing up).
    m_keyDisplay = platform::make<DJTKeyDisplayView>(platform::Rect{630, 14, 110, 30});
    m_keyDisplay->setTag(kKeyDisplayTag);
    m_keyDisplay->setTurntableNumber(turntableNumber());
    m_keyDisplay->setPopoverArrowDirection(1);
    m_keyDisplay->keyLabelView()->setFont(platform::Font::systemFont(22));
    m_keyDisplay->keyLabelView()->setTextColor(platform::Color::hsb(220.0 / 360.0, 0.2, 0.4, 1.0));
    m_keyDisplay->keyLabelView()->setHighlightedTextColor(platform::Color::white(1.0));
    m_keyDisplay->setBackgroundColor(platform::Color::white(0.03));
    m_keyDisplay->layer()->setCornerRadius(4);
    m_keyDisplay->setKey("");
    area.addSubview(m_keyDisplay);

    // To the other deck; lit while the crossfader is over at that deck.
    const std::int32_t other = turntableNumber() == 2 ? 1 : 2;
    m_selectOtherTurntableButton = platform::make<platform::Button>(platform::Rect{600, 88, 150, 44});
    // The arrow points to the side the other deck is on: deck 1 shows "DECK 2" with an arrow to
    // the right, deck 2 shows "DECK 1" with one to the left.
    m_selectOtherTurntableButton->setTitle(other == 2 ? "DECK 2  \u203A" : "\u2039  DECK 1", platform::ControlState::normal);
    m_selectOtherTurntableButton->setTitleColor(platform::Color::white(0.7), platform::ControlState::normal);
    m_selectOtherTurntableButton->setTitleColor(platform::Color::hsb(215.0 / 360.0, 0.9, 1.0, 1.0), platform::ControlState::selected);
    m_selectOtherTurntableButton->setBackgroundColor(platform::Color::white(0.16));
    m_selectOtherTurntableButton->layer()->setCornerRadius(6);
    // The handler captures only the other deck's number and reaches the controller through the
    // owner it is passed. With no container the tap does nothing.
    m_selectOtherTurntableButton->addTarget(
        *this,
        [other](platform::Object& owner, platform::Control&, platform::Event*) {
            if (const auto container = static_cast<DJTPortraitDeckViewController&>(owner).containerViewController())
                container->selectTurntableAnimated(other, true);
        },
        platform::ControlEvent::touchUpInside);
    area.addSubview(m_selectOtherTurntableButton);

    // The crossfader along the bottom, the decks' numbers at its ends.
    m_crossfader = DJTDeckControls::crossfader({384, 196}, {320, 48}, "portrait-crossfader-knob.png", "portrait-crossfader.png", *this);
    m_crossfader->setTag(kCrossfaderTag);
    area.addSubview(m_crossfader);
    for (const std::int32_t number : {1, 2}) {
        auto label = DJTDeckControls::label(std::to_string(number), 13, 0.6);
        label->setFrame({number == 1 ? 200.0 : 552.0, 186, 16, 20});
        area.addSubview(label);
    }
}

void DJTPortraitDeckViewController::viewDidLoad()
{
    DJTAbstractDeckViewController::viewDidLoad();
    _currentUpdateValue = 0;
    // A new theme leaves the size unchanged, and layoutViews paints a background only for a new
    // size or a missing image, so the repaint has to be asked for here.
    platform::NotificationCenter::defaultCenter().addObserver(
        *this,
        [this](const platform::Notification&) {
            DJTDeckControls::repaintBackground(*m_background, "portrait-background.png",
                                               {m_turntableMeetering.get(), m_turntableWaveForm.get(), m_turntableOverview.get()});
        },
        DJTThemeManagerThemeWasAppliedNotification);
    // Stays empty on a device without key lock; displayLinkCallback then passes a null pointer in
    // place of the setting.
    if (QBDeviceInfo::supportsKeyLock()) m_keyDetectorEnabled = platform::Defaults::standard().boolSetting("DJKeyDetectorEnabled");
    // These views are made in code, so no nib loading wakes them and awakeFromNib is called by
    // hand, after each has been given the background it paints behind its drawing.
    for (const auto& view : std::initializer_list<platform::Ref<EAGLView>>{m_turntableWaveForm, m_turntableOverview, m_turntableMeetering}) {
        view->setBackgroundImageView(m_background);
        view->awakeFromNib();
    }
    m_turntableWaveForm->setTypeForTurntableNr(1, turntableNumber());
    m_turntableOverview->setTypeForTurntableNr(2, turntableNumber());
    // Both arguments are ignored. This call creates the record player and puts it into its area.
    showWaveformViewAnimated(false, false);
    layoutViews();
}

// Derives every frame from the current bounds and keeps nothing between calls, so it can be run
// again at any time. It is called on root layout, after loading, before appearing and when the
// record player is added.
void DJTPortraitDeckViewController::layoutViews()
{
    if (!isViewLoaded()) return;
    const platform::Rect bounds = view()->bounds();
    const double width = bounds.width, height = bounds.height;
    // Before the GL views move: a view whose frame changes takes its part of the new one.
    if (m_background->frame() != bounds || !m_background->image()) {
        // Painted at the exact size and screen scale, and only when the size has changed or no
        // image exists yet, which spares ordinary layout passes the cost.
        m_background->setImage(DJTDeckControls::backgroundOfSize(bounds.size(), platform::Screen::mainScale(), "portrait-background.png"));
        m_background->setFrame(bounds);
    }
    m_topArea->setFrame({0, 0, width, kTopAreaHeight});
    m_trackTitle->setFrame({10, 2, width - 120, 26});
    m_trackTime->setFrame({width - 110, 2, 100, 26});
    m_turntableWaveForm->setFrame({6, 32, width - 32, kStripHeight});
    m_turntableOverview->setFrame({6, 32 + kStripHeight + 2, width - 32, kOverviewHeight});
    // At a width of 768 the strips cover 6 to 742 and the meter 748 to 760. Vertically the strip
    // ends at 94, the overview covers 96 to 120, and the meter, 88 high from 32, ends at 120 too.
    m_turntableMeetering->setFrame({width - 20, 32, 12, kStripHeight + kOverviewHeight + 2});

    // The record player gets what the two bars leave. The lower limit of 0 keeps a very short view
    // from producing a negative height and, below, a negative scale.
    const double middle = std::max(0.0, height - kTopAreaHeight - kBottomAreaHeight);
    for (const auto& area : {m_turntableArea, m_waveformArea}) area->setFrame({0, kTopAreaHeight, width, middle});
    // A frame is only meaningful under the identity transform, so any transform on the panel is
    // cleared before its frame is set.
    m_bottomArea->setTransform(platform::AffineTransform::identity());
    m_bottomArea->setFrame({0, height - kBottomAreaHeight, width, kBottomAreaHeight});
    // Checking isViewLoaded first keeps a mere layout pass from loading the child's view.
    if (m_turntableViewController && m_turntableViewController->isViewLoaded()) {
        const platform::Size deck = DJTTurntableViewController::kDeckSize;
        // The smaller ratio fits the whole deck in without distortion. If the area were 2 times
        // the deck's width and 3 times its height, the scale would be 2: the width is filled and
        // space remains above and below.
        const double scale = std::min(width / deck.width, middle / deck.height);
        const platform::Ref<platform::View> deckView = m_turntableViewController->view();
        deckView->setTransform(platform::AffineTransform::scale(scale, scale));
        // Placed by its centre and not by its frame, since the view now carries a scale transform.
        deckView->setCenter({width / 2, middle / 2});
    }
}

void DJTPortraitDeckViewController::viewWillAppear(bool animated)
{
    // Back to phase 0, so that the first frame after appearing draws the record player and the
    // strips together and neither half starts out stale.
    _currentUpdateValue = 0;
    layoutViews();
    if (m_isShowingTurntables && m_turntableViewController) m_turntableViewController->parentWillAppear(animated);
    m_turntableMeetering->setNeedsRedraw(true);
    DJTAbstractDeckViewController::viewWillAppear(animated);
}

platform::Ref<platform::View> DJTPortraitDeckViewController::turntableView()
{
    // Null until showWaveformViewAnimated has made the record player's controller; the two
    // accessors that read the same controller below behave alike, so callers must check.
    return m_turntableViewController ? platform::Ref<platform::View>(m_turntableViewController->turntableView()) : nullptr;
}

platform::Ref<platform::View> DJTPortraitDeckViewController::vinylAnimationContentView()
{
    return m_turntableViewController ? m_turntableViewController->view() : nullptr;
}

platform::Ref<platform::View> DJTPortraitDeckViewController::vinylAnimationTurntableView()
{
    // Stricter than turntableView: it also gives null while the record player is not showing or
    // the sampler covers it.
    return m_isShowingTurntables && !m_isShowingSampler ? turntableView() : nullptr;
}

platform::Ref<platform::View> DJTPortraitDeckViewController::libraryButton()
{
    return m_turntableViewController ? m_turntableViewController->libraryButton() : nullptr;
}

std::vector<platform::Ref<platform::View>> DJTPortraitDeckViewController::viewsAnimatedBetweenDecks()
{
    std::vector<platform::Ref<platform::View>> views;
    // A tag with no view in the tree is skipped, so the list may hold fewer than three views but
    // never a null one. Its order follows the tags listed here.
    for (const std::int64_t tag : {kRecordButtonTag, kCarriedViewTag, kLookButtonTag})
        if (auto view = viewWithTag(tag)) views.push_back(std::move(view));
    return views;
}

bool DJTPortraitDeckViewController::isShowingWaveformView() const
{
    // The deck has no look button: it always shows the record player.
    return false;
}

// Despite its parameters, this has one outcome: the record player is shown, without animation. The
// controller is made once and its view attached once, so repeated calls are harmless.
void DJTPortraitDeckViewController::showWaveformViewAnimated(bool, bool)
{
    // Leaves things alone while the sampler is up, or when the record player is already in place.
    if (m_isShowingSampler || (m_isShowingTurntables && m_turntableViewController)) return;
    if (!m_turntableViewController) {
        m_turntableViewController = platform::make<DJTTurntableViewController>(turntableNumber(), kTurntableViewMode);
        m_turntableViewController->setToolsAvailable(false);
    }
    if (!m_turntableViewController->view()->superview()) {
        addChildViewController(m_turntableViewController);
        // Index 0 puts it beneath anything else the turntable area holds.
        m_turntableArea->insertSubview(m_turntableViewController->view(), 0);
    }
    m_isShowingTurntables = true;
    m_isShowingWaveformView = false;
    // The new view still has its own unscaled size, so it must be fitted to the area now.
    layoutViews();
}

bool DJTPortraitDeckViewController::isShowingSampler() const
{
    // The deck has no sampler button: the sampler never slides in here.
    return false;
}

void DJTPortraitDeckViewController::showSamplerAnimated(bool, bool)
{
}

// Lights the button only with the crossfader fully at the other deck's end: 1.0 on deck 1's
// screen, 0.0 on deck 2's. The comparison is exact, so 0.99 leaves it unlit.
void DJTPortraitDeckViewController::followCrossfader()
{
    const auto mixer = DJModel::sharedDJModel().mixer();
    if (!mixer) return;
    const bool atOther = mixer->masterCrossfade() == (turntableNumber() == 2 ? 0.0f : 1.0f);
    // This runs on every display link call, so the button is touched only when its state really
    // changes.
    if (m_selectOtherTurntableButton->isSelected() != atOther) m_selectOtherTurntableButton->setSelected(atOther);
}

// Text, meter state, key and crossfader light are brought up to date on each call, while drawing
// is split by phase. A return added after begin must still commit the transaction.
void DJTPortraitDeckViewController::displayLinkCallback(platform::DisplayLink* link)
{
    if (!isViewLoaded()) return;
    platform::Transaction::begin();
    // Turns off implicit layer animations, so that changes made on each frame appear at once and
    // do not fade or slide behind the music.
    platform::Transaction::setDisableActions(true);
    DJTDeckControls::showDeckState(turntableNumber(), *m_trackTitle, *m_trackTime, *m_turntableMeetering, *m_keyDisplay,
                                   m_keyDetectorEnabled ? &*m_keyDetectorEnabled : nullptr);
    followCrossfader();
    const std::int32_t phase = _currentUpdateValue;
    // Phase 0 satisfies this test and the one for the strips, phase 2 only this one, and phase 1
    // only the other.
    if ((phase == 0 || phase == 2) && !m_isShowingSampler && m_isShowingTurntables && m_turntableViewController)
        m_turntableViewController->displayLinkCallback(link);
    if (phase == 0 || phase == 1) {
        for (const auto& strip : {m_turntableWaveForm, m_turntableOverview}) {
            strip->willDraw(link);
            strip->updateDrawing();
        }
        m_turntableMeetering->updateDrawing();
    }
    // From 0 the phases run 2, 1, 2, 1 and so on: after one full frame, the record player and the
    // strips take turns, each drawn every second call. Only viewDidLoad and viewWillAppear bring
    // back 0.
    _currentUpdateValue = phase == 2 ? 1 : 2;
    platform::Transaction::commit();
}

// Flushes the three GL views this screen draws itself; the record player's controller is not
// involved.
void DJTPortraitDeckViewController::displayLinkFlush()
{
    m_turntableWaveForm->flush();
    m_turntableOverview->flush();
    m_turntableMeetering->flush();
}

platform::Ref<platform::View> DJTPortraitDeckViewController::viewWithTag(std::int64_t tag)
{
    // Searches the whole tree under the root, so views inside the record player are found too once
    // it has been attached.
    return view()->viewWithTag(tag);
}
