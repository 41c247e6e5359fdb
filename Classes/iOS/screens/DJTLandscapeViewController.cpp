#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Classes/iOS/decks/QBHorizontalScratchingGestureRecognizer.h"
#include "Classes/iOS/screens/QBTMainViewController.h"

#include "Classes/core/KeySignatureIndexTransformer.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTGLMeetering.h"
#include "Classes/iOS/decks/DJTKeyDisplayView.h"
#include "Classes/iOS/decks/DJTTurntableViewController.h"
#include "Classes/iOS/decks/DJTWaveformViewController.h"
#include "Classes/core/DJTApplicationStateController.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Classes/iOS/decks/DJWaveFormView.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/DisplayLink.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

/// The landscape screen's root view: lays its content out whenever its size changes.
class LandscapeRootView final : public platform::View {
public:
    explicit LandscapeRootView(platform::Weak<DJTLandscapeViewController> controller) : _controller(std::move(controller)) {}
    void layoutSubviews() override
    {
        if (const auto controller = _controller.lock()) controller->layoutViews();
    }

private:
    platform::Weak<DJTLandscapeViewController> _controller;
};

constexpr double kTopBarHeight = 34.0;
/// The deck look the DJ chose last, in the application's user info.
const std::string kShowingWaveformViewKey = "DJTShowingWaveformView";
constexpr double kStripHeight = 62.0;
constexpr double kOverviewHeight = 20.0;
constexpr double kStripGap = 3.0;

platform::Ref<platform::Label> mixerLabel(const std::string& text, double size, double white)
{
    auto label = platform::make<platform::Label>();
    label->setText(text);
    label->setFont(platform::Font::boldSystemFont(size));
    label->setTextColor(platform::Color::white(white));
    label->setTextAlignment(platform::TextAlignment::center);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setOpaque(false);
    return label;
}

/// A fader of the mixer: `vertical` ones are turned upright with their maximum at the top.
platform::Ref<platform::Slider> mixerFader(platform::Point center, platform::Size size, bool vertical, const std::string& knob, float value)
{
    auto slider = platform::make<platform::Slider>(platform::Rect{center.x - size.width / 2, center.y - size.height / 2, size.width, size.height});
    slider->setMinimumValue(0.0f);
    slider->setMaximumValue(1.0f);
    slider->setValue(value);
    const auto thumb = DJTTurntableView::themedImageNamed(knob);
    if (vertical) DJTSliderConfiguration::configureVerticalWithSizeAndKnobImages(*slider, size, thumb, thumb);
    else if (thumb) slider->setThumbImage(thumb, platform::ControlState::normal);
    return slider;
}

/// The groove a vertical fader runs in, with its scale.
platform::Ref<platform::View> faderGroove(platform::Point center, double length)
{
    auto groove = platform::make<platform::View>(platform::Rect{center.x - 3, center.y - length / 2, 6, length});
    groove->setBackgroundColor(platform::Color::white(0.02));
    groove->layer()->setCornerRadius(3);
    groove->layer()->setBorderColor(platform::Color::white(1.0, 0.12));
    groove->layer()->setBorderWidth(1);
    groove->setUserInteractionEnabled(false);
    return groove;
}

/// The skin's background stretched to `size` points at `scale`, one point of it a point of the
/// screen, so that the GL views can take the part behind them.
platform::Ref<platform::Image> backgroundOfSize(platform::Size size, double scale)
{
    const auto skin = DJTTurntableView::themedImageNamed("background.png");
    auto context = platform::GraphicsContext::makeBitmap(std::ceil(size.width * scale), std::ceil(size.height * scale));
    if (!skin || !context) return skin;
    context->scale(scale, scale);
    context->drawImageInRect(*skin, {0, 0, size.width, size.height});
    return context->makeImage(scale);
}

std::string remainingTime(double seconds)
{
    const int whole = static_cast<int>(std::max(0.0, std::ceil(seconds)));
    char text[16];
    std::snprintf(text, sizeof text, "-%d:%02d", whole / 60, whole % 60);
    return text;
}

}  // namespace

const platform::ClassInfo& DJTLandscapeViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTLandscapeViewController>(
        "DJTLandscapeViewController", DJTDisplayLinkViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLandscapeViewController);

DJTLandscapeViewController::DJTLandscapeViewController() = default;

DJTLandscapeViewController::~DJTLandscapeViewController() = default;

void DJTLandscapeViewController::loadView()
{
    auto root = platform::make<LandscapeRootView>(platform::Weak<DJTLandscapeViewController>(this));
    root->setFrame({0.0, 0.0, 1024.0, 768.0});
    root->setBackgroundColor(platform::Color::white(0.07));
    // The first subview is the background the GL views paint behind their drawing.
    m_background = platform::make<platform::ImageView>();
    m_background->setContentMode(platform::ContentMode::scaleToFill);
    root->addSubview(m_background);

    m_topBar = platform::make<platform::View>();
    m_topBar->setTag(kTopBarTag);
    m_topBar->setBackgroundColor(platform::Color::white(0.04));
    root->addSubview(m_topBar);
    for (std::size_t i = 0; i < 2; ++i) {
        m_trackTitle[i] = mixerLabel("", 15, 0.92);
        m_trackTitle[i]->setTextAlignment(i == 0 ? platform::TextAlignment::left : platform::TextAlignment::right);
        m_trackTime[i] = mixerLabel("", 17, 0.92);
        m_trackTime[i]->setTextAlignment(i == 0 ? platform::TextAlignment::right : platform::TextAlignment::left);
        m_topBar->addSubview(m_trackTitle[i]);
        m_topBar->addSubview(m_trackTime[i]);
    }

    for (std::size_t i = 0; i < 2; ++i) {
        m_waveForm[i] = platform::make<DJWaveFormView>(platform::Rect{0, 0, 1024, kStripHeight});
        m_waveForm[i]->setTag(static_cast<std::int64_t>(i + 1));
        root->addSubview(m_waveForm[i]);
        m_overview[i] = platform::make<DJWaveFormView>(platform::Rect{0, 0, 1024, kOverviewHeight});
        m_overview[i]->setTag(static_cast<std::int64_t>(i + 1));
        root->addSubview(m_overview[i]);
    }

    m_turntableContainer = platform::make<platform::View>();
    m_turntableContainer->setTag(kTurntableContainerTag);
    m_turntableContainer->setBackgroundColor(platform::Color::clearColor());
    m_turntableContainer->setOpaque(false);
    root->addSubview(m_turntableContainer);

    m_mixer = platform::make<platform::View>(platform::Rect{0, 0, kMixerWidth, 560});
    m_mixer->setBackgroundColor(platform::Color::white(0.1));
    m_mixer->layer()->setBorderColor(platform::Color::white(1.0, 0.08));
    m_mixer->layer()->setBorderWidth(1);
    root->addSubview(m_mixer);
    buildMixer(*m_mixer);
    setView(root);
}

void DJTLandscapeViewController::buildMixer(platform::View& mixer)
{
    const double middle = kMixerWidth / 2;
    const char* rows[] = {"GAIN", "HI", "MID", "LOW", "FILTER"};
    for (std::size_t row = 0; row < 5; ++row) {
        auto label = mixerLabel(rows[row], 10, 0.55);
        label->setFrame({middle - 22, 46.0 + 36.0 * static_cast<double>(row), 44, 16});
        mixer.addSubview(label);
    }
    for (std::size_t index = 0; index < 2; ++index) buildChannel(mixer, index);
    // Between the keys: the deck look, turntables or waveforms.
    m_deckLookButton = platform::make<platform::Button>(platform::Rect{middle - 28, 4, 56, 34});
    m_deckLookButton->setTag(kDeckLookTag);
    using namespace platform::ControlState;
    m_deckLookButton->setImage(DJTTurntableView::themedImageNamed("button-waveform.png"), normal);
    m_deckLookButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-pressed.png"), highlighted);
    m_deckLookButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-active.png"), selected);
    m_deckLookButton->setImage(DJTTurntableView::themedImageNamed("button-waveform-active-pressed.png"), selected | highlighted);
    m_deckLookButton->imageView()->setContentMode(platform::ContentMode::scaleAspectFit);
    m_deckLookButton->addTarget(*this, &DJTLandscapeViewController::a_toggleWaveformView, platform::ControlEvent::touchUpInside);
    mixer.addSubview(m_deckLookButton);
    // The crossfader at the bottom, with the channels' numbers at its ends.
    m_crossfader = mixerFader({middle, 520}, {kMixerWidth - 40, 40}, false, "crossfader-knob.png", 0.5f);
    m_crossfader->setTag(kCrossfaderTag);
    m_crossfader->setMinimumTrackImage(DJTTurntableView::themedImageNamed("crossfader.png"), platform::ControlState::normal);
    m_crossfader->setMaximumTrackImage(DJTTurntableView::themedImageNamed("crossfader.png"), platform::ControlState::normal);
    mixer.addSubview(m_crossfader);
    m_channelControls.push_back({"mixer.crossfade", m_crossfader});
    for (std::size_t index = 0; index < 2; ++index) {
        auto number = mixerLabel(index == 0 ? "1" : "2", 13, 0.6);
        number->setFrame({index == 0 ? 4.0 : kMixerWidth - 20.0, 510, 16, 20});
        mixer.addSubview(number);
    }
    for (const ChannelControl& control : m_channelControls) {
        control.slider->addTarget(
            *this,
            [key = control.key](platform::Object&, platform::Control& sender, platform::Event*) {
                DJTControlModelValue::setFraction(key, static_cast<platform::Slider&>(sender).value());
            },
            platform::ControlEvent::valueChanged);
    }
}

void DJTLandscapeViewController::buildChannel(platform::View& mixer, std::size_t index)
{
    const std::string deck = "turntable" + std::to_string(index + 1) + ".";
    const double center = index == 0 ? kMixerWidth * 0.25 - 6 : kMixerWidth * 0.75 + 6;
    // The key of the deck over its channel, the key panel a tap away (its arrow pointing up).
    auto key = platform::make<DJTKeyDisplayView>(platform::Rect{center - 36, 8, 72, 26});
    key->setTag(index == 0 ? kKeyDisplay1Tag : kKeyDisplay2Tag);
    key->setTurntableNumber(static_cast<std::int32_t>(index + 1));
    key->setPopoverArrowDirection(1);
    key->clefView()->setImage(DJTTurntableView::themedImageNamed("icon-clef.png"));
    key->clefView()->setHighlightedImage(DJTTurntableView::themedImageNamed("icon-clef-active.png"));
    key->keyLabelView()->setFont(platform::Font::systemFont(22));
    key->keyLabelView()->setTextColor(platform::Color::hsb(0.6111, 0.2, 0.4, 1.0));
    key->keyLabelView()->setHighlightedTextColor(platform::Color::white(1.0));
    key->setBackgroundColor(platform::Color::white(0.03));
    key->layer()->setCornerRadius(4);
    key->setKey("");
    mixer.addSubview(key);
    m_keyDisplay[index] = key;

    const char* keys[] = {"gain", "highEQ", "midEQ", "lowEQ", "filter"};
    for (std::size_t row = 0; row < 5; ++row) {
        auto knob = mixerFader({center, 54.0 + 36.0 * static_cast<double>(row)}, {76, 30}, false, "metering-knob.png", 0.5f);
        mixer.addSubview(knob);
        m_channelControls.push_back({deck + keys[row], knob});
    }

    const platform::Point faderCenter{center, 344};
    mixer.addSubview(faderGroove(faderCenter, 190));
    auto fader = mixerFader(faderCenter, {48, 210}, true, "fader-knob.png", 1.0f);
    fader->setTag(index == 0 ? kChannelFader1Tag : kChannelFader2Tag);
    mixer.addSubview(fader);
    m_channelControls.push_back({"mixer.lineVolume" + std::to_string(index + 1), fader});

    m_meetering[index] = platform::make<DJTGLMeetering>(
        platform::Rect{kMixerWidth / 2 + (index == 0 ? -17.0 : 5.0), 249, 12, 190});
    mixer.addSubview(m_meetering[index]);

    auto preCue = platform::make<platform::Button>(platform::Rect{center - 32, 450, 64, 44});
    preCue->setTag(index == 0 ? kPreCue1Tag : kPreCue2Tag);
    preCue->setImage(DJTTurntableView::themedImageNamed("button-precue.png"), platform::ControlState::normal);
    preCue->setImage(DJTTurntableView::themedImageNamed("button-precue-active.png"), platform::ControlState::selected);
    preCue->addTarget(
        *this,
        [key = "mixer.monitorActive" + std::to_string(index + 1)](platform::Object&, platform::Control&, platform::Event*) { DJTControlModelValue::trigger(key); },
        platform::ControlEvent::touchDown);
    mixer.addSubview(preCue);
    m_preCue[index] = preCue;
}

void DJTLandscapeViewController::viewDidLoad()
{
    DJTDisplayLinkViewController::viewDidLoad();
    if (QBDeviceInfo::supportsKeyLock()) m_keyDetectorEnabled = platform::Defaults::standard().boolSetting("DJKeyDetectorEnabled");
    for (std::size_t i = 0; i < 2; ++i) {
        const auto number = static_cast<std::int32_t>(i + 1);
        m_turntableViewController[i] = platform::make<DJTTurntableViewController>(number, 0);
        addChildViewController(m_turntableViewController[i]);
        m_turntableContainer->addSubview(m_turntableViewController[i]->view());
        for (const auto& strip : {m_waveForm[i], m_overview[i]}) {
            strip->setBackgroundImageView(m_background);
            strip->awakeFromNib();
        }
        m_waveForm[i]->setTypeForTurntableNr(1, number);
        m_overview[i]->setTypeForTurntableNr(2, number);
        m_meetering[i]->setBackgroundImageView(m_background);
        m_meetering[i]->awakeFromNib();
    }
    showWaveformViewAnimated(
        DJTApplicationStateController::applicationUserInfo()->objectForKey(kShowingWaveformViewKey).toBool(), false);
    layoutViews();
}

void DJTLandscapeViewController::layoutViews()
{
    if (!isViewLoaded()) return;
    const platform::Rect bounds = view()->bounds();
    const double width = bounds.width, height = bounds.height;
    // Before the GL views move: a view whose frame changes takes its part of the new one.
    if (m_background->frame() != bounds || !m_background->image()) {
        m_background->setImage(backgroundOfSize(bounds.size(), platform::Screen::mainScale()));
        m_background->setFrame(bounds);
    }
    m_topBar->setFrame({0, 0, width, kTopBarHeight});
    for (std::size_t i = 0; i < 2; ++i) {
        const double half = width / 2;
        m_trackTitle[i]->setFrame({i == 0 ? 10.0 : half + 90.0, 0, half - 100.0, kTopBarHeight});
        m_trackTime[i]->setFrame({i == 0 ? half - 88.0 : half + 8.0, 0, 80, kTopBarHeight});
        const double top = kTopBarHeight + kStripGap + (kStripHeight + kOverviewHeight + 2 * kStripGap) * static_cast<double>(i);
        m_waveForm[i]->setFrame({4, top, width - 8, kStripHeight});
        m_overview[i]->setFrame({4, top + kStripHeight + 1, width - 8, kOverviewHeight});
    }
    const double decksTop = kTopBarHeight + 2 * (kStripHeight + kOverviewHeight + 2 * kStripGap);
    const double deckHeight = height - decksTop;
    const platform::Size deck = DJTTurntableViewController::kDeckSize;
    // The decks shrink together when the window is too narrow for both and the mixer.
    const double scale = std::min({1.0, (width - kMixerWidth) / (2 * deck.width), deckHeight / deck.height});
    const double mixerWidth = width - 2 * deck.width * scale;
    m_turntableContainer->setFrame({0, decksTop, width, deckHeight});
    for (std::size_t i = 0; i < 2; ++i)
        for (const platform::Ref<platform::ViewController> controller :
             {platform::Ref<platform::ViewController>(m_turntableViewController[i]), platform::Ref<platform::ViewController>(m_waveformViewController[i])}) {
            if (!controller || !controller->isViewLoaded()) continue;
            const platform::Ref<platform::View> deckView = controller->view();
            deckView->setTransform(platform::AffineTransform::scale(scale, scale));
            const double x = i == 0 ? deck.width * scale / 2 : width - deck.width * scale / 2;
            deckView->setCenter({x, deck.height * scale / 2 + 4});
        }
    const double mixerScale = std::min(1.0, mixerWidth / kMixerWidth);
    m_mixer->setTransform(platform::AffineTransform::scale(mixerScale, mixerScale));
    m_mixer->setCenter({width / 2, decksTop + 4 + 560 * mixerScale / 2});
}

void DJTLandscapeViewController::viewWillAppear(bool animated)
{
    _currentUpdateValue = 0;
    layoutViews();
    // A finger along a strip scratches its deck; the root drives the deck (strips carry their
    // deck's number as tag).
    for (auto parent = parentViewController(); parent && !m_stripScratching[0]; parent = parent->parentViewController())
        if (auto* root = dynamic_cast<QBTMainViewController*>(parent.get()))
            for (std::size_t i = 0; i < 2; ++i) {
                m_stripScratching[i] = platform::make<QBHorizontalScratchingGestureRecognizer>(root);
                platform::GestureRecognizer::addToView(m_stripScratching[i], *m_waveForm[i]);
            }
    for (const auto& controller : m_turntableViewController)
        if (controller) controller->parentWillAppear(animated);
    if (m_isShowingWaveformView)
        for (const auto& controller : m_waveformViewController) controller->viewWillAppear(animated);
    DJTDisplayLinkViewController::viewWillAppear(animated);
}

void DJTLandscapeViewController::viewDidAppear(bool animated)
{
    _currentUpdateValue = 0;
    for (const auto& meter : m_meetering) meter->setNeedsRedraw(true);
    if (m_isShowingWaveformView)
        for (const auto& controller : m_waveformViewController) controller->viewDidAppear(animated);
    DJTDisplayLinkViewController::viewDidAppear(animated);
}

void DJTLandscapeViewController::viewWillDisappear(bool animated)
{
    if (m_isShowingWaveformView)
        for (const auto& controller : m_waveformViewController) controller->viewWillDisappear(animated);
    DJTDisplayLinkViewController::viewWillDisappear(animated);
}

void DJTLandscapeViewController::followModel()
{
    DJModel& model = DJModel::sharedDJModel();
    for (std::size_t i = 0; i < 2; ++i) {
        const auto deck = model.turntableNumber(static_cast<std::int32_t>(i + 1));
        if (!deck) continue;
        m_meetering[i]->setLeftValue(deck->leftMeter());
        m_meetering[i]->setRightValue(deck->rightMeter());
        const auto song = deck->song();
        const bool loaded = song && song->loadingSuccess();
        const auto track = song ? song->track() : nullptr;
        std::string title = loaded && track ? track->name() : std::string(deck->loading() ? "Loading…" : "");
        if (loaded && track && !track->artist().empty()) title += "  —  " + track->artist();
        if (m_trackTitle[i]->text() != title) m_trackTitle[i]->setText(title);
        const std::string time = loaded ? remainingTime(song->duration() - deck->currentAudioTime()) : std::string();
        if (m_trackTime[i]->text() != time) m_trackTime[i]->setText(time);
        const std::int32_t keyIndex = loaded ? deck->displayKeyIndex() : -1;
        m_keyDisplay[i]->setKey(keyIndex >= 0 ? KeySignatureIndexTransformer::keyName(keyIndex, false) : std::string());
        // The key displays show only while keys are detected.
        if (m_keyDetectorEnabled) {
            const bool hidden = !m_keyDetectorEnabled->value();
            if (m_keyDisplay[i]->isHidden() != hidden) m_keyDisplay[i]->setHidden(hidden);
        }
    }
}

void DJTLandscapeViewController::drawDeck(std::size_t index, platform::DisplayLink* link)
{
    if (m_isShowingWaveformView && m_waveformViewController[index]) {
        m_waveformViewController[index]->willDraw(link);
        m_waveformViewController[index]->displayLinkCallback(link);
    } else if (m_turntableViewController[index]) {
        m_turntableViewController[index]->displayLinkCallback(link);
    }
    for (const auto& strip : {m_waveForm[index], m_overview[index]}) {
        strip->willDraw(link);
        strip->updateDrawing();
    }
    m_meetering[index]->updateDrawing();
}

void DJTLandscapeViewController::displayLinkCallback(platform::DisplayLink* link)
{
    if (!isViewLoaded()) return;
    platform::Transaction::begin();
    platform::Transaction::setDisableActions(true);
    followModel();
    const std::int32_t phase = _currentUpdateValue;
    if (phase == 0 || phase == 1) drawDeck(0, link);
    if (phase == 0 || phase == 2) drawDeck(1, link);
    if (!isUsingOptimized120FPS()) _currentUpdateValue = phase == 2 ? 1 : 2;
    platform::Transaction::commit();
}

void DJTLandscapeViewController::displayLinkFlush()
{
    for (std::size_t i = 0; i < 2; ++i) {
        m_waveForm[i]->flush();
        m_overview[i]->flush();
        m_meetering[i]->flush();
        if (m_waveformViewController[i]) m_waveformViewController[i]->displayLinkFlush();
    }
}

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

const platform::Ref<DJTKeyDisplayView>& DJTLandscapeViewController::keyDisplay(std::int32_t turntable) const
{
    return m_keyDisplay[turntable == 2 ? 1 : 0];
}

platform::Ref<platform::View> DJTLandscapeViewController::viewWithTag(std::int64_t tag)
{
    return view()->viewWithTag(tag);
}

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

void DJTLandscapeViewController::showWaveformViewAnimated(bool show, bool)
{
    if (!isViewLoaded() || (show == m_isShowingWaveformView && (!show || m_waveformViewController[0]))) return;
    const bool onScreen = static_cast<bool>(view()->window());
    for (std::size_t i = 0; i < 2; ++i) {
        const auto number = static_cast<std::int32_t>(i + 1);
        if (show && !m_waveformViewController[i]) m_waveformViewController[i] = platform::make<DJTWaveformViewController>(number, 0);
        // The waveform look takes the turntable's place in the deck area.
        const platform::Ref<platform::ViewController> coming =
            show ? platform::Ref<platform::ViewController>(m_waveformViewController[i]) : platform::Ref<platform::ViewController>(m_turntableViewController[i]);
        const platform::Ref<platform::ViewController> going =
            show ? platform::Ref<platform::ViewController>(m_turntableViewController[i]) : platform::Ref<platform::ViewController>(m_waveformViewController[i]);
        if (going && going->isViewLoaded() && going->view()->superview()) {
            if (onScreen) going->viewWillDisappear(false);
            going->view()->removeFromSuperview();
            going->removeFromParentViewController();
            if (onScreen) going->viewDidDisappear(false);
        }
        if (coming) {
            addChildViewController(coming);
            m_turntableContainer->insertSubview(coming->view(), i);
            if (onScreen) coming->viewWillAppear(false);
            if (onScreen) coming->viewDidAppear(false);
        }
    }
    m_isShowingWaveformView = show;
    m_deckLookButton->setSelected(show);
    DJTApplicationStateController::applicationUserInfo()->setObjectForKey(platform::Value(show), kShowingWaveformViewKey);
    _currentUpdateValue = 0;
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

void DJTLandscapeViewController::showSamplerAnimated(bool, bool)
{
    // The sampler slide is not on this screen yet.
}

platform::Ref<platform::View> DJTLandscapeViewController::settingsButton()
{
    return nullptr;
}
