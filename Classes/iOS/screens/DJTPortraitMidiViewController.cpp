/*
 * Runs a two-deck screen: waveform strips on top, the decks in one of two looks, their read-outs,
 * and a bottom area that holds either effects or the sampler. loadView builds the views and gives
 * them tags, viewDidLoad adds the child controllers and restores the saved look, and layoutViews
 * computes every position from the current bounds. While on screen, displayLinkCallback copies
 * deck state into the controls and shares the drawing out over alternate frames. The look button's
 * selected state says which look is wanted, while two flags say which looks are attached and being
 * drawn; during a switch both are set.
 */
#include "Classes/iOS/screens/DJTPortraitMidiViewController.h"

#include "Classes/core/DJTApplicationStateController.h"
#include "Classes/core/QBBinding.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/core/Sampler.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTKeyDisplayView.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJTWaveformViewController.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/decks/QBHorizontalScratchingGestureRecognizer.h"
#include "Classes/iOS/kit/DJTBPMLabel.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/core/KeySignatureIndexTransformer.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTDeckControls.h"
#include "Classes/iOS/screens/DJTLibraryButton.h"
#include "Classes/iOS/screens/DJTLoopDurationPanelController.h"
#include "Classes/iOS/screens/DJTPanelControls.h"
#include "Classes/iOS/screens/DJTPortraitMidiEffectsViewController.h"
#include "Classes/iOS/screens/DJTSamplerViewController.h"
#include "Classes/iOS/screens/QBTMainViewController.h"
#include "Classes/midi/QBMidiModelMetadata.h"
#include "Classes/iOS/kit/DJTStyledStateButton.h"
#include "Classes/model/DJModel.h"
#include "Classes/iOS/screens/DJTPellucor.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The controller owns this view, so the view refers back to it weakly. Each layout pass places the
// whole screen again through layoutViews.
class PortraitMidiRootView final : public platform::View {
public:
    explicit PortraitMidiRootView(platform::Weak<DJTPortraitMidiViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        if (const auto controller = _controller.lock()) controller->layoutViews();
    }

private:
    platform::Weak<DJTPortraitMidiViewController> _controller;
};

constexpr double kTopBarHeight = 44.0;
// The least height of a strip; layoutViews lets it grow to twice this.
constexpr double kStripHeight = 60.0;
// The band under the decks that holds the load buttons, tempo, key, loop buttons and pick-up
// sliders. The bottom area starts where it ends.
constexpr double kReadoutHeight = 92.0;
/// The least height the effects area keeps under the decks.
constexpr double kMinimumBottomHeight = 230.0;
/// The turntable look's controller is laid out for the landscape decks' geometry; each deck
/// here scales it into its half.
constexpr std::int32_t kTurntableViewMode = 0;

// The chosen look is stored under this key at each switch and read back in viewDidLoad.
const std::string kShowingWaveformViewKey = "DJTShowingWaveformView";
/// Analytics: the waveform look was chosen.
constexpr std::int32_t kWaveformLookEvent = 3;

// Deck 2's controls carry deck 1's tag plus 100, so a tag of 150 becomes 250. The actions that
// tell the decks apart by asking whether a tag is at least 200 depend on this, so a new deck
// control needs a base tag from 100 to 199.
std::int64_t deckTag(std::int64_t tag, std::int32_t turntable)
{
    return tag + (turntable == 2 ? 100 : 0);
}

// Returns null when no main controller is among the shared instances, so callers check the result
// before using it.
platform::Ref<QBTMainViewController> mainRoot()
{
    for (const auto& [name, instance] : QBSingletonController::sharedInstances())
        if (auto root = platform::dynamicRefCast<QBTMainViewController>(instance)) return root;
    return nullptr;
}

// Used to bring a panel's arrow closer to a button's label. A box 34 high with an inset of 10
// keeps its middle 14 points; an inset of more than half the height gives a height of 0, not a
// negative one.
platform::Rect insetVertically(platform::Rect box, double inset)
{
    return {box.x, box.y + inset, box.width, std::max(0.0, box.height - 2 * inset)};
}

}  // namespace

const platform::ClassInfo& DJTPortraitMidiViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTPortraitMidiViewController>("DJTPortraitMidiViewController",
                                                                                          DJTDisplayLinkViewController::staticClassInfo())
                                 .action("a_toggleSampler", &DJTPortraitMidiViewController::a_toggleSampler)
                                 .action("a_toggleWaveformView", &DJTPortraitMidiViewController::a_toggleWaveformView)
                                 .action("a_toggleKeyLock", &DJTPortraitMidiViewController::a_toggleKeyLock)
                                 .action("a_chooseTrack", &DJTPortraitMidiViewController::a_chooseTrack)
                                 .action("a_showRecordingPanel", &DJTPortraitMidiViewController::a_showRecordingPanel)
                                 .action("a_showSettingsPanel", &DJTPortraitMidiViewController::a_showSettingsPanel);
    return info;
}

QB_REGISTER_CLASS(DJTPortraitMidiViewController);

DJTPortraitMidiViewController::DJTPortraitMidiViewController() = default;

DJTPortraitMidiViewController::~DJTPortraitMidiViewController() = default;

// Gives the part of the picture's file name that stands for a loop length. The comparisons can be
// exact because these fractions are powers of two, which a float holds without rounding. Other
// values lose their fraction: 4 gives "4", and 0 gives "0".
std::string DJTPortraitMidiViewController::loopIconNameForBeatInterval(float beats)
{
    if (beats == 0.0625f) return "0625";
    if (beats == 0.125f) return "0125";
    if (beats == 0.25f) return "025";
    if (beats == 0.5f) return "05";
    return std::to_string(static_cast<long>(beats));
}

// The order of the addSubview calls is the stacking order, from the background up to the bottom
// container. The frames used here are placeholders until layoutViews runs.
void DJTPortraitMidiViewController::loadView()
{
    auto root = platform::make<PortraitMidiRootView>(platform::Weak<DJTPortraitMidiViewController>(this));
    root->setFrame({0, 0, 768, 1024});
    root->setBackgroundColor(platform::Color::white(0.07));
    // The first subview is the background the strips paint behind their drawing.
    m_background = platform::make<platform::ImageView>();
    m_background->setContentMode(platform::ContentMode::scaleToFill);
    root->addSubview(m_background);

    m_topBar = platform::make<platform::View>();
    m_topBar->setBackgroundColor(platform::Color::white(0.04));
    root->addSubview(m_topBar);
    // Lets the loop below make four buttons that differ in tag, title and action but share their
    // style.
    struct BarButton {
        std::int64_t tag;
        const char* title;
        void (DJTPortraitMidiViewController::*action)(platform::Control&);
    };
    for (const BarButton& entry : {BarButton{kRecordButtonTag, "REC", &DJTPortraitMidiViewController::a_showRecordingPanel},
                                   BarButton{kSettingsButtonTag, "\u2699", &DJTPortraitMidiViewController::a_showSettingsPanel},
                                   BarButton{kLookButtonTag, "WAVEFORM", &DJTPortraitMidiViewController::a_toggleWaveformView},
                                   BarButton{kSamplerButtonTag, "SAMPLER", &DJTPortraitMidiViewController::a_toggleSampler}}) {
        auto button = DJTPanelControls::button(entry.title, {0, 0, 90, kTopBarHeight - 10}, entry.tag);
        button->titleLabel()->setFont(platform::Font::boldSystemFont(13));
        button->setBackgroundColorForState(platform::Color::hsb(215.0 / 360.0, 0.9, 0.8, 1.0), platform::ControlState::selected);
        button->addTarget(*this, entry.action, platform::ControlEvent::touchUpInside);
        m_topBar->addSubview(button);
        // This button is kept in a member because its selected state is where
        // isShowingWaveformView reads the current look from.
        if (entry.tag == kLookButtonTag) m_lookButton = button;
    }

    for (std::size_t i = 0; i < 2; ++i) {
        m_waveForm[i] = platform::make<DJWaveFormView>(platform::Rect{0, 0, 280, kStripHeight});
        m_waveForm[i]->setTag(static_cast<std::int64_t>(i + 1));
        root->addSubview(m_waveForm[i]);
    }
    m_deckArea = platform::make<platform::View>();
    m_deckArea->setBackgroundColor(platform::Color::clearColor());
    m_deckArea->setOpaque(false);
    // The turntable area is moved down by its full height when the waveform look shows; clipping
    // is what hides it there instead of leaving it over the read-outs.
    m_deckArea->setClipsToBounds(true);
    root->addSubview(m_deckArea);
    for (auto* area : {&m_waveformArea, &m_turntableArea}) {
        *area = platform::make<platform::View>();
        (*area)->setTag(area == &m_waveformArea ? kWaveformAreaTag : kTurntableAreaTag);
        (*area)->setBackgroundColor(platform::Color::clearColor());
        (*area)->setOpaque(false);
        // The waveform area is added first and so lies under the turntable area. Sliding the
        // turntables down uncovers the waveforms, and sliding them up covers them again.
        m_deckArea->addSubview(*area);
    }
    for (const std::int32_t turntable : {1, 2}) buildDeckControls(*root, turntable);
    m_bottomContainerView = platform::make<platform::View>();
    m_bottomContainerView->setBackgroundColor(platform::Color::white(0.05));
    // While the sampler shows, the effects view sits one full height below this container's
    // visible part, and clipping keeps it out of sight.
    m_bottomContainerView->setClipsToBounds(true);
    root->addSubview(m_bottomContainerView);
    setView(root);
}

// Makes one deck's controls and adds them to the root, each with a tag from deckTag so that
// layoutViews and followDecks can find it again. Tempo, time left and key lock go into a common
// parent that can be faded as one; the load button, key, pick-ups and loop buttons go straight
// into the root and stay visible in both looks.
void DJTPortraitMidiViewController::buildDeckControls(platform::View& root, std::int32_t turntable)
{
    // The waveform look shows its own tempo and key lock: these fade while it is on screen.
    auto lookControls = platform::make<platform::View>();
    lookControls->setTag(deckTag(kTurntableLookControlsTag, turntable));
    lookControls->setBackgroundColor(platform::Color::clearColor());
    lookControls->setOpaque(false);
    root.addSubview(lookControls);
    auto library = platform::make<DJTLibraryButton>(platform::Rect{0, 0, 96, 36});
    library->setTag(deckTag(kLibraryButtonTag, turntable));
    library->setTurntableNumber(turntable);
    library->setTitle("LOAD", platform::ControlState::normal);
    library->setTitleColor(platform::Color::white(0.85), platform::ControlState::normal);
    library->titleLabel()->setFont(platform::Font::boldSystemFont(13));
    library->setBackgroundColor(platform::Color::white(0.16));
    library->layer()->setCornerRadius(6);
    library->addTarget(*this, &DJTPortraitMidiViewController::a_chooseTrack, platform::ControlEvent::touchUpInside);
    root.addSubview(library);

    const auto colour = platform::Color::hsb(0.615, 0.122, 0.875, 1.0);
    auto tempo = platform::make<DJTBPMLabel>(platform::Rect{0, 0, 110, 30});
    tempo->setTag(deckTag(kTempoLabelTag, turntable));
    tempo->setTurntableNumber(turntable);
    tempo->setPopoverArrowDirection(platform::PopoverArrow::up);
    tempo->setDefaultAttributes({{"font", platform::Value(platform::Font::boldSystemFont(22))}, {"color", platform::Value(colour)}});
    tempo->setTextContentMode(platform::ContentMode::center);
    tempo->setUserInteractionEnabled(true);
    lookControls->addSubview(tempo);
    auto readout = DJTDeckControls::label("", 14, 0.85);
    readout->setTag(deckTag(kReadoutLabelTag, turntable));
    readout->setTextColor(colour);
    readout->setTextAlignment(platform::TextAlignment::center);
    lookControls->addSubview(readout);
    // Key lock has an area of its own so that viewDidLoad can take it out as a whole on devices
    // without the feature; layoutViews then moves the labels into the freed room.
    auto keyLockArea = platform::make<platform::View>(platform::Rect{0, 0, kKeyLockAreaWidth, 36});
    keyLockArea->setTag(deckTag(kKeyLockAreaTag, turntable));
    keyLockArea->setBackgroundColor(platform::Color::clearColor());
    keyLockArea->setOpaque(false);
    auto keyLock = DJTPanelControls::button("KEY\nLOCK", keyLockArea->bounds(), deckTag(kKeyLockButtonTag, turntable));
    keyLock->titleLabel()->setFont(platform::Font::boldSystemFont(10));
    keyLock->titleLabel()->setNumberOfLines(2);
    keyLock->setBackgroundColorForState(platform::Color::hsb(215.0 / 360.0, 0.9, 0.8, 1.0), platform::ControlState::selected);
    keyLock->setAccessibilityLabel(turntable == 1 ? "Left key lock" : "Right key lock");
    // Acts when the finger goes down, unlike the buttons here that wait for the touch to end
    // inside them.
    keyLock->addTarget(*this, &DJTPortraitMidiViewController::a_toggleKeyLock, platform::ControlEvent::touchDown);
    keyLockArea->addSubview(keyLock);
    lookControls->addSubview(keyLockArea);

    auto key = platform::make<DJTKeyDisplayView>(platform::Rect{0, 0, 90, 30});
    key->setTag(deckTag(kKeyDisplayTag, turntable));
    key->setTurntableNumber(turntable);
    key->setPopoverArrowDirection(1);
    key->clefView()->setImage(DJTTurntableView::themedImageNamed("icon-clef.png"));
    key->clefView()->setHighlightedImage(DJTTurntableView::themedImageNamed("icon-clef-active.png"));
    key->keyLabelView()->setFont(platform::Font::boldSystemFont(24));
    key->keyLabelView()->setTextColor(platform::Color::hsb(0.613, 0.195, 0.502, 1.0));
    key->keyLabelView()->setHighlightedTextColor(platform::Color::whiteColor());
    key->setBackgroundColor(platform::Color::white(0.03));
    key->layer()->setCornerRadius(4);
    key->setKey("");
    // The key has no frame set in layoutViews: it resizes with the place that holds it.
    key->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    m_keyDisplay[std::size_t(turntable - 1)] = key;
    // The key's place shows the deck's key while keys are detected, its tempo change otherwise.
    for (const std::int64_t tag : {kKeyDetectionOffTag, kKeyDetectionOnTag}) {
        // Both places get the same frame in layoutViews, one on top of the other, and
        // followKeyDetection keeps exactly one of them visible.
        auto place = platform::make<platform::View>(key->bounds());
        place->setTag(deckTag(tag, turntable));
        place->setBackgroundColor(platform::Color::clearColor());
        place->setOpaque(false);
        const std::size_t index = std::size_t(turntable - 1);
        (tag == kKeyDetectionOnTag ? m_keyDetectionOn : m_keyDetectionOff)[index] = place;
        if (tag == kKeyDetectionOnTag) {
            place->addSubview(key);
        } else {
            auto change = DJTDeckControls::label("", 18, 0.85);
            change->setFrame(place->bounds());
            change->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
            change->setTag(deckTag(kTempoChangeLabelTag, turntable));
            change->setFont(platform::Font::boldSystemFont(18));
            change->setTextColor(colour);
            change->setTextAlignment(platform::TextAlignment::center);
            change->setBackgroundColor(platform::Color::white(0.03));
            change->layer()->setCornerRadius(4);
            place->addSubview(change);
            // Starts hidden to match the visible key display; followKeyDetection corrects the pair
            // on the first frame if key detection is switched off.
            place->setHidden(true);
            m_tempoChange[index] = change;
        }
        root.addSubview(place);
    }

    // Where the deck's tempo and its channel fader stand, so that a controller's fader in
    // pick-up mode can be brought to them; they only show.
    const std::string deck = "turntable" + std::to_string(turntable);
    // For deck 2 the two key paths are "turntable2.speed" and "mixer.lineVolume2".
    for (const auto& [tag, keyPath] : {std::pair{kTempoPickupTag, deck + ".speed"}, std::pair{kVolumePickupTag, "mixer.lineVolume" + std::to_string(turntable)}}) {
        auto pickup = platform::make<platform::Slider>();
        pickup->setTag(deckTag(tag, turntable));
        pickup->setMinimumValue(0.0f);
        pickup->setMaximumValue(1.0f);
        // The slider takes no touches, so a finger on it can't change the tempo or the volume.
        pickup->setUserInteractionEnabled(false);
        DJTSliderConfiguration::configureVerticalWithSizeAndKnobImages(*pickup, kPickupSize,
                                                                       DJTTurntableView::themedImageNamed("portraitmidi-pickup-knob.png"), nullptr);
        // Shown from the model value the control-model key stands for.
        const auto metadata = QBMidiModelMetadata::metadataForMidiModelKeyPath(keyPath);
        // Empty when the key path has no metadata or the metadata names no model value. The
        // flipped setting below is then left out as well, which also keeps a null metadata from
        // being read.
        const std::optional<std::string> shown =
            metadata && !metadata->modelValueKeyPath().empty() ? std::optional(metadata->modelValueKeyPath()) : std::nullopt;
        DJTPanelControls::declareControlModelBinding(*pickup, std::string("value"), keyPath, shown, true);
        if (shown)
            QBBinding::bindings(*pickup)->bindingInfoForKey("value")->setObjectForKey(platform::Value(metadata->modelValueIsFlipped()),
                                                                                      "modelIsFlipped");
        root.addSubview(pickup);
    }

    // Both loop buttons open the lengths; their pictures show the deck's length.
    for (const std::int64_t tag : {kLoopButtonTag, kLoopButton2Tag}) {
        // The title starts empty; autoLoopBeatIntervalChanged fills in a picture or text as soon
        // as the loop length is observed.
        auto loop = DJTPanelControls::button("", {0, 0, 64, 36}, deckTag(tag, turntable));
        loop->titleLabel()->setFont(platform::Font::boldSystemFont(13));
        loop->addTarget(*this, &DJTPortraitMidiViewController::a_showLoopPanel, platform::ControlEvent::touchUpInside);
        root.addSubview(loop);
    }
}

// The look is restored before the effects controller exists. The layout pass inside that switch
// therefore skips the effects view, and the layoutViews call at the end places it.
void DJTPortraitMidiViewController::viewDidLoad()
{
    _currentUpdateValue = 0;
    DJTDisplayLinkViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver(
        *this,
        [this](const platform::Notification&) {
            DJTDeckControls::repaintBackground(*m_background, "portrait-background.png", {m_waveForm[0].get(), m_waveForm[1].get()});
        },
        DJTThemeManagerThemeWasAppliedNotification);
    platform::NotificationCenter::defaultCenter().addObserver(
        *this, [this](const platform::Notification&) { didReceiveMemoryWarning(); }, platform::kApplicationDidReceiveMemoryWarningNotification);
    // Stays empty on devices without key lock, and followKeyDetection takes an empty setting to
    // mean that the key display is shown.
    if (QBDeviceInfo::supportsKeyLock()) m_keyDetectorEnabled = platform::Defaults::standard().boolSetting("DJKeyDetectorEnabled");
    if (const auto record = platform::dynamicRefCast<platform::Button>(viewWithTag(kRecordButtonTag)))
        record->setImage(DJTTurntableView::themedImageNamed("portraitmidi-button-record-active-pressed.png"),
                         platform::ControlState::highlighted | platform::ControlState::selected);
    // The strips are made in code and not loaded from a nib, so awakeFromNib has to be called by
    // hand. The background view is handed over before that.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto number = static_cast<std::int32_t>(i + 1);
        // Without key lock its area goes.
        if (!QBDeviceInfo::supportsKeyLock())
            if (const auto area = viewWithTag(deckTag(kKeyLockAreaTag, number))) area->removeFromSuperview();
        m_waveForm[i]->setBackgroundImageView(m_background);
        m_waveForm[i]->awakeFromNib();
        m_waveForm[i]->setTypeForTurntableNr(3, number);
    }
    // On this first call no look controller exists yet, which is what gets the call past the early
    // return even when the saved look equals the button's unselected state.
    showWaveformViewAnimated(DJTApplicationStateController::applicationUserInfo()->objectForKey(kShowingWaveformViewKey).toBool(), false);
    m_effectsViewController = platform::make<DJTPortraitMidiEffectsViewController>();
    addChildViewController(m_effectsViewController);
    m_bottomContainerView->addSubview(m_effectsViewController->view());
    layoutViews();
}

// Works from top to bottom, each block's position following from the one above: bar, strips,
// decks, read-outs, bottom area. It can be run at any time and as often as needed, because it
// starts from the current bounds and skips child controllers that don't exist or have no view yet.
void DJTPortraitMidiViewController::layoutViews()
{
    if (!isViewLoaded()) return;
    const platform::Rect bounds = view()->bounds();
    const double width = bounds.width, height = bounds.height, half = width / 2;
    // Making the background picture is the costly part, so it is done when the size has changed or
    // there is no picture yet, not on every layout pass.
    if (m_background->frame() != bounds || !m_background->image()) {
        m_background->setImage(DJTDeckControls::backgroundOfSize(bounds.size(), platform::Screen::mainScale(), "portrait-background.png"));
        m_background->setFrame(bounds);
    }
    m_topBar->setFrame({0, 0, width, kTopBarHeight});
    viewWithTag(kRecordButtonTag)->setFrame({6, 5, 70, kTopBarHeight - 10});
    viewWithTag(kSettingsButtonTag)->setFrame({82, 5, 44, kTopBarHeight - 10});
    viewWithTag(kLookButtonTag)->setFrame({132, 5, 96, kTopBarHeight - 10});
    viewWithTag(kSamplerButtonTag)->setFrame({width - 102, 5, 96, kTopBarHeight - 10});
    // The strips, taller where an upright window leaves the room.
    const double stripHeight = std::clamp(height - width - 300, kStripHeight, 2 * kStripHeight);
    // Sets just the vertical place and the height. The horizontal place and the width depend on
    // the look and come from placeStrips.
    for (const auto& strip : m_waveForm) strip->setFrame({strip->frame().x, kTopBarHeight + 6, strip->frame().width, stripHeight});
    placeStrips();

    // The decks below the strips and above their read-outs; the effects area takes the rest.
    const double decksTop = kTopBarHeight + stripHeight + 12;
    const platform::Size deck = DJTTurntableViewController::kDeckSize;
    // The height left for the decks once the read-outs and the bottom area have their share. With
    // 768 by 1024 the decks start at 116, which leaves 1024 - 116 - 92 - 230 = 586. A window that
    // is too low gives 0.
    const double deckRoom = std::max(0.0, height - decksTop - kReadoutHeight - kMinimumBottomHeight);
    // A deck is as large as half the width and the room in height both allow, with its proportions
    // kept.
    const double scale = std::min(half / deck.width, deckRoom / deck.height);
    const platform::Rect decks{0, 0, width, deck.height * scale};
    m_deckArea->setFrame(decks.offsetBy(0, decksTop));
    m_waveformArea->setFrame(decks);
    // Out of the way below while the waveform look shows.
    m_turntableArea->setFrame(decks.offsetBy(0, isShowingWaveformView() ? decks.height : 0.0));
    for (std::size_t i = 0; i < 2; ++i) {
        const platform::Ref<platform::ViewController> looks[] = {m_turntableViewController[i], m_waveformViewController[i]};
        // Both looks are placed, not just the wanted one, since both can be on screen during a
        // switch.
        for (const auto& controller : looks) {
            if (!controller || !controller->isViewLoaded()) continue;
            const platform::Ref<platform::View> deckView = controller->view();
            // The size comes from the bounds, which a transform leaves alone. Taken from the
            // frame, it would already hold the last scale and the fit would go wrong on the next
            // pass.
            const platform::Size size = deckView->bounds().size();
            const double fit = std::min(half / size.width, decks.height / size.height);
            deckView->setTransform(platform::AffineTransform::scale(fit, fit));
            // Centres the view in its deck's half: at a width of 768 the centres are at 192 and
            // 576.
            deckView->setCenter({half * static_cast<double>(i) + half / 2, decks.height / 2});
        }
    }
    const double readoutTop = decksTop + deck.height * scale + 6;
    for (const std::int32_t turntable : {1, 2}) {
        const double left = turntable == 1 ? 0.0 : half;
        viewWithTag(deckTag(kLibraryButtonTag, turntable))->setFrame({left + 10, readoutTop, 96, 36});
        // Between the load button and the key display: deck 1's key lock left of its labels,
        // deck 2's right of them, so that each stands on the outer side.
        viewWithTag(deckTag(kTurntableLookControlsTag, turntable))->setFrame({left + 112, readoutTop, half - 218, 52});
        // Measured as if the key lock area were there, so the labels keep the same width on
        // devices without it.
        const double labelsWidth = half - 218 - kKeyLockAreaWidth - 6;
        // Without key lock the labels move outward by the area's width less 10. Deck 1's then
        // start 16 points from the left edge of their parent and deck 2's end 16 points from its
        // right edge, so the two decks stay mirrored.
        double labelsX = turntable == 1 ? kKeyLockAreaWidth + 6 : 0.0;
        if (const auto area = viewWithTag(deckTag(kKeyLockAreaTag, turntable)))
            area->setFrame({turntable == 1 ? 0.0 : labelsWidth + 6, 0, kKeyLockAreaWidth, 36});
        else labelsX += turntable == 1 ? -(kKeyLockAreaWidth - 10) : kKeyLockAreaWidth - 10;
        viewWithTag(deckTag(kTempoLabelTag, turntable))->setFrame({labelsX, 0, labelsWidth, 30});
        viewWithTag(deckTag(kReadoutLabelTag, turntable))->setFrame({labelsX, 30, labelsWidth, 20});
        for (const std::int64_t tag : {kKeyDetectionOffTag, kKeyDetectionOnTag})
            viewWithTag(deckTag(tag, turntable))->setFrame({left + half - 100, readoutTop + 3, 90, 30});
        viewWithTag(deckTag(kLoopButtonTag, turntable))->setFrame({left + 10, readoutTop + 44, 64, 36});
        viewWithTag(deckTag(kLoopButton2Tag, turntable))->setFrame({left + half - 74, readoutTop + 44, 64, 36});
        // The pick-up sliders are placed by centre, since their size is fixed by the slider
        // configuration. They stand just inside the two loop buttons.
        viewWithTag(deckTag(kTempoPickupTag, turntable))->setCenter({left + 84 + kPickupSize.width / 2, readoutTop + 40 + kPickupSize.height / 2});
        viewWithTag(deckTag(kVolumePickupTag, turntable))->setCenter({left + half - 84 - kPickupSize.width / 2, readoutTop + 40 + kPickupSize.height / 2});
    }
    const double bottomTop = readoutTop + kReadoutHeight;
    m_bottomContainerView->setFrame({0, bottomTop, width, std::max(0.0, height - bottomTop)});
    const platform::Rect area = m_bottomContainerView->bounds();
    // Follows the flag set at the start of a sampler slide, so a layout pass during the slide
    // places the effects view where it is heading.
    if (m_effectsViewController && m_effectsViewController->isViewLoaded())
        m_effectsViewController->view()->setFrame(m_isShowingSampler ? area.offsetBy(0, area.height) : area);
    if (m_samplerViewController && m_samplerViewController->isViewLoaded()) m_samplerViewController->view()->setFrame(area);
}

// Starts what viewWillDisappear stops: the loop length observers and the pick-up bindings. It also
// tells the attached look controllers and the effects controller, before calling the base class.
void DJTPortraitMidiViewController::viewWillAppear(bool animated)
{
    _currentUpdateValue = 0;
    layoutViews();
    for (std::size_t i = 0; i < 2; ++i) {
        const auto deck = DJModel::sharedDJModel().turntableNumber(static_cast<std::int32_t>(i + 1));
        if (!deck) continue;
        // The initial option delivers the present loop length at once, so the buttons are right
        // before the first change. The callback holds the screen weakly and does nothing after it
        // has gone.
        m_loopIntervals[i] = deck->observe(platform::KeyPath("autoLoopBeatInterval"), platform::Observe::initial | platform::Observe::newValue,
                                           [weak = platform::Weak<DJTPortraitMidiViewController>(this), number = static_cast<std::int32_t>(i + 1)](
                                               const platform::Change& change) {
                                               if (const auto screen = weak.lock())
                                                   screen->autoLoopBeatIntervalChanged(number, static_cast<float>(change.newValue.toDouble()));
                                           });
    }
    // Tells the sampler model again whether its panel shows, as the screen may be returning with
    // the panel still open.
    if (const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler()) sampler->setIsShowing(isShowingSampler());
    // A finger along a strip scratches its deck, driven by the main root.
    if (const auto root = mainRoot())
        for (std::size_t i = 0; i < 2; ++i)
            if (!m_stripScratching[i]) {
                m_stripScratching[i] = platform::make<QBHorizontalScratchingGestureRecognizer>(root.get());
                platform::GestureRecognizer::addToView(m_stripScratching[i], *m_waveForm[i]);
            }
    for (std::size_t i = 0; i < 2; ++i) {
        // The turntable controllers are told through parentWillAppear, the waveform controllers
        // through the ordinary viewWillAppear.
        if (m_isShowingTurntables && m_turntableViewController[i]) m_turntableViewController[i]->parentWillAppear(animated);
        if (m_isShowingWaveformView && m_waveformViewController[i]) m_waveformViewController[i]->viewWillAppear(animated);
        for (const std::int64_t tag : {kTempoPickupTag, kVolumePickupTag})
            if (const auto pickup = viewWithTag(deckTag(tag, static_cast<std::int32_t>(i + 1)))) QBBinding::bindControls(*pickup);
    }
    m_effectsViewController->viewWillAppear(animated);
    DJTDisplayLinkViewController::viewWillAppear(animated);
}

// Sets the phase back to 0 a second time, because a frame drawn since viewWillAppear would have
// moved it on and the first frame now would draw just half of the screen.
void DJTPortraitMidiViewController::viewDidAppear(bool animated)
{
    _currentUpdateValue = 0;
    for (const auto& controller : m_waveformViewController)
        if (m_isShowingWaveformView && controller) controller->viewDidAppear(animated);
    m_effectsViewController->viewDidAppear(animated);
    DJTDisplayLinkViewController::viewDidAppear(animated);
}

// Dropping the observations first stops loop length changes from reaching the buttons of a screen
// that is leaving. viewWillAppear makes new ones.
void DJTPortraitMidiViewController::viewWillDisappear(bool animated)
{
    for (auto& observation : m_loopIntervals) observation.reset();
    for (std::size_t i = 0; i < 2; ++i) {
        if (m_isShowingWaveformView && m_waveformViewController[i]) m_waveformViewController[i]->viewWillDisappear(animated);
        for (const std::int64_t tag : {kTempoPickupTag, kVolumePickupTag})
            if (const auto pickup = viewWithTag(deckTag(tag, static_cast<std::int32_t>(i + 1)))) QBBinding::unbindControls(*pickup);
    }
    m_effectsViewController->viewWillDisappear(animated);
    DJTDisplayLinkViewController::viewWillDisappear(animated);
}

void DJTPortraitMidiViewController::viewDidDisappear(bool animated)
{
    for (const auto& controller : m_waveformViewController)
        if (m_isShowingWaveformView && controller) controller->viewDidDisappear(animated);
    m_effectsViewController->viewDidDisappear(animated);
    DJTDisplayLinkViewController::viewDidDisappear(animated);
}

// Shows a loop length on both of the deck's loop buttons. A length of 0.5 looks for
// "portraitmidi-icon-loop-05.png" and the same name with "-active" for the selected state. A
// length of 0 has no number to show, so its text is the loop sign alone.
void DJTPortraitMidiViewController::autoLoopBeatIntervalChanged(std::int32_t turntable, float beats)
{
    const std::string name = loopIconNameForBeatInterval(beats);
    const auto normal = DJTTurntableView::themedImageNamed("portraitmidi-icon-loop-" + name + ".png");
    const auto active = DJTTurntableView::themedImageNamed("portraitmidi-icon-loop-" + name + "-active.png");
    const std::string title = beats > 0.0f ? DJTLoopDurationPanelController::beatIntervalText(beats) + " \u27F3" : std::string("\u27F3");
    platform::Ref<platform::Button> first;
    for (const std::int64_t tag : {kLoopButtonTag, kLoopButton2Tag}) {
        const auto button = platform::dynamicRefCast<platform::Button>(viewWithTag(deckTag(tag, turntable)));
        if (!button) continue;
        // Keeps the first button found, for the log line at the end.
        if (!first) first = button;
        button->setImage(normal, platform::ControlState::normal);
        button->setImage(active, platform::ControlState::selected);
        // Without the skin's pictures the length stands as text.
        button->setTitle(normal ? std::string() : title, platform::ControlState::normal);
    }
    platform::log("%@ > %@, indicatorButton: %@", name, normal ? "image" : "none", first ? first->currentTitle() : std::string());
}

// Reads both decks on every frame and copies their state into the controls. The tempo, time and
// key lock controls are written to only when the value differs from what they show, so an
// unchanged deck doesn't cause them to be redrawn sixty times a second or so.
void DJTPortraitMidiViewController::followDecks()
{
    for (std::size_t i = 0; i < 2; ++i) {
        const auto number = static_cast<std::int32_t>(i + 1);
        const auto deck = DJModel::sharedDJModel().turntableNumber(number);
        if (!deck) continue;
        const auto song = deck->song();
        // A song that is absent or hasn't loaded successfully leaves tempo, time left and key
        // empty.
        const bool loaded = song && song->loadingSuccess();
        char text[32] = "";
        // One decimal is shown, so 127.96 reads "128.0". A tempo of 0 means there is nothing to
        // show and leaves the text empty.
        if (loaded && deck->displayBPM() > 0.0f) std::snprintf(text, sizeof text, "%.1f", deck->displayBPM());
        if (const auto tempo = platform::dynamicRefCast<DJTBPMLabel>(viewWithTag(deckTag(kTempoLabelTag, number))))
            if (tempo->text().toString() != text) tempo->setText(platform::Value(std::string(text)));
        const std::string left = loaded ? DJTDeckControls::remainingTime(song->duration() - deck->currentAudioTime()) : std::string();
        if (const auto readout = platform::dynamicRefCast<platform::Label>(viewWithTag(deckTag(kReadoutLabelTag, number))))
            if (readout->text() != left) readout->setText(left);
        if (const auto keyLock = platform::dynamicRefCast<platform::Button>(viewWithTag(deckTag(kKeyLockButtonTag, number))))
            if (keyLock->isSelected() != deck->preservesPitch()) keyLock->setSelected(deck->preservesPitch());
        const auto& key = m_keyDisplay[i];
        // A negative index stands for no key and becomes an empty string below.
        const std::int32_t keyIndex = loaded ? deck->displayKeyIndex() : -1;
        key->setKey(keyIndex >= 0 ? KeySignatureIndexTransformer::keyName(keyIndex, false) : std::string());
        followKeyDetection(i, *deck);
    }
}

// Shows one of the two views that share the key's place, and touches their hidden state just when
// it has to change.
void DJTPortraitMidiViewController::followKeyDetection(std::size_t index, const Turntable& deck)
{
    // Where keys cannot be detected nothing switches: the key display stays.
    const bool keys = !m_keyDetectorEnabled || m_keyDetectorEnabled->value();
    platform::View& off = *m_keyDetectionOff[index];
    platform::View& on = *m_keyDetectionOn[index];
    if (off.isHidden() != keys) off.setHidden(keys);
    if (on.isHidden() == keys) on.setHidden(!keys);
    // The tempo change label is hidden from here on, so its text need not be worked out.
    if (keys) return;
    char text[16];
    // The speed is a factor with 1 as the normal tempo: 1.04 reads "+4.0%" and 0.98 reads "-2.0%".
    std::snprintf(text, sizeof text, "%+.1f%%", (deck.masterSpeed() - 1.0f) * 100.0f);
    if (m_tempoChange[index]->text() != text) m_tempoChange[index]->setText(text);
}

// Draws one frame. Phase 0 draws everything, phase 1 draws deck 1's look with deck 2's strip, and
// phase 2 draws deck 2's look with deck 1's strip, so the load is spread over two frames. Setting
// _currentUpdateValue to 0 anywhere asks for a full frame next.
void DJTPortraitMidiViewController::displayLinkCallback(platform::DisplayLink* link)
{
    if (!isViewLoaded()) return;
    platform::Transaction::begin();
    // Layer changes made by the drawing below must take effect at once; with implicit animations
    // on, they would trail behind the music.
    platform::Transaction::setDisableActions(true);
    followDecks();
    const std::int32_t phase = _currentUpdateValue;
    for (std::size_t i = 0; i < 2; ++i) {
        if (!(phase == 0 || phase == std::int32_t(i + 1))) continue;
        // The flags say which looks are attached. While one slides over the other both are set and
        // both are drawn.
        if (m_isShowingWaveformView && m_waveformViewController[i]) {
            m_waveformViewController[i]->willDraw(link);
            m_waveformViewController[i]->displayLinkCallback(link);
        }
        if (m_isShowingTurntables && m_turntableViewController[i]) m_turntableViewController[i]->displayLinkCallback(link);
    }
    // Each frame one deck's record and the other deck's strip.
    for (const std::size_t strip : {std::size_t(1), std::size_t(0)}) {
        // Strip slot 1, deck 2's, goes with phase 1, and slot 0 goes with phase 2: the opposite of
        // the look drawn in that frame.
        if (!(phase == 0 || phase == (strip == 1 ? 1 : 2))) continue;
        m_waveForm[strip]->willDraw(link);
        m_waveForm[strip]->updateDrawing();
    }
    // From 0 or 1 the next phase is 2, and from 2 it is 1, so after a full frame the two halves
    // take turns.
    _currentUpdateValue = phase == 2 ? 1 : 2;
    platform::Transaction::commit();
}

// Passes the flush on to whatever draws here. The strips are made in loadView, so the view has to
// be loaded by now.
void DJTPortraitMidiViewController::displayLinkFlush()
{
    for (const auto& controller : m_turntableViewController)
        if (controller) controller->displayLinkFlush();
    // The waveform look draws with GL too: its work is finished with the rest.
    for (const auto& controller : m_waveformViewController)
        if (m_isShowingWaveformView && controller) controller->displayLinkFlush();
    for (const auto& strip : m_waveForm) strip->flush();
}

// Null for a number other than 1 or 2, and until the turntable look has been shown for the first
// time. After that the controller is kept, so the view is returned even while the waveform look
// shows.
platform::Ref<platform::View> DJTPortraitMidiViewController::turntableView(std::int32_t turntable)
{
    if (turntable != 1 && turntable != 2) return nullptr;
    const auto& controller = m_turntableViewController[std::size_t(turntable - 1)];
    return controller ? platform::Ref<platform::View>(controller->turntableView()) : nullptr;
}

// The view that holds the record, or null when there is no record view.
platform::Ref<platform::View> DJTPortraitMidiViewController::vinylAnimationContentView(std::int32_t turntable)
{
    const auto record = turntableView(turntable);
    return record ? record->superview() : nullptr;
}

// Checks that the view is loaded first, so that merely asking for the button doesn't load the
// screen. Any number other than 1 gives deck 2's button.
platform::Ref<platform::View> DJTPortraitMidiViewController::libraryButton(std::int32_t turntable)
{
    return isViewLoaded() ? viewWithTag(turntable == 1 ? kLibraryButtonTag : deckTag(kLibraryButtonTag, 2)) : nullptr;
}

// The button's rectangle in the given view's coordinates, or an empty rectangle when there is no
// button.
platform::Rect DJTPortraitMidiViewController::libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view)
{
    const auto button = libraryButton(turntable);
    return button ? button->convertRectToView(button->bounds(), view) : platform::Rect{};
}

platform::Ref<platform::View> DJTPortraitMidiViewController::settingsButton()
{
    return isViewLoaded() ? viewWithTag(kSettingsButtonTag) : nullptr;
}

// Null until the turntable look has been shown once; a number other than 2 gives deck 1's
// controller.
const platform::Ref<DJTTurntableViewController>& DJTPortraitMidiViewController::turntableViewController(std::int32_t turntable) const
{
    return m_turntableViewController[turntable == 2 ? 1 : 0];
}

const platform::Ref<DJTWaveformViewController>& DJTPortraitMidiViewController::waveformViewController(std::int32_t turntable) const
{
    return m_waveformViewController[turntable == 2 ? 1 : 0];
}

const platform::Ref<DJWaveFormView>& DJTPortraitMidiViewController::waveForm(std::int32_t turntable) const
{
    return m_waveForm[turntable == 2 ? 1 : 0];
}

platform::Ref<platform::View> DJTPortraitMidiViewController::viewWithTag(std::int64_t tag)
{
    return view()->viewWithTag(tag);
}

// Asks whether the sampler's view is attached, which stays true until a closing slide has ended.
// m_isShowingSampler already turns false when that slide begins.
bool DJTPortraitMidiViewController::isShowingSampler() const
{
    return m_samplerViewController && m_samplerViewController->isViewLoaded() && m_samplerViewController->view()->superview();
}

// The sampler lies under the effects view, and moving the effects view down or up uncovers or
// covers it. Opening attaches the sampler before the slide, while closing detaches it after the
// slide, so it is visible throughout. A call that asks for the present state returns at once.
void DJTPortraitMidiViewController::showSamplerAnimated(bool show, bool animated)
{
    if (!isViewLoaded() || show == isShowingSampler()) return;
    if (!m_samplerViewController) m_samplerViewController = platform::make<DJTSamplerViewController>(0, kViewMode);
    const platform::Rect area = m_bottomContainerView->bounds();
    if (show) {
        addChildViewController(m_samplerViewController);
        m_samplerViewController->view()->setFrame(area);
        // Index 0 puts the sampler beneath the effects view, which the slide depends on.
        m_bottomContainerView->insertSubview(m_samplerViewController->view(), 0);
        m_samplerViewController->viewWillAppear(animated);
    } else {
        m_samplerViewController->viewWillDisappear(animated);
    }
    m_isShowingSampler = show;
    const platform::Ref<platform::View> effects = m_effectsViewController->view();
    const auto slide = [effects, area, show] { effects->setFrame(show ? area.offsetBy(0, area.height) : area); };
    const auto finish = [weak = platform::Weak<DJTPortraitMidiViewController>(this), show, animated](bool) {
        const auto screen = weak.lock();
        // The sampler controller may have been released by the time the slide ends, so both it and
        // the screen are checked.
        if (!screen || !screen->m_samplerViewController) return;
        const auto& sampler = screen->m_samplerViewController;
        if (show) {
            sampler->viewDidAppear(animated);
            return;
        }
        // Taking the view out of its superview is what makes isShowingSampler false, and from then
        // on a memory warning may release the controller.
        sampler->view()->removeFromSuperview();
        sampler->viewDidDisappear(animated);
        sampler->removeFromParentViewController();
    };
    if (animated) platform::View::animate(kSamplerSlideDuration, slide, finish);
    else {
        // Without animation the same two steps run in the same order before the method goes on.
        slide();
        finish(true);
    }
    if (const auto button = platform::dynamicRefCast<platform::Button>(viewWithTag(kSamplerButtonTag))) button->setSelected(show);
    if (const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler()) sampler->setIsShowing(show);
    if (show) QBTAnalyticsController::logEvent(2);
}

// Inverts the wanted state, not the attached one. A tap during a closing slide therefore asks to
// show a sampler that is still attached, and showSamplerAnimated ignores it.
void DJTPortraitMidiViewController::a_toggleSampler(platform::Control&)
{
    showSamplerAnimated(!m_isShowingSampler, true);
}

// Finds the deck from the button's tag and opens the library for it, anchored to the button's
// rectangle in this screen's coordinates and on the media type that is current in the library.
void DJTPortraitMidiViewController::a_chooseTrack(platform::Control& sender)
{
    const std::int32_t turntable = sender.tag() == deckTag(kLibraryButtonTag, 2) ? 2 : 1;
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntable);
    if (!deck) return;
    DJTPellucor& library = DJTPellucor::defaultLibrary();
    library.chooseTrack(*this, libraryButtonRectForTurntableNrInView(turntable, view().get()), 15, *deck, library.currentMediaType());
}

// The inset takes 4 points off the top and bottom of the 34 point high button, leaving a 26 point
// box for the arrow to point at.
void DJTPortraitMidiViewController::a_showRecordingPanel(platform::Control& sender)
{
    if (const auto root = mainRoot())
        root->showRecordingPanelFromRectInViewPermittedArrowDirections(insetVertically(sender.bounds(), 4), sender, platform::PopoverArrow::up);
}

void DJTPortraitMidiViewController::a_showSettingsPanel(platform::Control& sender)
{
    if (const auto root = mainRoot())
        root->showSettingsPanelFromRectInViewPermittedArrowDirections(insetVertically(sender.bounds(), 10), sender, platform::PopoverArrow::up);
}

// Both loop buttons of a deck come here, and tags from 200 up belong to deck 2. Nothing opens
// without a deck or a presenter.
void DJTPortraitMidiViewController::a_showLoopPanel(platform::Control& sender)
{
    const std::int32_t turntable = sender.tag() >= 200 ? 2 : 1;
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntable);
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!deck || !presenter) return;
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        [deck]() -> platform::Ref<platform::ViewController> {
            auto panel = platform::make<DJTLoopDurationPanelController>(deck);
            auto navigation = platform::make<platform::NavigationController>(panel);
            // Asking for the view loads it before the preferred size is read, so the navigation
            // controller gets the size of a panel that has been built.
            panel->view();
            navigation->setPreferredContentSize(panel->preferredContentSize());
            return navigation;
        },
        sender.bounds(), sender, platform::PopoverArrow::up, false);
}

// Tells which look is wanted. It changes at the start of a switch, before the old look has been
// detached.
bool DJTPortraitMidiViewController::isShowingWaveformView() const
{
    return m_lookButton && m_lookButton->isSelected();
}

// Margins and widths are given for a screen 768 wide and grow with it: at 1024 a margin of 12
// would become 16. Deck 2's strip mirrors deck 1's from the right edge. The vertical place and
// height set by layoutViews are kept.
void DJTPortraitMidiViewController::placeStrips()
{
    const double width = view()->bounds().width, scale = width / 768.0;
    const double margin = (m_stripsInWaveformLook ? kWaveformLookStripMargin : kTurntableLookStripMargin) * scale;
    const double stripWidth = (m_stripsInWaveformLook ? kWaveformLookStripWidth : kTurntableLookStripWidth) * scale;
    const platform::Rect first = m_waveForm[0]->frame(), second = m_waveForm[1]->frame();
    m_waveForm[0]->setFrame({margin, first.y, stripWidth, first.height});
    m_waveForm[1]->setFrame({width - margin - stripWidth, second.y, stripWidth, second.height});
}

// Attaches a look's controller at a given depth in its area and does nothing if it is attached
// already. When the screen is in a window its own appearance calls have passed, so the controller
// gets both of them here; otherwise they come from the screen's viewWillAppear and viewDidAppear.
void DJTPortraitMidiViewController::addLookController(const platform::Ref<platform::ViewController>& controller, platform::View& area,
                                                      std::size_t index)
{
    if (controller->view()->superview()) return;
    addChildViewController(controller);
    area.insertSubview(controller->view(), index);
    if (view()->window()) {
        controller->viewWillAppear(false);
        controller->viewDidAppear(false);
    }
}

// The reverse of addLookController. The controller object stays in its member, so the look can
// come back later without being built again.
void DJTPortraitMidiViewController::removeLookController(const platform::Ref<platform::ViewController>& controller)
{
    if (!controller || !controller->isViewLoaded() || !controller->view()->superview()) return;
    const bool onScreen = static_cast<bool>(view()->window());
    if (onScreen) controller->viewWillDisappear(false);
    controller->view()->removeFromSuperview();
    controller->removeFromParentViewController();
    if (onScreen) controller->viewDidDisappear(false);
}

// Switches between the record players and the waveform look. The new look is attached first, then
// the turntable area slides away or back while the old look is still there, and slideDone finally
// detaches the old one. The saved setting and the button change at once and don't wait for the
// slide.
void DJTPortraitMidiViewController::showWaveformViewAnimated(bool show, bool animated)
{
    if (!isViewLoaded()) return;
    const bool waveform = show && m_lookButton;
    const bool targetsExist = waveform ? static_cast<bool>(m_waveformViewController[0]) : static_cast<bool>(m_turntableViewController[0]);
    // Returns only if the wanted look is chosen, has its controllers and is flagged as attached; a
    // look that has never been built goes through.
    if (waveform == isShowingWaveformView() && targetsExist && (waveform ? m_isShowingWaveformView : m_isShowingTurntables)) return;

    for (std::size_t i = 0; i < 2; ++i) {
        const auto number = static_cast<std::int32_t>(i + 1);
        if (waveform && !m_waveformViewController[i]) m_waveformViewController[i] = platform::make<DJTWaveformViewController>(number, kViewMode);
        if (!waveform && !m_turntableViewController[i]) {
            m_turntableViewController[i] = platform::make<DJTTurntableViewController>(number, kTurntableViewMode);
            m_turntableViewController[i]->setToolsAvailable(false);
        }
        if (waveform) addLookController(m_waveformViewController[i], *m_waveformArea, i);
        else addLookController(m_turntableViewController[i], *m_turntableArea, i);
    }
    (waveform ? m_isShowingWaveformView : m_isShowingTurntables) = true;
    // Must come before layoutViews, which reads the wanted look from this button.
    m_lookButton->setSelected(waveform);
    // Back to the turntables the strips take their new width at once. Towards the waveforms they
    // wait for the fade, because the flag is set in fadeDone.
    if (!waveform) m_stripsInWaveformLook = false;
    layoutViews();
    // The record players' area slides from where the look before left it.
    const platform::Rect area = m_waveformArea->frame();
    // layoutViews has just put the area at its final place, so it is moved back to the start of
    // its slide. With an area 400 high, going to the waveforms starts at 0 and ends at 400, and
    // going back runs from 400 to 0.
    m_turntableArea->setFrame(area.offsetBy(0, waveform ? 0.0 : area.height));

    const platform::Weak<DJTPortraitMidiViewController> weak(this);
    const double duration = animated ? kLookSwitchDuration : 0.0;
    const auto fade = [weak, waveform] {
        if (const auto screen = weak.lock())
            for (const std::int32_t turntable : {1, 2})
                if (const auto controls = screen->viewWithTag(deckTag(kTurntableLookControlsTag, turntable))) controls->setAlpha(waveform ? 0.0 : 1.0);
    };
    const auto fadeDone = [weak, waveform](bool) {
        const auto screen = weak.lock();
        // If the look was switched back during the fade, the strips must keep the turntable look's
        // places.
        if (!screen || !waveform || !screen->isShowingWaveformView()) return;
        screen->m_stripsInWaveformLook = true;
        screen->placeStrips();
    };
    const auto slide = [weak, waveform, area] {
        if (const auto screen = weak.lock()) screen->m_turntableArea->setFrame(area.offsetBy(0, waveform ? area.height : 0.0));
    };
    const auto slideDone = [weak, waveform](bool finished) {
        const auto screen = weak.lock();
        // An interrupted slide, or one overtaken by a switch the other way, must not detach the
        // look that is wanted now. The later switch does its own clean-up.
        if (!screen || !finished || screen->isShowingWaveformView() != waveform) return;
        for (std::size_t i = 0; i < 2; ++i) {
            if (waveform) screen->removeLookController(screen->m_turntableViewController[i]);
            else screen->removeLookController(screen->m_waveformViewController[i]);
        }
        // Until here both flags were set, which kept the old look drawing while it was still in
        // view.
        screen->m_isShowingTurntables = !waveform;
        screen->m_isShowingWaveformView = waveform;
        // Has the next frame draw everything, since the set of attached looks has changed.
        screen->_currentUpdateValue = 0;
    };
    if (animated) {
        platform::View::animate(duration, fade, fadeDone);
        platform::View::animate(duration, slide, slideDone);
    } else {
        // The same four steps without animation, each end step right after its move and told that
        // it finished.
        fade();
        fadeDone(true);
        slide();
        slideDone(true);
    }
    for (const auto& strip : m_waveForm) strip->setDetailDisabled(waveform);
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(waveform), kShowingWaveformViewKey);
    if (waveform) QBTAnalyticsController::logEvent(kWaveformLookEvent);
}

void DJTPortraitMidiViewController::a_toggleWaveformView(platform::Control&)
{
    showWaveformViewAnimated(!isShowingWaveformView(), true);
}

// Sends the change through the control model and leaves the button alone. followDecks sets the
// selected state on a following frame from what the deck reports, so the button shows the real
// state even if the change wasn't taken.
void DJTPortraitMidiViewController::a_toggleKeyLock(platform::Control& sender)
{
    DJTControlModelValue::trigger(sender.tag() >= 200 ? "turntable2.key" : "turntable1.key");
}

// Releases the sampler when it is out of view; showSamplerAnimated builds a new one on the next
// use. During a closing slide it still counts as showing and is kept, because the end of that
// slide needs it.
void DJTPortraitMidiViewController::didReceiveMemoryWarning()
{
    if (!m_samplerViewController || isShowingSampler()) return;
    m_samplerViewController->removeFromParentViewController();
    m_samplerViewController = nullptr;
}
