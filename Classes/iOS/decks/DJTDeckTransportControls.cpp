/*
 * Creates the tempo column and the CUE, PLAY and SYNC buttons of one deck, or finds them by tag in
 * a ready-made view, and links them to that deck. Input goes out through the `a_` methods, which
 * write control-model values under a key path built from the deck's number and leave the controls'
 * look alone. The result comes back separately: `followDeckState` reads the deck from the shared
 * `DJModel` and updates what differs. A button therefore shows what the deck does, not what was
 * pressed, and changes when `followDeckState` next runs.
 */
#include "Classes/iOS/decks/DJTDeckTransportControls.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/decks/DJTTurntableView.h"
#include "Classes/iOS/kit/DJTBPMLabel.h"
#include "Classes/iOS/kit/DJTControlModelValue.h"
#include "Classes/iOS/kit/DJTSliderConfiguration.h"
#include "Classes/iOS/kit/DJTSyncButton.h"
#include "Classes/model/DJModel.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"

#include <cstdio>

const platform::ClassInfo& DJTDeckTransportControls::staticClassInfo()
{
    // Built on the first call and shared by later ones, so it does not depend on the order in
    // which other files' statics are initialised.
    static const auto info = platform::ClassInfo::describe<DJTDeckTransportControls>("DJTDeckTransportControls", platform::Object::staticClassInfo());
    return info;
}

namespace {

void setTextIfChanged(platform::Label& label, const std::string& text)
{
    if (label.text() != text) label.setText(text);
}

/// The view of `view` tagged `tag` when it is a `T`; none for tag 0.
template <class T>
platform::Ref<T> tagged(platform::View& view, std::int64_t tag)
{
    // Optional tags in `Tags` default to 0, so 0 means the control is absent and must not be
    // looked up. A view of another class also gives null, through the cast.
    return tag != 0 ? platform::dynamicRefCast<T>(view.viewWithTag(tag)) : nullptr;
}

}  // namespace

platform::Ref<platform::Button> DJTDeckTransportControls::deckButton(const std::string& title, platform::Rect frame, std::int64_t tag)
{
    auto button = platform::make<platform::Button>(frame);
    button->setTag(tag);
    button->setTitle(title, platform::ControlState::normal);
    styleDeckButton(*button);
    return button;
}

// `selected | highlighted` is a state of its own: without its image a lit button would have no
// pressed look of its own. Selection comes from `followDeckState`, highlighting from the touch.
void DJTDeckTransportControls::styleDeckButton(platform::Button& button)
{
    using namespace platform::ControlState;
    button.setBackgroundImage(DJTTurntableView::themedImageNamed("button-blank.png"), normal);
    button.setBackgroundImage(DJTTurntableView::themedImageNamed("button-blank-pressed.png"), highlighted);
    button.setBackgroundImage(DJTTurntableView::themedImageNamed("button-blank-active.png"), selected);
    button.setBackgroundImage(DJTTurntableView::themedImageNamed("button-blank-active-pressed.png"), selected | highlighted);
    button.setTitleColor(platform::Color::white(0.85), normal);
    button.setTitleColor(platform::Color::whiteColor(), selected);
    button.titleLabel()->setFont(platform::Font::boldSystemFont(17));
}

platform::Ref<platform::Label> DJTDeckTransportControls::deckLabel(platform::Rect frame, double size, bool bold)
{
    auto label = platform::make<platform::Label>(frame);
    styleDeckLabel(*label, size, bold);
    return label;
}

void DJTDeckTransportControls::styleDeckLabel(platform::Label& label, double size, bool bold)
{
    label.setFont(bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size));
    label.setTextColor(platform::Color::white(0.92));
    label.setTextAlignment(platform::TextAlignment::center);
    label.setBackgroundColor(platform::Color::clearColor());
    // Goes with the clear background: an opaque view promises to fill its bounds, which this one
    // does not.
    label.setOpaque(false);
}

// Makes every control itself and is the constructor that attaches targets, so touches reach the
// `a_` methods directly.
DJTDeckTransportControls::DJTDeckTransportControls(std::int32_t turntableNumber, platform::View& view, double columnX, double buttonsX, double buttonsY,
                                 const Tags& tags)
    : m_turntableNumber(turntableNumber)
{
    auto bpmLabel = deckLabel({columnX, 8.0, kColumnWidth, 26.0}, 21, true);
    bpmLabel->setTag(tags.bpmLabel);
    view.addSubview(bpmLabel);
    m_bpmLabel = bpmLabel;
    m_tempoLabel = deckLabel({columnX, 34.0, kColumnWidth, 18.0}, 13, false);
    m_tempoLabel->setTextColor(platform::Color::white(0.6));
    view.addSubview(m_tempoLabel);
    // The tempo slider runs in the skin's track, its middle the song's own tempo.
    auto track = platform::make<platform::ImageView>(DJTTurntableView::themedImageNamed("speed-slider.png"));
    // Centred in the column: 16 + 40 + 16 makes the 72 points of `kColumnWidth`. It is added
    // before the slider so that it lies beneath it.
    track->setFrame({columnX + 16.0, 90.0, 40.0, 330.0});
    track->setUserInteractionEnabled(false);
    view.addSubview(track);
    m_tempoSlider = platform::make<platform::Slider>(platform::Rect{columnX, 80.0, kColumnWidth, 360.0});
    m_tempoSlider->setTag(tags.tempoSlider);
    configureTempoSlider();
    view.addSubview(m_tempoSlider);

    // The buttons are 120 wide at a pitch of 132, which leaves gaps of 12 and makes the row 384
    // points long.
    m_cueButton = deckButton("CUE", {buttonsX, buttonsY, 120.0, 64.0}, tags.cue);
    m_playButton = deckButton("\u25B6  PLAY", {buttonsX + 132.0, buttonsY, 120.0, 64.0}, tags.play);
    m_syncButton = deckButton("SYNC", {buttonsX + 264.0, buttonsY, 120.0, 64.0}, tags.sync);
    for (const auto& button : {m_cueButton, m_playButton, m_syncButton}) view.addSubview(button);

    m_playButton->addTarget(*this, &DJTDeckTransportControls::a_playPause, platform::ControlEvent::touchDown);
    // CUE acts for as long as it is held, so press and release are registered separately. The
    // lambdas supply the `down` flag, which a plain target method has no parameter for.
    m_cueButton->addTarget(
        *this, [](platform::Object& self, platform::Control& sender, platform::Event*) { static_cast<DJTDeckTransportControls&>(self).a_cue(sender, true); },
        platform::ControlEvent::touchDown);
    // Each way a touch can end is listed. Without the outside and cancel events, a finger sliding
    // off or an interrupted touch would leave the cue value at its pressed setting.
    m_cueButton->addTarget(
        *this, [](platform::Object& self, platform::Control& sender, platform::Event*) { static_cast<DJTDeckTransportControls&>(self).a_cue(sender, false); },
        platform::ControlEvent::touchUpInside | platform::ControlEvent::touchUpOutside | platform::ControlEvent::touchCancel);
    m_syncButton->addTarget(*this, &DJTDeckTransportControls::a_sync, platform::ControlEvent::touchDown);
    m_tempoSlider->addTarget(*this, &DJTDeckTransportControls::a_tempoChanged, platform::ControlEvent::valueChanged);
}

void DJTDeckTransportControls::styleBPMLabel(DJTBPMLabel& label, std::int32_t turntableNumber)
{
    const auto attributes = [](double size) {
        return platform::ValueDictionary{{platform::AttributedString::kFontAttribute, platform::Value(platform::Font::systemFont(size))},
                                         {platform::AttributedString::kForegroundColorAttribute, platform::Value(platform::Color::whiteColor())}};
    };
    label.setTurntableNumber(turntableNumber);
    label.setDefaultAttributes(attributes(20));
    label.setAlternateDefaultAttributes(attributes(16));
    label.setTextContentMode(platform::ContentMode::center);
}

// Attaches no targets, since the view's owner already forwards the actions; adding them here would
// make one press of PLAY act twice. A control that is missing or of another class stays null,
// which is why later uses check first.
DJTDeckTransportControls::DJTDeckTransportControls(std::int32_t turntableNumber, platform::View& view, const Tags& tags)
    : m_turntableNumber(turntableNumber)
{
    // Kept as a plain view without a cast, because `showBPM` sets its text by key and needs no
    // particular label class.
    m_bpmLabel = view.viewWithTag(tags.bpmLabel);
    m_tempoLabel = tagged<platform::Label>(view, tags.tempoLabel);
    if (m_tempoLabel) {
        styleDeckLabel(*m_tempoLabel, 13, false);
        m_tempoLabel->setTextColor(platform::Color::white(0.6));
    }
    if (const auto track = tagged<platform::ImageView>(view, tags.tempoTrack))
        track->setImage(DJTTurntableView::themedImageNamed("speed-slider.png"));
    m_tempoSlider = tagged<platform::Slider>(view, tags.tempoSlider);
    if (m_tempoSlider) configureTempoSlider();
    m_cueButton = tagged<platform::Button>(view, tags.cue);
    m_playButton = tagged<platform::Button>(view, tags.play);
    m_syncButton = tagged<platform::Button>(view, tags.sync);
    for (const auto& button : {m_cueButton, m_playButton, m_syncButton})
        if (button) styleDeckButton(*button);
}

// Needs `m_tempoSlider` to be set. The range 0 to 1 is what `a_tempoChanged` passes on as a
// fraction, so the two must change together.
void DJTDeckTransportControls::configureTempoSlider()
{
    m_tempoSlider->setMinimumValue(0.0f);
    m_tempoSlider->setMaximumValue(1.0f);
    m_tempoSlider->setValue(0.5f);
    const auto knob = DJTTurntableView::themedImageNamed("fader-knob.png");
    DJTSliderConfiguration::configureVerticalWithSizeAndKnobImages(*m_tempoSlider, {52.0, 340.0}, knob, knob);
}

// The last text is remembered here because a plain `View` offers no `text()` to compare with. Text
// set on the label by other code goes unnoticed until the BPM text changes.
void DJTDeckTransportControls::showBPM(const std::string& text)
{
    if (!m_bpmLabel || text == m_bpmText) return;
    m_bpmText = text;
    m_bpmLabel->setValueForKey(platform::Value(text), platform::Key("text"));
}

// With deck number 1, "speed" becomes "turntable1.speed".
std::string DJTDeckTransportControls::keyPath(std::string_view key) const
{
    return "turntable" + std::to_string(m_turntableNumber) + "." + std::string(key);
}

void DJTDeckTransportControls::followDeckState()
{
    const auto deck = DJModel::sharedDJModel().turntableNumber(m_turntableNumber);
    // Without a deck the controls keep what they last showed.
    if (!deck) return;
    const auto song = deck->song();
    if (m_playButton && m_playButton->isSelected() != deck->isPlaying()) m_playButton->setSelected(deck->isPlaying());
    if (m_syncButton && m_syncButton->isSelected() != deck->isBPMSynced()) m_syncButton->setSelected(deck->isBPMSynced());
    // Without a successfully loaded song the BPM is 0, which is shown as "--" below.
    const float bpm = song && song->loadingSuccess() ? deck->displayBPM() : 0.0f;
    // The kit's sync button is enabled only while the deck can sync.
    if (auto* sync = dynamic_cast<DJTSyncButton*>(m_syncButton.get())) {
        if (sync->canSync() != deck->canSync()) sync->setCanSync(deck->canSync());
        if (sync->bpm() != bpm) sync->setBpm(bpm);
    }
    char text[32];
    if (bpm > 0.0f) std::snprintf(text, sizeof text, "%.1f", bpm);
    else std::snprintf(text, sizeof text, "--");
    showBPM(text);
    // Nothing below runs without a tempo label, so updates for other controls belong above this
    // line.
    if (!m_tempoLabel) return;
    const float tempo = deck->masterSpeed();
    // Speed 1 is the song's own tempo: 1.08 gives "+8.0%", 0.95 gives "-5.0%" and 1 gives "+0.0%",
    // as the plus flag always prints a sign.
    std::snprintf(text, sizeof text, "%+.1f%%", (tempo - 1.0f) * 100.0f);
    setTextIfChanged(*m_tempoLabel, text);
}

void DJTDeckTransportControls::a_playPause(platform::Control&)
{
    DJTControlModelValue::trigger(keyPath("playPause"));
}

// Calls must come in pairs, true on press and false on release, since the value stays at 127 until
// the release sets 0.
void DJTDeckTransportControls::a_cue(platform::Control&, bool down)
{
    DJTControlModelValue::set(keyPath("cuePositionOrJumpConsideringPlayState1"), down ? 127.0 : 0.0);
}

void DJTDeckTransportControls::a_sync(platform::Control&)
{
    DJTControlModelValue::trigger(keyPath("bpmSync"));
}

// `sender` must be a `Slider`: the cast is unchecked, and an owner forwarding another control here
// would cause undefined behaviour.
void DJTDeckTransportControls::a_tempoChanged(platform::Control& sender)
{
    // The slider's top is the fastest, as on a deck's pitch fader turned round.
    DJTControlModelValue::setFraction(keyPath("speed"), static_cast<platform::Slider&>(sender).value());
}
