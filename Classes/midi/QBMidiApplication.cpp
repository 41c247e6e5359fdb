/*
 * Carries out the controls that concern the whole application rather than one deck. A key and its
 * value arrive at `performControlKey`, which looks the key up in a static table and runs the small
 * function stored there on this node. Those functions act on the model, the view state, the stored
 * settings or the shared controllers, or post notifications with the parent MIDI model as sender.
 * The table and the escape action are shared by all nodes, while the modifier belongs to each node
 * and is also copied to the application-wide one.
 */
#include "Classes/midi/QBMidiApplication.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/core/Recorder.h"
#include "Classes/decks/automix/QBAutomixController.h"
#include "Classes/decks/sync/DJSyncController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/ModelView.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace {

constexpr const char* kStartDelayKey = "ZADevoridizStartDelay";
constexpr const char* kStopDelayKey = "ZADevoridizStopDelay";

// A delay control from 0 to 127 as seconds: 5 x (v / 127)^4, so the low half is fine-grained.
void storeDelay(double value, const char* key)
{
    // 127 gives the full 5 seconds, while 64 gives only about 0.32.
    const double fraction = value / 127.0;
    platform::Defaults::standard().setDoubleForKey(5.0 * fraction * fraction * fraction * fraction, key);
}

// One action for the whole process, created on first use and empty until `setEscapeAction` is
// called.
std::function<void()>& escapeAction()
{
    static std::function<void()> action;
    return action;
}

// Having a song is not enough: it must also have loaded successfully, so decks with a failed song
// are passed over when choosing what to play.
bool deckHasLoadedSong(const Turntable& deck)
{
    const auto song = deck.song();
    return song && song->loadingSuccess();
}

}  // namespace

const platform::ClassInfo& QBMidiApplication::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBMidiApplication>("QBMidiApplication", QBMidiModelNode::staticClassInfo())
            .property(kModifier, platform::ValueKind::boolean,
                      [](platform::Object& o) { return platform::Value(static_cast<QBMidiApplication&>(o).modifier()); },
                      [](platform::Object& o, const platform::Value& v) { static_cast<QBMidiApplication&>(o).modifierKey(v.toDouble()); })
            // Set with a deck rather than a number.
            .property("turntableSelected", platform::ValueKind::object, [](platform::Object&) { return platform::Value(); },
                      [](platform::Object& o, const platform::Value& v) {
                          static_cast<QBMidiApplication&>(o).setTurntableSelected(platform::retained(v.as<Turntable>()));
                      });
    return info;
}

// Built once, on first use. The functions capture nothing and receive the node as an argument,
// which lets one table serve every node. The last argument is the number of a family key and is
// unused by the plain ones.
const QBMidiApplication::Table& QBMidiApplication::table()
{
    using Node = QBMidiApplication;
    static const Table keys = [] {
        Table t;
        t.add("modifier", [](Node& n, double v, int) { n.modifierKey(v); });
        t.add("cuttingModifier", [](Node& n, double v, int) { n.cuttingModifier(v); });
        t.add("playPause", [](Node& n, double v, int) {
            if (isPress(v)) n.playPauseByAudibility();
        });
        // `play` and `pause` share the toggle but check first whether a deck is playing, so
        // repeating `play` does not stop the music and repeating `pause` does not start it.
        t.add("play", [](Node& n, double v, int) {
            if (isPress(v) && !n.m_model.isAnyTurntablePlaying()) n.playPauseByAudibility();
        });
        t.add("pause", [](Node& n, double v, int) {
            if (isPress(v) && n.m_model.isAnyTurntablePlaying()) n.playPauseByAudibility();
        });
        t.add("playPauseWithoutRamping", [](Node& n, double v, int) {
            if (isPress(v)) n.playPauseByCrossfader();
        });
        t.add("waveformZoomed", [](Node& n, double v, int) {
            // Works while held: a press zooms to 1 in view mode 1 and to 2 in other modes, and any
            // other value returns the zoom to 0.
            if (const auto state = n.viewState()) state->setWaveformZoomFactor(isPress(v) ? (state->mode() == 1 ? 1 : 2) : 0);
        });
        t.add("toggleWaveformZoomed", [](Node& n, double v, int) {
            const auto state = n.viewState();
            if (!isPress(v) || !state) return;
            state->setWaveformZoomFactor(state->canResetWaveformZoomFactor() ? 0 : (state->mode() == 1 ? 1 : 2));
        });
        t.add("waveformZoomFactorPlus", [](Node& n, double v, int) {
            const auto state = n.viewState();
            if (isPress(v) && state && state->canIncreaseWaveformZoomFactor()) state->setWaveformZoomFactor(state->waveformZoomFactor() + 1);
        });
        t.add("waveformZoomFactorMinus", [](Node& n, double v, int) {
            const auto state = n.viewState();
            if (isPress(v) && state && state->canDecreaseWaveformZoomFactor()) state->setWaveformZoomFactor(state->waveformZoomFactor() - 1);
        });
        t.add("waveformZoomFactorReset", [](Node& n, double v, int) {
            if (const auto state = n.viewState(); isPress(v) && state) state->setWaveformZoomFactor(0);
        });
        t.add("toggleWaveSlice", [](Node& n, double v, int) {
            if (const auto state = n.viewState(); isPress(v) && state) state->setWaveSlice(!state->waveSlice());
        });
        t.add("toggleShowTools", [](Node& n, double v, int) {
            // Tests for the value 0 itself instead of `isPress`, as the automix, recording and
            // view mode keys do.
            if (const auto state = n.viewState(); v == 0.0 && state) state->setShowTools(!state->showTools());
        });
        t.add("automix", [](Node&, double v, int) {
            if (v != 0.0) return;
            if (const auto automix = QBAutomixController::sharedInstance()) automix->toggleAutomix();
        });
        t.add("recording", [](Node& n, double v, int) {
            if (const auto recorder = n.m_model.recorder(); v == 0.0 && recorder) recorder->setIsRecording(!recorder->isRecording());
        });
        t.add("startStopDelay", [](Node&, double v, int) {
            storeDelay(v, kStartDelayKey);
            storeDelay(v, kStopDelayKey);
        });
        t.add("startDelay", [](Node&, double v, int) { storeDelay(v, kStartDelayKey); });
        t.add("stopDelay", [](Node&, double v, int) { storeDelay(v, kStopDelayKey); });
        t.add("tempoSliderRangeNext", [](Node&, double v, int) {
            if (!isPress(v)) return;
            auto& defaults = platform::Defaults::standard();
            const double range = defaults.doubleForKey("DJTempoSliderRange");
            // Steps through 0.08, 0.1, 0.25, 0.5 and 0.75, then back to 0.08. Comparing with "less
            // than" also brings a stored value outside the list back onto it: 0.3 moves to 0.5.
            double next = 0.08;
            if (range < 0.1) next = 0.1;
            else if (range < 0.25) next = 0.25;
            else if (range < 0.5) next = 0.5;
            else if (range < 0.75) next = 0.75;
            defaults.setDoubleForKey(next, "DJTempoSliderRange");
        });
        t.add("viewModeNext", [](Node& n, double v, int) {
            // Modes 1 and 2 alternate; a mode of 0 would step up to 1.
            if (const auto view = n.m_model.view(); v == 0.0 && view) view->setMode(view->mode() == 2 ? 1 : view->mode() + 1);
        });
        t.add("viewModePrev", [](Node& n, double v, int) {
            if (const auto view = n.m_model.view(); v == 0.0 && view) view->setMode(view->mode() == 1 ? 2 : view->mode() - 1);
        });
        // Registers the keys for decks 1 to 4, but only 1 and 2 select anything. The other two are
        // still known keys, so `performControlKey` returns true for them.
        t.addFamily("turntable%dSelected", 1, 4, [](Node& n, double v, int d) {
            if (isPress(v) && d <= 2) n.setTurntableSelected(n.m_model.turntableNumber(d));
        });
        t.add("turntableToggleSelected", [](Node& n, double v, int) {
            if (isPress(v)) platform::NotificationCenter::defaultCenter().post(kTurntableSelectedToggleNotification, n.parentMidiModel());
        });
        t.add("jogSeekMode", [](Node& n, double v, int) {
            // Passes the value on to each deck node of the parent, skipping empty places.
            if (QBMidiModel* parent = n.parentMidiModel())
                for (QBMidiTurntable* deck : parent->turntables())
                    if (deck) deck->setControlValue("jogSeekMode", v);
        });
        t.add("jogSeekModeToggle", [](Node& n, double v, int) {
            const auto one = n.m_model.turntable1();
            // Deck 1 decides the new state, which goes out through the parent as one value.
            // Flipping each deck by itself would leave decks that differ still different.
            if (isPress(v) && one && n.parentMidiModel())
                n.parentMidiModel()->setControlValue(one->jogSeekMode() ? 0.0 : 127.0, "application.jogSeekMode");
        });
        t.add("escape", [](Node&, double v, int) {
            // Calling an empty `std::function` throws, so the action is checked first.
            if (isPress(v) && escapeAction()) escapeAction()();
        });
        t.add("syncAll", [](Node&, double v, int) {
            if (!isPress(v)) return;
            if (const auto sync = DJSyncController::sharedSyncController()) sync->syncToggleAll();
        });
        return t;
    }();
    return keys;
}

QBMidiApplication::QBMidiApplication(QBMidiModel* parent, DJModel& model) : QBMidiModelNode(parent), m_model(model) {}

// Stores no selection here: the deck is only announced, under the key "turntable", and observers
// act on it.
void QBMidiApplication::setTurntableSelected(platform::Ref<Turntable> deck)
{
    // A deck that does not exist selects nothing.
    if (!deck) return;
    platform::NotificationCenter::defaultCenter().post(kTurntableSelectedChangeNotification, parentMidiModel(),
                                                       {{"turntable", platform::Value(deck)}});
}

void QBMidiApplication::setEscapeAction(std::function<void()> action)
{
    escapeAction() = std::move(action);
}

void QBMidiApplication::setModifier(bool modifier)
{
    // Setting the same value again sends no change notice.
    if (modifier == m_modifier) return;
    const platform::ChangeNotice notice(*this, kModifier);
    m_modifier = modifier;
}

std::vector<std::string> QBMidiApplication::controlKeys() const
{
    return {table().names().begin(), table().names().end()};
}

// True means that the key is known, not that something happened: a release, or a missing view or
// deck, can leave the call without effect.
bool QBMidiApplication::performControlKey(std::string_view key, double value)
{
    const Table::Entry* entry = table().find(key);
    if (!entry) return false;
    entry->set(*this, value, entry->argument);
    return true;
}

void QBMidiApplication::modifierKey(double value)
{
    setModifier(isPress(value));
    QBMidiModel* parent = parentMidiModel();
    // Copies the state to the application-wide node, so a modifier held on one controller counts
    // there too. The check avoids setting it a second time when this node already belongs to that
    // model. `setModifier` is used because it does not pass the value on again.
    if (parent && !parent->isApplicationModel()) QBMidiModel::applicationMidiModel().application().setModifier(isPress(value));
}

// Sets only the application-wide modifier; a node belonging to another model keeps its own
// unchanged.
void QBMidiApplication::cuttingModifier(double value)
{
    QBMidiModel::applicationMidiModel().application().setModifier(isPress(value));
}

// Null when the model has no view or the view has no state, so callers must check.
platform::Ref<ModelViewState> QBMidiApplication::viewState() const
{
    const auto view = m_model.view();
    return view ? view->state() : nullptr;
}

bool QBMidiApplication::validateToggleShowTools(double value) const
{
    const auto state = viewState();
    return value == 127.0 && state && state->canShowTools();
}

// Only `toggleShowTools` has a condition, namely a value of exactly 127 and a view state that can
// show tools. Other keys pass, even unknown ones.
bool QBMidiApplication::validateControlValue(std::string_view key, double value) const
{
    return key != "toggleShowTools" || validateToggleShowTools(value);
}

// Toggles playback by crossfader position, without ramping. It does nothing unless the mixer and
// both decks exist.
void QBMidiApplication::playPauseByCrossfader()
{
    const platform::Ref<Mixer> mixer = m_model.mixer();
    const platform::Ref<Turntable> one = m_model.turntable1();
    const platform::Ref<Turntable> two = m_model.turntable2();
    if (!mixer || !one || !two) return;
    const float position = mixer->masterCrossfade();
    const auto invert = [](Turntable& deck) { deck.setIsPlaying(!deck.isPlaying()); };
    // At either end only one deck is toggled: the one on that side if its song has loaded,
    // otherwise the other. At 0 with nothing loaded on deck 1, deck 2 is toggled instead.
    if (position <= 0.0f || position >= 1.0f) {
        Turntable& first = position <= 0.0f ? *one : *two;
        Turntable& second = position <= 0.0f ? *two : *one;
        if (deckHasLoadedSong(first)) invert(first);
        else if (deckHasLoadedSong(second)) invert(second);
        return;
    }
    // Between the ends both decks get the same state, so one playing deck is enough to stop both.
    // Toggling each separately would swap them instead.
    const bool playing = one->isPlaying() || two->isPlaying();
    one->setIsPlaying(!playing);
    two->setIsPlaying(!playing);
}

// Stops every playing deck, with ramping. If one of them could be heard, that was the purpose of
// the press and the work is done. Otherwise the press is taken as a wish to hear something, and
// the visible decks that are audible and loaded are started. Without a mixer no deck counts as
// audible.
void QBMidiApplication::playPauseByAudibility()
{
    const platform::Ref<Mixer> mixer = m_model.mixer();
    const auto audible = [&](const Turntable& deck) { return mixer && mixer->audibleVolumeForChannel(deck.turntableNumber()) > 0.0f; };
    bool stopped = false;
    bool stoppedAudible = false;
    for (const platform::Value& each : m_model.turntables()) {
        auto* deck = each.as<Turntable>();
        if (!deck || !deck->isPlaying()) continue;
        deck->setIsPlayingRamped(false);
        stopped = true;
        stoppedAudible = stoppedAudible || audible(*deck);
    }
    // For example, if deck 1 plays with its volume at zero while a loaded deck 2 is audible, one
    // press stops deck 1 and goes on to start deck 2.
    if (stoppedAudible) return;
    bool started = false;
    const platform::ValueArray visible = m_model.visibleTurntables();
    for (const platform::Value& each : visible) {
        auto* deck = each.as<Turntable>();
        if (!deck || !audible(*deck) || !deckHasLoadedSong(*deck)) continue;
        deck->setIsPlayingRamped(true);
        started = true;
    }
    // The last resort runs only if nothing was stopped or started. Without this check, an
    // inaudible deck that was just stopped could be started again by the same press.
    if (stopped || started) return;
    for (const platform::Value& each : visible) {
        auto* deck = each.as<Turntable>();
        // Starts just the first visible deck with a loaded song, even though it cannot be heard
        // yet.
        if (deck && deckHasLoadedSong(*deck)) {
            deck->setIsPlayingRamped(true);
            return;
        }
    }
}
