#include "Classes/iOS/decks/DJTTurntableViewController.h"

#include "Classes/decks/SongProcessor.h"
#include "Classes/iOS/decks/DJTVinyl.h"
#include "Platform/Foundation/Data.h"

#include "Classes/decks/QBScratchingController.h"
#include "Classes/decks/QBScratchingEvent.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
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

constexpr std::int64_t kBPMLabelTag = 401;
constexpr std::int64_t kTempoSliderTag = 403;
constexpr std::int64_t kLibraryButtonTag = 409;
constexpr std::int64_t kPlayButtonTag = 410;
constexpr std::int64_t kCueButtonTag = 411;
constexpr std::int64_t kSyncButtonTag = 412;
/// Seconds of audio a control step of a scratching hand moves.
constexpr double kSecondsPerScratchStep = 0.0125;
/// Seconds of audio a wheel notch nudges the deck by, spread over the bend's window.
constexpr double kSecondsPerJogStep = 0.02;

platform::Ref<platform::Button> deckButton(const std::string& title, platform::Rect frame, std::int64_t tag)
{
    auto button = platform::make<platform::Button>(frame);
    button->setTag(tag);
    using namespace platform::ControlState;
    button->setBackgroundImage(DJTTurntableView::themedImageNamed("button-blank.png"), normal);
    button->setBackgroundImage(DJTTurntableView::themedImageNamed("button-blank-pressed.png"), highlighted);
    button->setBackgroundImage(DJTTurntableView::themedImageNamed("button-blank-active.png"), selected);
    button->setBackgroundImage(DJTTurntableView::themedImageNamed("button-blank-active-pressed.png"), selected | highlighted);
    button->setTitle(title, normal);
    button->setTitleColor(platform::Color::white(0.85), normal);
    button->setTitleColor(platform::Color::whiteColor(), selected);
    button->titleLabel()->setFont(platform::Font::boldSystemFont(17));
    return button;
}

platform::Ref<platform::Label> deckLabel(platform::Rect frame, double size, bool bold)
{
    auto label = platform::make<platform::Label>(frame);
    label->setFont(bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size));
    label->setTextColor(platform::Color::white(0.92));
    label->setTextAlignment(platform::TextAlignment::center);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setOpaque(false);
    return label;
}

void setTextIfChanged(platform::Label& label, const std::string& text)
{
    if (label.text() != text) label.setText(text);
}

}  // namespace

const platform::ClassInfo& DJTTurntableViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTTurntableViewController>(
        "DJTTurntableViewController", DJTAbstractDeckToolViewController::staticClassInfo());
    return info;
}

DJTTurntableViewController::DJTTurntableViewController(std::int32_t turntableNumber, std::int32_t viewMode)
    : DJTAbstractDeckToolViewController(turntableNumber, viewMode)
{
}

DJTTurntableViewController::~DJTTurntableViewController() = default;

std::string DJTTurntableViewController::keyPath(std::string_view key) const
{
    return "turntable" + std::to_string(turntableNumber()) + "." + std::string(key);
}

void DJTTurntableViewController::loadView()
{
    const bool left = turntableNumber() != 2;
    auto view = platform::make<platform::View>(platform::Rect{0.0, 0.0, kDeckSize.width, kDeckSize.height});
    view->setBackgroundColor(platform::Color::clearColor());
    view->setOpaque(false);
    // The first subview is the background the meters and strips take their texture from.
    m_background = platform::make<platform::ImageView>(
        DJTTurntableView::themedImageNamed(left ? "background-turntable-left.png" : "background-turntable-right.png"));
    m_background->setFrame({0.0, 0.0, kDeckSize.width, kDeckSize.height});
    view->addSubview(m_background);

    // The tempo column on the outer side, the record player towards the mixer.
    const double column = left ? 0.0 : kDeckSize.width - 72.0;
    const double player = left ? 74.0 : 6.0;
    m_turntableView = platform::make<DJScratchingInterface>(platform::Rect{player, 4.0, 420.0, 440.0});
    m_turntableView->setBackgroundColor(platform::Color::clearColor());
    m_turntableView->setOpaque(false);
    view->addSubview(m_turntableView);

    m_bpmLabel = deckLabel({column, 8.0, 72.0, 26.0}, 21, true);
    m_bpmLabel->setTag(kBPMLabelTag);
    view->addSubview(m_bpmLabel);
    m_tempoLabel = deckLabel({column, 34.0, 72.0, 18.0}, 13, false);
    m_tempoLabel->setTextColor(platform::Color::white(0.6));
    view->addSubview(m_tempoLabel);
    // The tempo slider runs in the skin's track, its middle the song's own tempo.
    auto track = platform::make<platform::ImageView>(DJTTurntableView::themedImageNamed("speed-slider.png"));
    track->setFrame({column + 16.0, 90.0, 40.0, 330.0});
    track->setUserInteractionEnabled(false);
    view->addSubview(track);
    m_tempoSlider = platform::make<platform::Slider>(platform::Rect{column, 80.0, 72.0, 360.0});
    m_tempoSlider->setTag(kTempoSliderTag);
    m_tempoSlider->setMinimumValue(0.0f);
    m_tempoSlider->setMaximumValue(1.0f);
    m_tempoSlider->setValue(0.5f);
    const auto knob = DJTTurntableView::themedImageNamed("fader-knob.png");
    DJTSliderConfiguration::configureVerticalWithSizeAndKnobImages(*m_tempoSlider, {52.0, 340.0}, knob, knob);
    view->addSubview(m_tempoSlider);

    const double buttons = player + 18.0;
    m_cueButton = deckButton("CUE", {buttons, 466.0, 120.0, 64.0}, kCueButtonTag);
    m_playButton = deckButton("\u25B6  PLAY", {buttons + 132.0, 466.0, 120.0, 64.0}, kPlayButtonTag);
    m_syncButton = deckButton("SYNC", {buttons + 264.0, 466.0, 120.0, 64.0}, kSyncButtonTag);
    for (const auto& button : {m_cueButton, m_playButton, m_syncButton}) view->addSubview(button);
    setView(view);
}

void DJTTurntableViewController::viewDidLoad()
{
    const std::int32_t type = DJTTurntableViewConfigs::typeForViewMode(viewMode());
    m_turntableView->loadWithConfigurationForTurntable(DJTTurntableViewConfigs::turntableViewConfigsForType(type),
                                                       DJModel::sharedDJModel().turntableNumber(turntableNumber()));
    m_turntableView->setDelegate(this);

    const auto& configs = *m_turntableView->configs();
    if (configs.hasLoadButton) {
        const auto image = DJTTurntableView::themedImageNamed("button-addsong.png");
        const platform::Size size = image ? image->size() : platform::Size{64.0, 48.0};
        m_libraryButton = platform::make<DJTLibraryButton>(platform::Rect{std::round(configs.loadButtonPosition.x - size.width / 2),
                                                                          std::round(configs.loadButtonPosition.y - size.height / 2),
                                                                          size.width, size.height});
        m_libraryButton->setImage(image, platform::ControlState::normal);
        m_libraryButton->setImage(DJTTurntableView::themedImageNamed("button-addsong-pressed.png"), platform::ControlState::highlighted);
        m_libraryButton->setTag(kLibraryButtonTag);
        m_libraryButton->setTurntableNumber(turntableNumber());
        m_libraryButton->setOpaque(false);
        const auto glow = m_libraryButton->layer();
        glow->setShadowColor(platform::Color::hsb(0.611, 0.1, 0.9, 0.8));
        glow->setShadowOffset({0.0, 0.0});
        glow->setShadowRadius(4.0);
        glow->setShadowPath(platform::Path::ellipse(m_libraryButton->bounds().insetBy(3.0, 3.0)));
        glow->setShadowOpacity(0.0f);
        m_libraryButton->addTarget(*this, &DJTTurntableViewController::a_chooseTrack, platform::ControlEvent::touchUpInside);
        m_turntableView->addSubview(m_libraryButton);
    }

    m_playButton->addTarget(*this, &DJTTurntableViewController::a_playPause, platform::ControlEvent::touchDown);
    m_cueButton->addTarget(
        *this, [](platform::Object& self, platform::Control& sender, platform::Event*) { static_cast<DJTTurntableViewController&>(self).a_cue(sender, true); },
        platform::ControlEvent::touchDown);
    m_cueButton->addTarget(
        *this, [](platform::Object& self, platform::Control& sender, platform::Event*) { static_cast<DJTTurntableViewController&>(self).a_cue(sender, false); },
        platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside | platform::ControlEvent::touchCancel);
    m_syncButton->addTarget(*this, &DJTTurntableViewController::a_sync, platform::ControlEvent::touchDown);
    m_tempoSlider->addTarget(*this, &DJTTurntableViewController::a_tempoChanged, platform::ControlEvent::valueChanged);
    m_tempoSlider->addTarget(
        *this, [](platform::Object& self, platform::Control&, platform::Event*) { static_cast<DJTTurntableViewController&>(self).m_tempoTouched = true; },
        platform::ControlEvent::touchDown);
    m_tempoSlider->addTarget(
        *this, [](platform::Object& self, platform::Control&, platform::Event*) { static_cast<DJTTurntableViewController&>(self).m_tempoTouched = false; },
        platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside | platform::ControlEvent::touchCancel);
    followDeckState();
}

platform::Ref<platform::View> DJTTurntableViewController::libraryButton() const
{
    if (m_libraryButton) return m_libraryButton;
    return isViewLoaded() ? const_cast<DJTTurntableViewController*>(this)->view()->viewWithTag(kLibraryButtonTag) : nullptr;
}

platform::Rect DJTTurntableViewController::libraryButtonRectForTurntableNrInView(std::int32_t, const platform::View* view) const
{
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
    if (!deck || !m_turntableView) return;
    const auto song = deck->song();
    followRecord(song.get());
    m_turntableView->setLoading(deck->loading());
    m_turntableView->setLoaded(song && song->loadingSuccess());
    if (m_playButton->isSelected() != deck->isPlaying()) m_playButton->setSelected(deck->isPlaying());
    if (m_syncButton->isSelected() != deck->isBPMSynced()) m_syncButton->setSelected(deck->isBPMSynced());
    const float bpm = song && song->loadingSuccess() ? deck->displayBPM() : 0.0f;
    char text[32];
    if (bpm > 0.0f) std::snprintf(text, sizeof text, "%.1f", bpm);
    else std::snprintf(text, sizeof text, "--");
    setTextIfChanged(*m_bpmLabel, text);
    const float tempo = deck->masterSpeed();
    std::snprintf(text, sizeof text, "%+.1f%%", (tempo - 1.0f) * 100.0f);
    setTextIfChanged(*m_tempoLabel, text);
}

void DJTTurntableViewController::followRecord(Song* song)
{
    const platform::Ref<DJTVinyl>& vinyl = m_turntableView->vinyl();
    if (!vinyl) return;
    if (song != m_recordSong) {
        m_recordSong = song;
        m_recordHasGrooves = false;
        const auto track = song ? song->track() : nullptr;
        const double side = m_turntableView->vinylWidth();
        vinyl->setArtwork(track ? track->artworkImageWithSize({side, side}) : nullptr);
        vinyl->setCurrentWaveformData(nullptr);
    }
    // The grooves once the track's loudness is analysed.
    if (m_recordHasGrooves || !song || !song->loadingSuccess()) return;
    const auto processor = song->processor(Song::kWaveInfo);
    if (!processor) return;
    const platform::ValueDictionary& info = processor->processedAnalyzeInfo();
    const auto normalized = info.find("lowRateWaveSamplesAreNormalized");
    const auto samples = info.find("lowRateWaveSamples");
    if (normalized == info.end() || !normalized->second.toBool() || samples == info.end()) return;
    const platform::Data& bytes = samples->second.asData();
    vinyl->setCurrentWaveformData(std::make_shared<const std::vector<std::uint8_t>>(bytes.bytes(), bytes.bytes() + bytes.length()));
    m_recordHasGrooves = true;
}

void DJTTurntableViewController::displayLinkCallback(platform::DisplayLink*)
{
    if (!isViewLoaded()) return;
    followDeckState();
    m_turntableView->updateDrawing();
    if (m_libraryButton)
        m_libraryButton->updateGlow(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void DJTTurntableViewController::parentWillAppear(bool)
{
    if (isViewLoaded()) displayLinkCallback(nullptr);
}

void DJTTurntableViewController::a_playPause(platform::Control&)
{
    DJTControlModelValue::trigger(keyPath("playPause"));
}

void DJTTurntableViewController::a_cue(platform::Control&, bool down)
{
    DJTControlModelValue::set(keyPath("cuePositionOrJumpConsideringPlayState1"), down ? 127.0 : 0.0);
}

void DJTTurntableViewController::a_sync(platform::Control&)
{
    DJTControlModelValue::trigger(keyPath("bpmSync"));
}

void DJTTurntableViewController::a_tempoChanged(platform::Control& sender)
{
    // The slider's top is the fastest, as on a deck's pitch fader turned round.
    DJTControlModelValue::setFraction(keyPath("speed"), static_cast<platform::Slider&>(sender).value());
}

void DJTTurntableViewController::a_chooseTrack(platform::Control&)
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(turntableNumber());
    if (!deck) return;
    DJTPellucor& library = DJTPellucor::defaultLibrary();
    library.chooseTrack(*this, libraryButtonRectForTurntableNrInView(turntableNumber(), view().get()), 15, *deck,
                        library.currentMediaType());
}

void DJTTurntableViewController::sendScratchingMode(bool down)
{
    QBMidiTurntable* node = QBMidiModel::applicationMidiModel().midiTurntableNumber(turntableNumber());
    if (!node) return;
    QBScratchingController& scratching = node->scratchingController();
    if (down) {
        m_scratchSteps = 0.0;
        scratching.startScratching();
        QBScratchingEvent event = QBScratchingEvent::event();
        event.midiValue = 127.0;
        event.rotaryAcceleration = 0.58f;
        scratching.newScratchingEvent(event);
    } else {
        scratching.endScratching();
    }
}

void DJTTurntableViewController::sendScratchingWheelMove(double steps)
{
    QBMidiTurntable* node = QBMidiModel::applicationMidiModel().midiTurntableNumber(turntableNumber());
    if (!node) return;
    m_scratchSteps += steps;
    QBScratchingEvent event = QBScratchingEvent::event();
    event.midiValue = steps;
    event.position = m_scratchSteps * kSecondsPerScratchStep;
    event.rotaryAcceleration = 0.58f;
    node->scratchingController().newScratchingEvent(event);
}

void DJTTurntableViewController::scratchingBegan(DJScratchingInterface&)
{
    sendScratchingMode(true);
}

void DJTTurntableViewController::scratchingMovedByAngle(DJScratchingInterface&, float angle)
{
    sendScratchingWheelMove(angle * kScratchStepsPerDegree);
}

void DJTTurntableViewController::scratchingEnded(DJScratchingInterface&)
{
    sendScratchingMode(false);
}

void DJTTurntableViewController::scratchingChangedMultitouch(DJScratchingInterface&, bool multitouch)
{
    DJTControlModelValue::set("application.modifier", multitouch ? 127.0 : 0.0);
}

void DJTTurntableViewController::scratchingJogged(DJScratchingInterface&, double steps)
{
    QBMidiTurntable* node = QBMidiModel::applicationMidiModel().midiTurntableNumber(turntableNumber());
    if (!node) return;
    m_jogSteps += steps;
    QBScratchingEvent event = QBScratchingEvent::event();
    event.midiValue = steps;
    event.position = m_jogSteps * kSecondsPerJogStep;
    node->scratchingController().newPitchBendEvent(event);
}
