/*
 * Runs the two-deck landscape screen: it gathers views by outlet and by tag, lays them out in code
 * and draws the decks from a display link. takeViews has to succeed first, and hasViews guards the
 * work that needs those views. Each deck has a turntable look and a waveform look in the same
 * place, and m_isShowingWaveformView picks one. The sampler lies under the decks; flags for each
 * side tell whether a deck is pushed out or being dragged, and the sampler button's selected state
 * stands for the whole. layoutViews, placeDeck and placeMixer turn these flags into positions.
 */
#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/screens/DJTLandscapeSamplerButton.h"
#include "Classes/iOS/kit/DJTMixerSlider.h"
#include "Platform/Foundation/Log.h"
#include "Classes/iOS/decks/QBHorizontalScratchingGestureRecognizer.h"
#include "Classes/iOS/screens/QBTMainViewController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJTKeyDisplayView.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJTWaveformViewController.h"
#include "Classes/core/DJTApplicationStateController.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/iOS/screens/DJTDeckControls.h"
#include "Classes/iOS/screens/DJTSamplerViewController.h"
#include "Classes/core/Sampler.h"
#include "Classes/iOS/screens/DJTToolsSheetViewController.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/decks/TurntableViewState.h"
#include "Classes/iOS/app/QBTAppDelegate.h"
#include "Classes/iOS/screens/QBTMainViewController.h"
#include "Platform/UI/PopoverController.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTopBarHeight = 34.0;
/// The deck look the DJ chose last, in the application's user info.
const std::string kShowingWaveformViewKey = "DJTShowingWaveformView";
// A deck's strip, overview and two gaps take 62 + 20 + 2 × 3 = 88 points, so with the top bar the
// deck area begins at 34 + 2 × 88 = 210.
constexpr double kStripHeight = 62.0;
constexpr double kOverviewHeight = 20.0;
constexpr double kStripGap = 3.0;

}  // namespace

const platform::ClassInfo& DJTLandscapeViewController::staticClassInfo()
{
    using Screen = DJTLandscapeViewController;
    // An outlet of the interface file: one of a pair, 0 for deck 1 and 1 for deck 2.
    const auto outlet = []<class T>(platform::ClassInfo&& info, const char* name, std::array<platform::Ref<T>, 2> Screen::*pair, std::size_t index) {
        // The accessors capture the member pointer and the index by value, because they stay in
        // the class description after this function has returned.
        return std::move(info).property(
            platform::Key(name), platform::valueKindOf<platform::Ref<T>>(),
            [pair, index](platform::Object& screen) { return platform::toValue((static_cast<Screen&>(screen).*pair)[index]); },
            [pair, index](platform::Object& screen, const platform::Value& value) {
                (static_cast<Screen&>(screen).*pair)[index] = platform::fromValue<platform::Ref<T>>(value);
            });
    };
    static const auto info = [&] {
        platform::ClassInfo described =
            platform::ClassInfo::describe<Screen>("DJTLandscapeViewController", DJTDisplayLinkViewController::staticClassInfo())
                .action("a_toggleWaveformView", &Screen::a_toggleWaveformView)
                .action("a_toggleTools", &Screen::a_toggleTools)
                .action("a_togglePreCue", &Screen::a_togglePreCue)
                .action("a_showSampler", &Screen::a_showSampler)
                .action("a_showSettingsPanel", &Screen::a_showSettingsPanel)
                .action("a_showInfoPanel", &Screen::a_showInfoPanel)
                .action("a_showRecordingPanel", &Screen::a_showRecordingPanel)
                .action("a_showSpotifyPanel", &Screen::a_showSpotifyPanel)
                .action("a_showAutomixPanel", &Screen::a_showAutomixPanel);
        for (std::size_t i = 0; i < 2; ++i) {
            // Gives names such as "turntable1WaveForm" and "turntable2WaveForm". The interface
            // file connects its views by these names, so they have to stay in step with it.
            const std::string deck = "turntable" + std::to_string(i + 1);
            described = outlet(std::move(described), (deck + "Meetering").c_str(), &Screen::m_meetering, i);
            described = outlet(std::move(described), (deck + "WaveForm").c_str(), &Screen::m_waveForm, i);
            described = outlet(std::move(described), (deck + "Overview").c_str(), &Screen::m_overview, i);
            described = outlet(std::move(described), (deck + "Title").c_str(), &Screen::m_trackTitle, i);
            described = outlet(std::move(described), (deck + "Time").c_str(), &Screen::m_trackTime, i);
        }
        return described;
    }();
    return info;
}

QB_REGISTER_CLASS(DJTLandscapeViewController);

DJTLandscapeViewController::DJTLandscapeViewController()
{
    initWithPlatformNibName("", nullptr);
}

DJTLandscapeViewController::~DJTLandscapeViewController() = default;

namespace {

/// A mixer control found by its tag and the control-model value it sends.
struct TaggedControl {
    std::int64_t tag;
    const char* key;
};
/// The channel strip's knobs top to bottom (deck 1's tags; deck 2's are 100 higher), under
/// "turntable%d.".
constexpr TaggedControl kChannelKnobs[] = {{102, "gain"}, {103, "highEQ"}, {104, "midEQ"}, {105, "lowEQ"}, {106, "filter"}};
// The groove behind deck 1's fader; takeViews reaches deck 2's at 212 in the same way as the
// knobs.
constexpr std::int64_t kFaderGroove1Tag = 112;

/// The deck a control stands for: its tag's hundreds.
std::int32_t deckOfTag(const platform::View& sender)
{
    // Integer division leaves the hundreds: 212 gives 2 and so deck 2. Whatever is outside 200 to
    // 299 counts as deck 1.
    return sender.tag() / 100 == 2 ? 2 : 1;
}

void setTitleColors(platform::Button& button, platform::Ref<platform::Color> normal, platform::Ref<platform::Color> other, std::uint64_t state)
{
    button.setTitleColor(std::move(normal), platform::ControlState::normal);
    button.setTitleColor(std::move(other), state);
}

}  // namespace

// Looks up the tagged views and checks them together with the outlets the interface file has
// filled. A view that is missing or of the wrong type becomes null through the cast and makes the
// result false, but the search goes on. It appends to m_channelControls, so a second call would
// list the controls twice.
bool DJTLandscapeViewController::takeViews()
{
    const platform::Ref<platform::View> root = view();
    const auto tagged = [&root](std::int64_t tag) { return root->viewWithTag(tag); };
    // Known by its position, not by a tag. It has to be the lowest subview, because addSamplerView
    // puts the sampler at index 1, directly above it.
    m_background = root->subviews().empty() ? nullptr : platform::dynamicRefCast<platform::ImageView>(root->subviews().front());
    m_topBar = tagged(kTopBarTag);
    m_turntableContainer = tagged(kTurntableContainerTag);
    m_waveformContainer = tagged(kWaveformContainerTag);
    m_mixer = tagged(kMixerTag);
    m_bottomBarPlaceholder = tagged(kBottomBarPlaceholderTag);
    m_samplerButton = platform::dynamicRefCast<DJTLandscapeSamplerButton>(tagged(kSamplerButtonTag));
    m_deckLookButton = platform::dynamicRefCast<platform::Button>(tagged(kDeckLookTag));
    m_crossfader = platform::dynamicRefCast<DJTMixerSlider>(tagged(kCrossfaderTag));
    bool complete = m_background && m_topBar && m_turntableContainer && m_waveformContainer && m_mixer && m_bottomBarPlaceholder &&
                    m_samplerButton && m_deckLookButton && m_crossfader;
    // These buttons are only checked here and not kept. styleViews and layoutViews look them up
    // again and use the result without a test, relying on this one.
    for (const std::int64_t tag : {kSettingsButtonTag, kRecordButtonTag, kAutomixButtonTag, kHistoryButtonTag, kInfoButtonTag})
        complete = complete && platform::dynamicRefCast<platform::Button>(m_topBar ? m_topBar->viewWithTag(tag) : nullptr);
    for (std::size_t i = 0; i < 2; ++i) {
        // 100 for deck 1 and 200 for deck 2. Adding it and taking off 100 moves deck 1's tags to
        // the deck wanted: 102 stays 102 for deck 1 and becomes 202 for deck 2.
        const std::int64_t deck = static_cast<std::int64_t>(i + 1) * 100;
        m_toolsButton[i] = platform::dynamicRefCast<platform::Button>(tagged(i == 0 ? kToolsButton1Tag : kToolsButton2Tag));
        m_keyDisplay[i] = platform::dynamicRefCast<DJTKeyDisplayView>(tagged(i == 0 ? kKeyDisplay1Tag : kKeyDisplay2Tag));
        m_channelFader[i] = platform::dynamicRefCast<platform::Slider>(tagged(i == 0 ? kChannelFader1Tag : kChannelFader2Tag));
        m_faderGroove[i] = tagged(kFaderGroove1Tag + deck - 100);
        m_preCue[i] = platform::dynamicRefCast<platform::Button>(tagged(i == 0 ? kPreCue1Tag : kPreCue2Tag));
        complete = complete && m_toolsButton[i] && m_keyDisplay[i] && m_channelFader[i] && m_faderGroove[i] && m_preCue[i] &&
                   m_waveForm[i] && m_overview[i] && m_meetering[i] && m_trackTitle[i] && m_trackTime[i];
        for (const TaggedControl& knob : kChannelKnobs) {
            auto slider = platform::dynamicRefCast<platform::Slider>(tagged(knob.tag + deck - 100));
            complete = complete && slider;
            // The key is put together from deck and knob, for example "turntable2.gain". The
            // faders join the same list below under the mixer's keys, such as "mixer.lineVolume2".
            if (slider) m_channelControls.push_back({"turntable" + std::to_string(i + 1) + "." + knob.key, slider});
        }
        if (m_channelFader[i]) m_channelControls.push_back({"mixer.lineVolume" + std::to_string(i + 1), m_channelFader[i]});
    }
    return complete;
}

void DJTLandscapeViewController::styleViews()
{
    using namespace platform::ControlState;
    for (const auto& tools : m_toolsButton) setTitleColors(*tools, platform::Color::white(0.75), platform::Color::hsb(215.0 / 360.0, 0.6, 1.0), selected);
    setTitleColors(*m_samplerButton, platform::Color::white(0.75), platform::Color::whiteColor(), selected);
    m_samplerButton->setBackgroundColor(platform::Color::white(0.12));
    m_samplerButton->setBackgroundColorForState(platform::Color::white(0.12), normal);
    m_samplerButton->setBackgroundColorForState(platform::Color::hsb(215.0 / 360.0, 0.9, 0.8, 1.0), selected);
    // Held weakly by the button, which is itself part of this screen's view tree; a strong
    // reference would form a cycle.
    m_samplerButton->setScreen(platform::Weak<DJTLandscapeViewController>(this));
    for (const std::int64_t tag : {kSettingsButtonTag, kRecordButtonTag, kAutomixButtonTag, kHistoryButtonTag, kInfoButtonTag})
        setTitleColors(static_cast<platform::Button&>(*m_topBar->viewWithTag(tag)), platform::Color::white(0.7), platform::Color::white(1.0), highlighted);

    // Skin pictures are set here, so that they follow the skin chosen.
    m_deckLookButton->setImage(DJTTurntableView::themedImageNamed("button-waveform.png"), normal);
    m_deckLookButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-pressed.png"), highlighted);
    m_deckLookButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-active.png"), selected);
    m_deckLookButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-active-pressed.png"), selected | highlighted);
    DJTDeckControls::styleCrossfader(*m_crossfader, "crossfader-knob.png", "crossfader.png", *this);
    for (const ChannelControl& control : m_channelControls) {
        // Knobs and faders share one list, so a fader is recognised by being one of the two kept
        // in m_channelFader. That decides its style and its knob picture.
        const bool fader = control.slider == m_channelFader[0] || control.slider == m_channelFader[1];
        DJTDeckControls::styleFader(*control.slider, fader, fader ? "fader-knob.png" : "metering-knob.png");
        DJTDeckControls::sendsFraction(*control.slider, *this, control.key);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // The key of the deck over its channel, the key panel a tap away (its arrow pointing up).
        DJTKeyDisplayView& key = *m_keyDisplay[i];
        key.setTurntableNumber(static_cast<std::int32_t>(i + 1));
        key.setPopoverArrowDirection(1);
        key.clefView()->setImage(DJTTurntableView::themedImageNamed("icon-clef.png"));
        key.clefView()->setHighlightedImage(DJTTurntableView::themedImageNamed("icon-clef-active.png"));
        key.keyLabelView()->setFont(platform::Font::systemFont(22));
        key.keyLabelView()->setTextColor(platform::Color::hsb(0.6111, 0.2, 0.4, 1.0));
        key.keyLabelView()->setHighlightedTextColor(platform::Color::white(1.0));
        // Blank until followModel hands the display to showDeckState on the first frame drawn.
        key.setKey("");
        m_preCue[i]->setImage(DJTTurntableView::themedImageNamed("button-precue.png"), normal);
        m_preCue[i]->setImage(DJTTurntableView::themedImageNamed("button-precue-active.png"), selected);
    }
}

// The sheet is not moved from here. followModel reads the deck state's showTools on each frame and
// passes it to the look on screen.
void DJTLandscapeViewController::a_toggleTools(platform::Control& sender)
{
    // As the control model's tools toggle does: the deck's look on screen slides its sheet.
    DJTControlModelValue::trigger("turntable" + std::to_string(deckOfTag(sender)) + ".toggleShowTools");
}

void DJTLandscapeViewController::a_togglePreCue(platform::Control& sender)
{
    DJTControlModelValue::trigger("mixer.monitorActive" + std::to_string(deckOfTag(sender)));
}

void DJTLandscapeViewController::viewDidLoad()
{
    DJTDisplayLinkViewController::viewDidLoad();
    m_hasViews = takeViews();
    if (!m_hasViews) {
        // The program's own interface file is broken: say so and show the empty screen.
        platform::log("The landscape screen's interface file lacks views it needs");
        return;
    }
    styleViews();
    platform::NotificationCenter::defaultCenter().addObserver(
        *this, [this](const platform::Notification&) { themeWasApplied(); }, DJTThemeManagerThemeWasAppliedNotification);
    // Stays unset where key lock is not supported, and followModel then passes null in place of a
    // setting.
    if (QBDeviceInfo::supportsKeyLock()) m_keyDetectorEnabled = platform::Defaults::standard().boolSetting("DJKeyDetectorEnabled");
    for (std::size_t i = 0; i < 2; ++i) {
        const auto number = static_cast<std::int32_t>(i + 1);
        // The turntable looks are made at once and placed in their container. The waveform looks
        // are made by showWaveformViewAnimated when first wanted.
        m_turntableViewController[i] = platform::make<DJTTurntableViewController>(number, 0);
        addChildViewController(m_turntableViewController[i]);
        m_turntableContainer->addSubview(m_turntableViewController[i]->view());
        // The first subview is the background the GL views paint behind their drawing.
        for (const auto& strip : {m_waveForm[i], m_overview[i]}) strip->setBackgroundImageView(m_background);
        m_waveForm[i]->setTypeForTurntableNr(1, number);
        m_overview[i]->setTypeForTurntableNr(2, number);
        m_meetering[i]->setBackgroundImageView(m_background);
    }
    // Brings back the look stored last time. For the turntable look the call returns at once,
    // since its views already stand in the container.
    showWaveformViewAnimated(
        DJTApplicationStateController::applicationUserInfo()->objectForKey(kShowingWaveformViewKey).toBool(), false);
    // Has to come before the sampler is shown: addSamplerView copies the container's frame, and
    // placeDeck uses the scale worked out here.
    layoutViews();
    const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler();
    // Without animation the slide and its finishing step run inside the call, so the flags and
    // positions agree when it returns.
    showSamplerAnimated(sampler && sampler->isShowing(), false);
    installScreenEdgePulls();
    // A controller's bar given before the view was made.
    showBottomBar();
}

void DJTLandscapeViewController::themeWasApplied()
{
    if (!hasViews()) return;
    // The strips and meters paint this background behind their own drawing, so they are handed
    // over along with the new picture.
    DJTDeckControls::repaintBackground(*m_background, "background.png",
                                       {m_meetering[0].get(), m_meetering[1].get(), m_waveForm[0].get(), m_waveForm[1].get(),
                                        m_overview[0].get(), m_overview[1].get()});
}

// Works out the whole arrangement from the view's bounds and the sampler flags, not from earlier
// positions, so it can be repeated at will. It runs on a change of size, on appearing, on a change
// of look and when the bottom bar comes or goes. The order counts: the container's frame and the
// deck scale are set before the decks and the mixer are placed from them.
void DJTLandscapeViewController::layoutViews()
{
    if (!hasViews()) return;
    const platform::Rect bounds = view()->bounds();
    const double width = bounds.width, height = bounds.height;
    // Before the GL views move: a view whose frame changes takes its part of the new one.
    if (m_background->frame() != bounds || !m_background->image()) {
        // Drawn for the exact size, so a new picture is made only when the size has changed or
        // there is none yet.
        m_background->setImage(DJTDeckControls::backgroundOfSize(bounds.size(), platform::Screen::mainScale()));
        m_background->setFrame(bounds);
    }
    m_topBar->setFrame({0, 0, width, kTopBarHeight});
    for (std::size_t i = 0; i < 2; ++i) {
        const double half = width / 2;
        // The times either side of the sampler button in the middle, then the tools buttons, the
        // titles outside them.
        m_trackTime[i]->setFrame({i == 0 ? half - 136.0 : half + 56.0, 0, 80, kTopBarHeight});
        // At a width of 1024 the left half reads, from the outside in: title 158 to 292, tools 300
        // to 368, time 376 to 456. On the right the time covers 568 to 648, the tools 656 to 724
        // and the title 732 to 914, short of the history button at 920.
        m_toolsButton[i]->setFrame({i == 0 ? half - 212.0 : half + 144.0, 5, 68, kTopBarHeight - 10});
        m_trackTitle[i]->setFrame({i == 0 ? 158.0 : half + 220.0, 0, i == 0 ? half - 378.0 : half - 330.0, kTopBarHeight});
        // The strips begin at 37 for deck 1 and 125 for deck 2; the overviews lie one point below
        // them, at 100 and 188.
        const double top = kTopBarHeight + kStripGap + (kStripHeight + kOverviewHeight + 2 * kStripGap) * static_cast<double>(i);
        m_waveForm[i]->setFrame({4, top, width - 8, kStripHeight});
        m_overview[i]->setFrame({4, top + kStripHeight + 1, width - 8, kOverviewHeight});
    }
    const double decksTop = kTopBarHeight + 2 * (kStripHeight + kOverviewHeight + 2 * kStripGap);
    // What the strips and the bottom bar leave over. It is one of the limits on the deck scale, so
    // a bottom bar can make the decks smaller.
    const double deckHeight = height - decksTop - bottomBarHeight();
    const platform::Size deck = DJTTurntableViewController::kDeckSize;
    // The decks shrink together when the window is too narrow for both and the mixer.
    const double scale = std::min({1.0, (width - kMixerWidth) / (2 * deck.width), deckHeight / deck.height});
    // When the width is what limits the scale, this comes out as kMixerWidth; when the height or
    // the natural size does, the mixer has room to spare.
    const double mixerWidth = width - 2 * deck.width * scale;
    m_samplerButton->setCenter({width / 2, kTopBarHeight / 2});
    m_topBar->viewWithTag(kSettingsButtonTag)->setFrame({4, 5, 26, kTopBarHeight - 10});
    m_topBar->viewWithTag(kRecordButtonTag)->setFrame({34, 5, 44, kTopBarHeight - 10});
    m_topBar->viewWithTag(kAutomixButtonTag)->setFrame({82, 5, 70, kTopBarHeight - 10});
    m_topBar->viewWithTag(kHistoryButtonTag)->setFrame({width - 104, 5, 70, kTopBarHeight - 10});
    m_topBar->viewWithTag(kInfoButtonTag)->setFrame({width - 30, 5, 26, kTopBarHeight - 10});
    m_turntableContainer->setFrame({0, decksTop, width, deckHeight});
    m_waveformContainer->setFrame(m_turntableContainer->frame());
    m_deckScale = scale;
    // While a tap opens both sides neither is marked open yet.
    const bool openingBoth = isShowingSampler() && !m_isShowingSampler[0] && !m_isShowingSampler[1];
    for (std::size_t i = 0; i < 2; ++i) {
        // A side under the finger keeps the position dragSamplerSide gave it, so a layout in the
        // middle of a drag does not pull the deck away.
        if (!m_isPanningSampler[i]) placeDeck(i, m_isShowingSampler[i] || openingBoth);
    }
    // Kept in a member because placeMixer also runs without a layout, from the sampler's
    // animations. With a bottom bar the scale is limited further by the mixer's height of 560: a
    // deck area of 480 gives (480 - 4) / 560 = 0.85.
    m_mixerScale = std::min(1.0, mixerWidth / kMixerWidth);
    // Over a bottom bar the mixer keeps to the deck area.
    if (m_bottomBarViewController) m_mixerScale = std::min(m_mixerScale, (deckHeight - 4) / 560);
    // The mixer makes room while the sampler shows or a deck is being dragged aside.
    placeMixer(isShowingSampler() || m_isPanningSampler[0] || m_isPanningSampler[1]);
    // Tested for being loaded first, since asking for view() would load the sampler before anyone
    // has opened it.
    if (m_samplerViewController && m_samplerViewController->isViewLoaded())
        m_samplerViewController->view()->setFrame({0, decksTop, width, deckHeight});
    layoutBottomBar();
}

// Puts both looks of one deck either at rest or outside the window, deck 1 to the left and deck 2
// to the right. It only sets positions and leaves the sampler flags alone, so it can run inside an
// animation block.
void DJTLandscapeViewController::placeDeck(std::size_t index, bool pushedOut)
{
    if (!hasViews()) return;
    const platform::Size deck = DJTTurntableViewController::kDeckSize;
    const double width = view()->bounds().width;
    // Pushed out, a deck moves by half the container's width, the width of one deck's half.
    const double push = pushedOut ? m_turntableContainer->bounds().width / 2 : 0.0;
    // Both looks of the deck stand in the same place.
    for (const platform::Ref<platform::ViewController>& controller :
         {platform::Ref<platform::ViewController>(m_turntableViewController[index]),
          platform::Ref<platform::ViewController>(m_waveformViewController[index])}) {
        // The waveform controller is null until first shown, and a look whose view is not loaded
        // must not be loaded just to be placed.
        if (!controller || !controller->isViewLoaded()) continue;
        const platform::Ref<platform::View> deckView = controller->view();
        deckView->setTransform(platform::AffineTransform::scale(m_deckScale, m_deckScale));
        // The transform scales about the centre, so the centre is set from the scaled width. At
        // rest deck 1 then touches the left edge, deck 2 the right one, and both have 4 points
        // above them.
        const double x = index == 0 ? deck.width * m_deckScale / 2 - push : width - deck.width * m_deckScale / 2 + push;
        deckView->setCenter({x, deck.height * m_deckScale / 2 + 4});
    }
    // Each look's open tools sheet goes with its deck.
    if (m_turntableViewController[index]) m_turntableViewController[index]->placeToolsSheet();
    if (m_waveformViewController[index]) m_waveformViewController[index]->placeToolsSheet();
}

// Hides the mixer by moving it below the window, not by hiding the view, so that the change can be
// animated. It reads the container's frame and m_mixerScale, which layoutViews has to have set.
void DJTLandscapeViewController::placeMixer(bool hidden)
{
    if (!hasViews()) return;
    const platform::Rect bounds = view()->bounds();
    const double decksTop = m_turntableContainer->frame().y;
    m_mixer->setTransform(platform::AffineTransform::scale(m_mixerScale, m_mixerScale));
    const double height = 560 * m_mixerScale;
    // In a view 768 high at scale 1 the mixer is 560 high: hidden, its centre is at 768 + 280 =
    // 1048 and its top edge just at the bottom of the view; shown, with the decks at 210, it is at
    // 210 + 4 + 280 = 494.
    m_mixer->setCenter({bounds.width / 2, hidden ? bounds.height + height / 2 : decksTop + 4 + height / 2});
}

void DJTLandscapeViewController::viewWillAppear(bool animated)
{
    // Phase 0 has displayLinkCallback draw both decks on the next frame, before it starts to
    // alternate.
    _currentUpdateValue = 0;
    if (!hasViews()) return DJTDisplayLinkViewController::viewWillAppear(animated);
    layoutViews();
    if (const auto mixer = DJModel::sharedDJModel().mixer()) {
        // The initial option reports the present value straight away, so the pre-cue buttons are
        // right before the screen shows. The observation lasts as long as m_preCueingPossible
        // holds it, and viewWillDisappear lets it go.
        m_preCueingPossible = mixer->observe(platform::KeyPath(Mixer::kPreCueingPossible.name()), platform::Observe::initial | platform::Observe::newValue,
                                             [weak = platform::Weak<DJTLandscapeViewController>(this)](const platform::Change& change) {
                                                 if (const auto screen = weak.lock()) screen->preCueingPossibleChanged(change.newValue.toBool());
                                             });
    }
    // A finger along a strip scratches its deck; the root drives the deck (strips carry their
    // deck's number as tag).
    for (auto parent = parentViewController(); parent && !m_stripScratching[0]; parent = parent->parentViewController())
        if (auto* root = dynamic_cast<QBTMainViewController*>(parent.get()))
            for (std::size_t i = 0; i < 2; ++i) {
                // The loop condition stops once the first recognizer exists, so appearing again
                // adds no second one. If no main controller is among the parents, none is made and
                // the next appearance tries again.
                m_stripScratching[i] = platform::make<QBHorizontalScratchingGestureRecognizer>(root);
                platform::GestureRecognizer::addToView(m_stripScratching[i], *m_waveForm[i]);
            }
    // The turntable looks hear of the appearance whichever look is chosen; the waveform looks only
    // while they are the ones shown.
    for (const auto& controller : m_turntableViewController)
        if (controller) controller->parentWillAppear(animated);
    if (m_isShowingWaveformView)
        for (const auto& controller : m_waveformViewController) controller->viewWillAppear(animated);
    // Brings the tools buttons and the deck states into line with the sheets before the first
    // frame compares them.
    for (std::size_t i = 0; i < 2; ++i) takeToolsFromDeck(i);
    DJTDisplayLinkViewController::viewWillAppear(animated);
}

void DJTLandscapeViewController::preCueingPossibleChanged(bool possible)
{
    // Without a second output the pre-cue buttons go and the faders take their room.
    const double length = possible ? kFaderLength : kFaderLength + kPreCueRoom;
    // The fader grows by the whole room and its centre moves down by half of it, so the upper end
    // stays where it was and only the lower end moves.
    const double centreY = possible ? kFaderCentreY : kFaderCentreY + kPreCueRoom / 2;
    for (std::size_t i = 0; i < 2; ++i) {
        // A turned fader's frame has its length as the height, which is why the height is
        // compared. If button and fader already fit, nothing is touched.
        if (m_preCue[i]->isHidden() == !possible && m_channelFader[i]->frame().height == length) continue;
        m_preCue[i]->setHidden(!possible);
        const double x = m_channelFader[i]->center().x;
        // A frame cannot be set reliably on a turned view. The fader is therefore laid flat, given
        // its frame around the same centre and turned back a quarter, which brings the slider's
        // left end to the bottom.
        m_channelFader[i]->setTransform(platform::AffineTransform::identity());
        m_channelFader[i]->setFrame({x - length / 2, centreY - 24, length, 48});
        m_channelFader[i]->setTransform(platform::AffineTransform::rotation(-std::numbers::pi / 2));
        // The groove is 20 points shorter than the fader, 10 at each end, and 6 wide around the
        // same centre line.
        m_faderGroove[i]->setFrame({x - 3, centreY - (length - 20) / 2, 6, length - 20});
    }
}

void DJTLandscapeViewController::viewDidAppear(bool animated)
{
    _currentUpdateValue = 0;
    if (!hasViews()) return DJTDisplayLinkViewController::viewDidAppear(animated);
    // Asks the meters to paint again on the screen's return, even if their levels are the same as
    // before.
    for (const auto& meter : m_meetering) meter->setNeedsRedraw(true);
    if (m_isShowingWaveformView)
        for (const auto& controller : m_waveformViewController) controller->viewDidAppear(animated);
    DJTDisplayLinkViewController::viewDidAppear(animated);
}

void DJTLandscapeViewController::viewWillDisappear(bool animated)
{
    // Ends the observation started in viewWillAppear, so each appearance has one of its own.
    m_preCueingPossible.reset();
    if (m_isShowingWaveformView)
        for (const auto& controller : m_waveformViewController) controller->viewWillDisappear(animated);
    DJTDisplayLinkViewController::viewWillDisappear(animated);
}

// Reads the model once a frame and hands its state to the labels, meters, key displays and tools
// sheets. Both decks are followed on each frame, even when only one of them is drawn.
void DJTLandscapeViewController::followModel()
{
    DJModel& model = DJModel::sharedDJModel();
    for (std::size_t i = 0; i < 2; ++i) {
        DJTDeckControls::showDeckState(static_cast<std::int32_t>(i + 1), *m_trackTitle[i], *m_trackTime[i], *m_meetering[i], *m_keyDisplay[i],
                                       m_keyDetectorEnabled ? &*m_keyDetectorEnabled : nullptr);
        const auto deck = model.turntableNumber(static_cast<std::int32_t>(i + 1));
        // The deck, its view or the state may each be missing; the tools then count as closed.
        const auto state = deck && deck->view() ? deck->view()->state() : nullptr;
        followTools(i, state && state->showTools());
    }
}

// Gets the wanted state, not a toggle, because followModel calls it on each frame. Only the look
// on screen is told.
void DJTLandscapeViewController::followTools(std::size_t index, bool show)
{
    if (m_isShowingWaveformView && m_waveformViewController[index]) m_waveformViewController[index]->showToolsAnimated(show, true);
    else if (m_turntableViewController[index]) m_turntableViewController[index]->showToolsAnimated(show, true);
}

// Called back when a deck's sheet is about to move. The button follows, and the result is written
// back to the deck's state: if it kept the old value, followModel would ask for that on the next
// frame and reverse the sheet. The state is written only when it differs.
void DJTLandscapeViewController::deckToolsWillAnimateWithDuration(std::int32_t turntable, bool showing, double)
{
    const std::size_t index = turntable == 2 ? 1 : 0;
    if (m_toolsButton[index]) m_toolsButton[index]->setSelected(showing);
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntable);
    if (const auto state = deck && deck->view() ? deck->view()->state() : nullptr; state && state->showTools() != showing)
        state->setShowTools(showing);
}

// Uses the same path as a sheet's own report, with what the look on screen shows now. After a
// change of look the button and the model so take over the new look's sheet.
void DJTLandscapeViewController::takeToolsFromDeck(std::size_t index)
{
    deckToolsWillAnimateWithDuration(static_cast<std::int32_t>(index + 1), isShowingTools(static_cast<std::int32_t>(index + 1)), 0.0);
}

void DJTLandscapeViewController::drawDeck(std::size_t index, platform::DisplayLink* link)
{
    // A deck pushed out for the sampler is not drawn; its strip and meter are.
    if (!m_isShowingSampler[index]) {
        // The waveform look needs willDraw before its callback; the turntable look gets the
        // callback alone.
        if (m_isShowingWaveformView && m_waveformViewController[index]) {
            m_waveformViewController[index]->willDraw(link);
            m_waveformViewController[index]->displayLinkCallback(link);
        } else if (m_turntableViewController[index]) {
            m_turntableViewController[index]->displayLinkCallback(link);
        }
    }
    for (const auto& strip : {m_waveForm[index], m_overview[index]}) {
        strip->willDraw(link);
        strip->updateDrawing();
    }
    m_meetering[index]->updateDrawing();
}

void DJTLandscapeViewController::displayLinkCallback(platform::DisplayLink* link)
{
    if (!hasViews()) return;
    platform::Transaction::begin();
    // Views moved or changed within this frame would otherwise start implicit animations of their
    // own.
    platform::Transaction::setDisableActions(true);
    followModel();
    // Phase 0 draws both decks, 1 only the first and 2 only the second. From 0 the order is both,
    // deck 2, deck 1, deck 2 and so on, so each deck is drawn on every other frame. With
    // isUsingOptimized120FPS the value is not advanced.
    const std::int32_t phase = _currentUpdateValue;
    if (phase == 0 || phase == 1) drawDeck(0, link);
    if (phase == 0 || phase == 2) drawDeck(1, link);
    if (!isUsingOptimized120FPS()) _currentUpdateValue = phase == 2 ? 1 : 2;
    platform::Transaction::commit();
}

void DJTLandscapeViewController::displayLinkFlush()
{
    if (!hasViews()) return;
    for (std::size_t i = 0; i < 2; ++i) {
        m_waveForm[i]->flush();
        m_overview[i]->flush();
        m_meetering[i]->flush();
        if (m_waveformViewController[i]) m_waveformViewController[i]->displayLinkFlush();
    }
}

// Decks are numbered 1 and 2 outside and 0 and 1 inside. This and the similar getters take a
// number other than 2 as deck 1, so the index stays in range.
const platform::Ref<DJTTurntableViewController>& DJTLandscapeViewController::turntableViewController(std::int32_t turntable) const
{
    return m_turntableViewController[turntable == 2 ? 1 : 0];
}

const platform::Ref<DJWaveFormView>& DJTLandscapeViewController::waveForm(std::int32_t turntable) const
{
    return m_waveForm[turntable == 2 ? 1 : 0];
}

const platform::Ref<DJWaveFormView>& DJTLandscapeViewController::overview(std::int32_t turntable) const
{
    return m_overview[turntable == 2 ? 1 : 0];
}

const platform::Ref<DJTGLMeetering>& DJTLandscapeViewController::meetering(std::int32_t turntable) const
{
    return m_meetering[turntable == 2 ? 1 : 0];
}

const platform::Ref<DJTToolsSheetViewController>& DJTLandscapeViewController::toolsSheet(std::int32_t turntable) const
{
    // The function returns a reference, so the null for a missing controller needs an object that
    // outlives the call.
    static const platform::Ref<DJTToolsSheetViewController> none;
    const std::size_t index = turntable == 2 ? 1 : 0;
    if (m_isShowingWaveformView && m_waveformViewController[index]) return m_waveformViewController[index]->toolsSheetViewController();
    return m_turntableViewController[index] ? m_turntableViewController[index]->toolsSheetViewController() : none;
}

bool DJTLandscapeViewController::isShowingTools(std::int32_t turntable) const
{
    const std::size_t index = turntable == 2 ? 1 : 0;
    if (m_isShowingWaveformView && m_waveformViewController[index]) return m_waveformViewController[index]->isShowingTools();
    return m_turntableViewController[index] && m_turntableViewController[index]->isShowingTools();
}

const platform::Ref<DJTKeyDisplayView>& DJTLandscapeViewController::keyDisplay(std::int32_t turntable) const
{
    return m_keyDisplay[turntable == 2 ? 1 : 0];
}

platform::Ref<platform::View> DJTLandscapeViewController::viewWithTag(std::int64_t tag)
{
    return view()->viewWithTag(tag);
}

// Stricter than the getters: a number other than 1 or 2 gives null instead of deck 1.
platform::Ref<platform::View> DJTLandscapeViewController::turntableView(std::int32_t turntable)
{
    if (turntable != 1 && turntable != 2) return nullptr;
    const auto& controller = turntableViewController(turntable);
    return controller ? controller->turntableView() : nullptr;
}

platform::Ref<platform::View> DJTLandscapeViewController::vinylAnimationContentView(std::int32_t turntable)
{
    const auto view = turntableView(turntable);
    return view ? view->superview() : nullptr;
}

platform::Ref<platform::View> DJTLandscapeViewController::vinylAnimationTurntableView(std::int32_t turntable)
{
    return turntableView(turntable == 2 ? 2 : 1);
}

platform::Rect DJTLandscapeViewController::libraryButtonRectForTurntableNrInView(std::int32_t turntable, const platform::View* view)
{
    const auto& controller = turntableViewController(turntable);
    return controller ? controller->libraryButtonRectForTurntableNrInView(turntable, view) : platform::Rect{};
}

// Swaps the looks of both decks, then brings the tools, the stored choice and the layout into
// line. The old view leaves before the new one enters, and the controllers hear of it only while
// this screen is in a window. The last parameter is unnamed: the swap is made at once either way.
void DJTLandscapeViewController::showWaveformViewAnimated(bool show, bool)
{
    // Nothing to do when the look is already right. The waveform look counts as right only if its
    // controllers have been made too.
    if (!hasViews() || (show == m_isShowingWaveformView && (!show || m_waveformViewController[0]))) return;
    // Outside a window the appearance calls are held back; this screen's own viewWillAppear and
    // viewDidAppear pass them to the waveform looks later.
    const bool onScreen = static_cast<bool>(view()->window());
    for (std::size_t i = 0; i < 2; ++i) {
        const auto number = static_cast<std::int32_t>(i + 1);
        if (show && !m_waveformViewController[i]) m_waveformViewController[i] = platform::make<DJTWaveformViewController>(number, 0);
        // The waveform look takes the turntable's place in the deck area.
        const platform::Ref<platform::ViewController> coming =
            show ? platform::Ref<platform::ViewController>(m_waveformViewController[i]) : platform::Ref<platform::ViewController>(m_turntableViewController[i]);
        const platform::Ref<platform::ViewController> going =
            show ? platform::Ref<platform::ViewController>(m_turntableViewController[i]) : platform::Ref<platform::ViewController>(m_waveformViewController[i]);
        // A look that was not loaded, or stands in no container, has nothing to leave.
        if (going && going->isViewLoaded() && going->view()->superview()) {
            if (onScreen) going->viewWillDisappear(false);
            going->view()->removeFromSuperview();
            going->removeFromParentViewController();
            if (onScreen) going->viewDidDisappear(false);
        }
        if (coming) {
            // The view goes in at index i, which keeps deck 1 below deck 2 in the container.
            addChildViewController(coming);
            (show ? m_waveformContainer : m_turntableContainer)->insertSubview(coming->view(), i);
            if (onScreen) coming->viewWillAppear(false);
            if (onScreen) coming->viewDidAppear(false);
        }
    }
    m_isShowingWaveformView = show;
    m_deckLookButton->setSelected(show);
    // Has to follow the change of m_isShowingWaveformView, since isShowingTools asks the look that
    // flag points to.
    for (std::size_t i = 0; i < 2; ++i) takeToolsFromDeck(i);
    // viewDidLoad reads this entry again to open with the same look.
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(show), kShowingWaveformViewKey);
    _currentUpdateValue = 0;
    // The view that has just come in may have been loaded only now, and placeDeck passes over
    // looks that are not loaded.
    layoutViews();
}

const platform::Ref<DJTWaveformViewController>& DJTLandscapeViewController::waveformViewController(std::int32_t turntable) const
{
    return m_waveformViewController[turntable == 2 ? 1 : 0];
}

void DJTLandscapeViewController::a_toggleWaveformView(platform::Control&)
{
    showWaveformViewAnimated(!m_isShowingWaveformView, true);
}

// The button's selected state is the record for the sampler as a whole. It changes as soon as a
// tap or a release is handled, while m_isShowingSampler turns true only at the end of a tap's
// opening slide.
bool DJTLandscapeViewController::isShowingSampler() const
{
    return m_samplerButton && m_samplerButton->isSelected();
}

void DJTLandscapeViewController::a_showSampler(platform::Control&)
{
    showSamplerAnimated(!isShowingSampler(), true);
}

// Makes the sampler on first use and puts it into the view tree. True means it was added just now,
// and the caller then owes it viewWillAppear; false means it was already there and only its frame
// was renewed.
bool DJTLandscapeViewController::addSamplerView()
{
    if (!m_samplerViewController) m_samplerViewController = platform::make<DJTSamplerViewController>(0, 0);
    const platform::Ref<platform::View> sampler = m_samplerViewController->view();
    sampler->setFrame(m_turntableContainer->frame());
    if (sampler->superview()) return false;
    addChildViewController(m_samplerViewController);
    // Just above the background, below every deck.
    view()->insertSubview(sampler, 1);
    return true;
}

// Sends the disappearance calls itself, on either side of the removal. The controller is kept, so
// the next opening reuses it.
void DJTLandscapeViewController::removeSamplerView()
{
    if (!m_samplerViewController || !m_samplerViewController->isViewLoaded()) return;
    const platform::Ref<platform::View> sampler = m_samplerViewController->view();
    if (!sampler->superview()) return;
    m_samplerViewController->viewWillDisappear(false);
    sampler->removeFromSuperview();
    m_samplerViewController->viewDidDisappear(false);
    m_samplerViewController->removeFromParentViewController();
}

// Opens or closes both sides together, as a tap or the state found at start does. The button and
// the model change at once; the views follow in slide, and finish settles the flags.
void DJTLandscapeViewController::showSamplerAnimated(bool show, bool animated)
{
    if (!hasViews() || show == isShowingSampler()) return;
    // drawDeck skips a side marked open. On closing, the marks are cleared now so that the decks
    // are drawn while they slide back; on opening, finish sets them once the decks are out of
    // sight.
    if (show) {
        if (addSamplerView()) m_samplerViewController->viewWillAppear(animated);
        // Number 0 arranges the pads for both sides, as settleSamplerSide also does when the
        // second half opens. Numbers 1 and 2 stand for one half.
        m_samplerViewController->configureHalfModeForTurntableNumberAnimationOffset(0, 0.0);
    } else
        m_isShowingSampler = {false, false};
    m_samplerButton->setSelected(show);
    if (const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler()) sampler->setIsShowing(show);
    const auto slide = [self = platform::Weak<DJTLandscapeViewController>(this), show] {
        if (const auto screen = self.lock()) {
            for (std::size_t i = 0; i < 2; ++i) screen->placeDeck(i, show);
            screen->placeMixer(show);
        }
    };
    const auto finish = [self = platform::Weak<DJTLandscapeViewController>(this), show](bool finished) {
        const auto screen = self.lock();
        // An interrupted slide reports false and leaves the flags and the sampler view alone.
        if (!screen || !finished) return;
        if (show) {
            if (screen->m_samplerViewController) screen->m_samplerViewController->viewDidAppear(true);
        } else
            screen->removeSamplerView();
        screen->m_isShowingSampler = {show, show};
    };
    // Both ways run the same two steps, so an unanimated change ends in the same state as an
    // animated one.
    if (animated) platform::View::animate(kSamplerSlideDuration, slide, finish);
    else {
        slide();
        finish(true);
    }
}

platform::Ref<platform::View> DJTLandscapeViewController::settingsButton()
{
    // Asked before the view exists, this gives null instead of loading the view.
    return isViewLoaded() ? viewWithTag(kSettingsButtonTag) : nullptr;
}

namespace {

/// The root the panels come from: the controller this layout is shown in, else the
/// application's.
platform::Ref<QBTMainViewController> panelRoot(const platform::ViewController& layout)
{
    if (auto root = platform::dynamicRefCast<QBTMainViewController>(layout.parentViewController())) return root;
    const QBTAppDelegate* application = QBTAppDelegate::sharedAppDelegate();
    return application ? platform::dynamicRefCast<QBTMainViewController>(application->mainViewController()) : nullptr;
}

/// The sender's bounds inset by 8 points top and bottom.
platform::Rect panelAnchor(const platform::View& sender)
{
    const platform::Rect box = sender.bounds();
    // A top bar button 24 high gives an anchor 8 high, starting 8 points down. A sender of less
    // than 16 gets height 0 instead of a negative one.
    return {box.x, box.y + 8, box.width, std::max(0.0, box.height - 16)};
}

}  // namespace

void DJTLandscapeViewController::a_showSettingsPanel(platform::Control& sender)
{
    if (const auto root = panelRoot(*this))
        root->showSettingsPanelFromRectInViewPermittedArrowDirections(panelAnchor(sender), sender, platform::PopoverArrow::up);
}

void DJTLandscapeViewController::a_showInfoPanel(platform::Control& sender)
{
    if (const auto root = panelRoot(*this))
        root->showInfoPanelFromRectInViewPermittedArrowDirections(panelAnchor(sender), sender, platform::PopoverArrow::up);
}

void DJTLandscapeViewController::a_showRecordingPanel(platform::Control& sender)
{
    if (const auto root = panelRoot(*this))
        root->showRecordingPanelFromRectInViewPermittedArrowDirections(sender.bounds(), sender, platform::PopoverArrow::up);
}

void DJTLandscapeViewController::a_showSpotifyPanel(platform::Control& sender)
{
    if (const auto root = panelRoot(*this))
        root->showSpotifyPanelFromRectInViewPermittedArrowDirections(sender.bounds(), sender, platform::PopoverArrow::up);
}

void DJTLandscapeViewController::a_showAutomixPanel(platform::Control& sender)
{
    // The button stands in the top bar, so its panel opens below it.
    if (const auto root = panelRoot(*this))
        root->showAutomixPanelFromRectInViewPermittedArrowDirections(sender.bounds(), sender, platform::PopoverArrow::up);
}

// Decides whether a released deck goes on outwards. A fast flick opens however short it was;
// otherwise the deck must be past a third of its width and still moving outwards. With a width of
// 512 the third is about 171: 200 points at a speed of 50 opens, 200 points at rest closes, and 20
// points at 1200 opens.
bool DJTLandscapeViewController::samplerDragOpens(double offset, double deckWidth, double outwardVelocity)
{
    return outwardVelocity > 1000.0 || (offset > deckWidth / 3.0 && outwardVelocity > 0.0);
}

double DJTLandscapeViewController::samplerSettleDuration(double distance, double velocity)
{
    if (velocity == 0.0) return kSamplerSlideDuration;
    // The way left at half the release speed, kept between a tenth of a second and the normal
    // slide: 30 points at 1000 a second would take 0.06 and are raised to 0.1. A finger at rest
    // was dealt with above, as it would divide by zero.
    return std::clamp(std::abs(distance / (0.5 * velocity)), 0.1, kSamplerSlideDuration);
}

void DJTLandscapeViewController::panSamplerChanged(double translation)
{
    if (!hasViews()) return;
    // A drag in progress keeps its side whatever the finger does. Only before that does the
    // direction choose: to the right moves deck 2, to the left deck 1.
    const std::size_t side = m_isPanningSampler[1] ? 1 : m_isPanningSampler[0] ? 0 : translation >= 0.0 ? 1 : 0;
    const std::size_t other = 1 - side;
    // Counted outwards from the start. A translation of -30 is an offset of 30 for deck 1, and
    // pulling back past the start stops at 0 instead of pushing the deck inwards.
    const double offset = std::max(0.0, side == 1 ? translation : -translation);
    if (!m_isPanningSampler[side]) {
        // A drag starts past 5 points, on a side that is not open, unless both are.
        if (offset <= 5.0 || m_isShowingSampler[side] || (m_isShowingSampler[0] && m_isShowingSampler[1])) return;
        m_isPanningSampler[side] = true;
        if (addSamplerView()) m_samplerViewController->viewWillAppear(false);
        // With the other side closed the pads are set for the dragged half once, here. With it
        // open, dragSamplerSide adjusts them as the finger moves.
        if (!m_isShowingSampler[other])
            m_samplerViewController->configureHalfModeForTurntableNumberAnimationOffset(static_cast<std::int32_t>(side + 1), 0.0);
        platform::View::animate(0.15, [self = platform::Weak<DJTLandscapeViewController>(this)] {
            if (const auto screen = self.lock()) screen->placeMixer(true);
        });
        castDragShadows();
    }
    dragSamplerSide(side, offset);
}

// Moves one deck to its resting place plus the offset, for drags from the button and for pulls
// from the edge alike. It sets absolute positions, so missed touch events leave no error behind.
void DJTLandscapeViewController::dragSamplerSide(std::size_t side, double offset)
{
    const std::size_t other = 1 - side;
    // The other half is already open, so its pads are given the offset and can spread as this deck
    // makes room.
    if (m_isShowingSampler[other])
        m_samplerViewController->configureHalfModeForTurntableNumberAnimationOffset(static_cast<std::int32_t>(other + 1), offset);
    const auto& controller = m_turntableViewController[side];
    if (!controller) return;
    const double width = view()->bounds().width;
    const double half = DJTTurntableViewController::kDeckSize.width * m_deckScale / 2;
    // The same resting centre as in placeDeck, so that a drag begins without a jump.
    const double rest = side == 0 ? half : width - half;
    const platform::Ref<platform::View> deckView = controller->view();
    deckView->setCenter({side == 0 ? rest - offset : rest + offset, deckView->center().y});
    controller->placeToolsSheet();
    // The dragged deck casts its shadow over the pads as it leaves its place.
    if (m_isShowingSampler[other]) return;
    for (std::size_t i = 0; i < 2; ++i)
        if (const auto shadowed = currentDeckView(i)) {
            // The shadow fades in over the first 5 points: an offset of 2 gives 0.2, and from 5 on
            // it stays at 0.5. The deck on the other side gets none.
            const float opacity = i == side ? static_cast<float>(0.5 * std::min(offset / 5.0, 1.0)) : 0.0f;
            // Passes over a layer that already has these values, as is usual once the drag is past
            // 5 points.
            if (shadowed->layer()->shadowOpacity() == opacity && (opacity == 0.0f || shadowed->layer()->shouldRasterize())) continue;
            shadowed->layer()->setShadowOpacity(opacity);
            shadowed->layer()->setShouldRasterize(true);
        }
}

void DJTLandscapeViewController::panSamplerEnded(double translation, double velocity)
{
    const std::size_t side = m_isPanningSampler[1] ? 1 : 0;
    // Without a drag in progress there is nothing to settle, so a release that comes too late is
    // ignored.
    if (!m_isPanningSampler[side]) return;
    settleSamplerSide(side, std::max(0.0, side == 1 ? translation : -translation), velocity);
}

// Ends a drag from the button or from the edge. The flags and the button take their final values
// before the animation starts, so a layout during the slide already aims at the end position. The
// completion step then looks at the flags afresh, because another drag or a tap may have come in
// between.
void DJTLandscapeViewController::settleSamplerSide(std::size_t side, double offset, double velocity)
{
    const std::size_t other = 1 - side;
    const double outward = side == 1 ? velocity : -velocity;
    const double deckWidth = m_turntableContainer->bounds().width / 2;
    const bool opens = samplerDragOpens(offset, deckWidth, outward);
    m_isShowingSampler[side] = opens;
    m_isPanningSampler[side] = false;
    const bool open = opens || m_isShowingSampler[other];
    m_samplerButton->setSelected(open);
    // Measured to the place the deck is going to. With a width of 512 and an offset of 400,
    // opening has 112 points left and closing 400; the sign does not matter, as
    // samplerSettleDuration takes the absolute value.
    const double duration = samplerSettleDuration((opens ? deckWidth : 0.0) - offset, velocity);
    platform::View::animate(
        duration,
        [self = platform::Weak<DJTLandscapeViewController>(this), side, other, opens, open] {
            const auto screen = self.lock();
            if (!screen) return;
            screen->placeDeck(side, opens);
            screen->placeMixer(open);
            // Index 2 matches neither deck, so when the side opens both shadows go. When it
            // closes, its own shadow may stay if the other half is open.
            screen->liftDragShadows(opens ? 2 : side);
            // Both halves open use the joint arrangement 0; if this side closed, the pads return
            // to the other half alone.
            if (screen->m_isShowingSampler[other])
                screen->m_samplerViewController->configureHalfModeForTurntableNumberAnimationOffset(opens ? 0 : static_cast<std::int32_t>(other + 1), 0.0);
        },
        [self = platform::Weak<DJTLandscapeViewController>(this), opens](bool finished) {
            const auto screen = self.lock();
            if (!screen) return;
            screen->stopRasterisingDecks();
            const bool anyOpen = screen->m_isShowingSampler[0] || screen->m_isShowingSampler[1];
            // The sampler is removed only if both sides are closed and no new drag has begun,
            // since a drag started during the slide still needs it.
            if (finished && !anyOpen && !screen->m_isPanningSampler[0] && !screen->m_isPanningSampler[1]) screen->removeSamplerView();
            else if (finished && opens && screen->m_samplerViewController) screen->m_samplerViewController->viewDidAppear(true);
            // What the screen shows by then: a tap may have closed the sampler since the release.
            if (const platform::Ref<Sampler> sampler = DJModel::sharedDJModel().sampler()) sampler->setIsShowing(screen->isShowingSampler());
        });
}

// MARK: the bottom bar

double DJTLandscapeViewController::bottomBarHeight() const
{
    // Zero without a bar lets the layout use one formula for both cases.
    return m_bottomBarViewController ? kBottomBarHeight : 0.0;
}

void DJTLandscapeViewController::layoutBottomBar()
{
    const platform::Rect bounds = view()->bounds();
    const double height = bottomBarHeight();
    // Without a bar the placeholder has no height and lies on the bottom edge.
    // edgePullReceivesTouch takes its top as the lower limit of the deck area, so it has to be
    // placed in either case.
    m_bottomBarPlaceholder->setFrame({0, bounds.height - height, bounds.width, height});
    if (m_bottomBarViewController && m_bottomBarViewController->isViewLoaded())
        m_bottomBarViewController->view()->setFrame(m_bottomBarPlaceholder->frame());
}

// Replaces the bar, or removes it when given null. Before the view is loaded the controller is
// only stored, and viewDidLoad shows it later.
void DJTLandscapeViewController::setBottomBarViewController(platform::Ref<platform::ViewController> controller)
{
    if (controller == m_bottomBarViewController) return;
    if (const platform::Ref<platform::ViewController> old = std::move(m_bottomBarViewController)) {
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        old->removeFromParentViewController();
    }
    m_bottomBarViewController = std::move(controller);
    if (isViewLoaded()) showBottomBar();
}

void DJTLandscapeViewController::showBottomBar()
{
    m_bottomBarPlaceholder->setHidden(m_bottomBarViewController != nullptr);
    // A bar that already has a parent is not added a second time, so the method can be called
    // again for the same controller.
    if (m_bottomBarViewController && !m_bottomBarViewController->parentViewController()) {
        addChildViewController(m_bottomBarViewController);
        view()->insertSubviewAbove(m_bottomBarViewController->view(), *m_bottomBarPlaceholder);
    }
    // The bar takes height from the decks, so the whole screen is laid out again and not just the
    // bar.
    layoutViews();
}

// MARK: pulls from the screen's edges and the shadows of dragged decks

namespace {

/// Lets an edge pull have only the touches it may take, and begin only on an open side.
class EdgePullRules final : public platform::Object, public platform::GestureRecognizerDelegate {
public:
    EdgePullRules(platform::Weak<DJTLandscapeViewController> screen, std::size_t side) : _screen(std::move(screen)), _side(side) {}
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer&) override
    {
        // Only a pushed-out deck can be pulled back in from the edge; a side at rest leaves the
        // gesture to others.
        const auto screen = _screen.lock();
        return screen && screen->isShowingSamplerOnSide(_side);
    }
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, platform::Touch& touch) override
    {
        const auto screen = _screen.lock();
        return screen && screen->edgePullReceivesTouch(_side, touch);
    }

private:
    platform::Weak<DJTLandscapeViewController> _screen;
    std::size_t _side;
};

}  // namespace

// Sets up one recognizer for each side on the root view. They stay for the life of the view and
// are held back by their rules instead of being added and removed with the sampler.
void DJTLandscapeViewController::installScreenEdgePulls()
{
    for (std::size_t side = 0; side < 2; ++side) {
        auto& pull = m_samplerScreenEdgePanGestureRecognizer[side];
        pull = platform::make<platform::PanGestureRecognizer>();
        // The recognizer refers to its delegate weakly, so this member is what keeps the rules
        // alive.
        m_edgePullRules[side] = platform::make<EdgePullRules>(platform::Weak<DJTLandscapeViewController>(this), side);
        pull->setDelegate(platform::WeakInterface<platform::GestureRecognizerDelegate>(
            static_cast<EdgePullRules*>(m_edgePullRules[side].get())));
        pull->addTarget(*this, [side](platform::Object& owner, platform::GestureRecognizer& sender) {
            static_cast<DJTLandscapeViewController&>(owner).panSamplerFromEdge(side, static_cast<platform::PanGestureRecognizer&>(sender));
        });
        platform::GestureRecognizer::addToView(pull, *view());
    }
}

// Accepts a touch for one side's pull only near that side's edge, level with the decks, and not on
// a control, so that buttons and pads at the edge still get their taps.
bool DJTLandscapeViewController::edgePullReceivesTouch(std::size_t side, platform::Touch& touch)
{
    if (!hasViews()) return false;
    const platform::Point point = touch.locationInView(view().get());
    const platform::Rect bounds = view()->bounds();
    const bool atEdge = side == 0 ? point.x <= kScreenEdgeWidth : point.x >= bounds.width - kScreenEdgeWidth;
    // Between the strips and the bottom bar, and never a control.
    const bool inDeckArea = point.y >= m_turntableContainer->frame().y && point.y <= m_bottomBarPlaceholder->frame().y;
    const platform::Ref<platform::View> hit = view()->hitTest(point, nullptr);
    return atEdge && inDeckArea && !dynamic_cast<platform::Control*>(hit.get());
}

// Brings a pushed-out deck back as the finger moves inwards, using the same dragging and settling
// steps as the sampler button. Only the offset is reckoned differently: it starts at the full
// width and shrinks.
void DJTLandscapeViewController::panSamplerFromEdge(std::size_t side, platform::PanGestureRecognizer& recognizer)
{
    if (!hasViews()) return;
    // The pushed-out deck comes back as the finger moves inwards.
    const double deckWidth = m_turntableContainer->bounds().width / 2;
    const double x = recognizer.translationInView(view().get()).x;
    // With a width of 512, a finger 100 points in from the left edge gives 512 - 100 = 412 for
    // deck 1. On the right the translation is -100 and gives the same 412 for deck 2. Past the
    // resting place it stops at 0.
    const double offset = std::max(0.0, side == 0 ? deckWidth - x : deckWidth + x);
    switch (recognizer.state()) {
    case platform::GestureRecognizerState::began:
        // A new pull starts without a side in progress; the step below marks its own side if that
        // one is open.
        m_isPanningSampler = {false, false};
        castDragShadows();
        [[fallthrough]];
    case platform::GestureRecognizerState::changed:
        if (!m_isPanningSampler[side]) {
            // The side may have been closed since the gesture began, for instance by a tap on the
            // button. The pull then moves nothing.
            if (!m_isShowingSampler[side]) return;
            m_isPanningSampler[side] = true;
        }
        dragSamplerSide(side, offset);
        break;
    case platform::GestureRecognizerState::ended:
    case platform::GestureRecognizerState::cancelled:
    case platform::GestureRecognizerState::failed:
        // Cancelled and failed gestures are settled like ended ones, so the deck does not stop
        // halfway. A pull that never took hold only undoes the rasterising.
        if (m_isPanningSampler[side]) settleSamplerSide(side, offset, recognizer.velocityInView(view().get()).x);
        else stopRasterisingDecks();
        break;
    default:
        break;
    }
}

// The view of the look now on screen, or null while it is not loaded, so that asking does not load
// it.
platform::Ref<platform::View> DJTLandscapeViewController::currentDeckView(std::size_t index) const
{
    const platform::Ref<platform::ViewController> controller =
        m_isShowingWaveformView && m_waveformViewController[index] ? platform::Ref<platform::ViewController>(m_waveformViewController[index])
                                                                   : platform::Ref<platform::ViewController>(m_turntableViewController[index]);
    return controller && controller->isViewLoaded() ? controller->view() : nullptr;
}

// Prepares the shadows of both decks when a drag begins but leaves them unseen; dragSamplerSide
// raises the opacity as the deck moves.
void DJTLandscapeViewController::castDragShadows()
{
    const auto first = currentDeckView(0);
    if (!first) return;
    const platform::Rect outline = first->bounds();
    for (std::size_t i = 0; i < 2; ++i)
        if (const auto deckView = currentDeckView(i)) {
            const auto layer = deckView->layer();
            layer->setShadowOffset({0, 0});
            layer->setShadowRadius(8);
            // The outline is given outright, so the layer need not work it out from the deck's
            // contents. Taken from the first deck, it serves both, as they have the same size.
            layer->setShadowPath(platform::Path::rect(outline));
            // A rasterised layer is drawn at a scale of 1 unless told otherwise, which would blur
            // the deck on a denser screen.
            layer->setRasterizationScale(platform::Screen::mainScale());
        }
}

// Takes the shadows off, apart from the deck at keptSide while the opposite half is open. An index
// of 2 keeps none. Called within the settling animation, after the flags have their new values.
void DJTLandscapeViewController::liftDragShadows(std::size_t keptSide)
{
    // The deck that stays beside the open half keeps its shadow.
    for (std::size_t i = 0; i < 2; ++i)
        if (const auto deckView = currentDeckView(i); deckView && !(i == keptSide && m_isShowingSampler[1 - i]))
            deckView->layer()->setShadowOpacity(0.0f);
}

void DJTLandscapeViewController::stopRasterisingDecks()
{
    // An earlier drag's settling may end while the other deck is dragged: that one stays rasterised.
    for (std::size_t i = 0; i < 2; ++i)
        if (const auto deckView = currentDeckView(i); deckView && !m_isPanningSampler[i]) deckView->layer()->setShouldRasterize(false);
}
