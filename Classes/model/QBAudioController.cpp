/*
 * Joins the DJ model to the audio engine in both directions. Towards the engine, change
 * dispatchers bind key paths of the model to key paths of this controller, for decks, effects and
 * sampler. Towards the model, the update methods copy time, meter levels and beat slices, and
 * write only when a value has moved enough to matter. Recording is driven by a bound flag of the
 * model and ends with the file being handed to the recording library. A concrete subclass provides
 * the render format, the metering and the recording source.
 */
#include "Classes/model/QBAudioController.h"

#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/audio/DJTResampler.h"
#include "Classes/audio/QBLimiter.h"
#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/DJModelChangeDispatcher.h"
#include "Classes/core/QBTimerExtensions.h"
#include "Classes/audio/QBAudioTurntable.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongBeatGrid.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using platform::Value;

platform::Ref<platform::Object> objectOf(platform::Object* object) { return platform::Ref<platform::Object>(object); }

constexpr const char* kRecordingFileTypeSetting = "DJRecordingFileType";
// Used when the stored type has no file extension, so a recording can still be named and made.
constexpr std::int32_t kFactoryRecordingFileType = 4;
constexpr const char* kSplitOutputSetting = "DJTSplitOutput";

// A meter moves in the model only by more than this, or when it falls to 0.
constexpr float kMeterStep = 0.05f;

// Compares with the level the model shows, not with the last one measured, so slow drifts add up
// until they pass the step. From 0.50, a level of 0.53 is skipped and 0.56 is written. A fall from
// 0.03 to 0 is less than the step but still written, or the meter would rest just above zero.
void writeMeter(platform::Object& target, const platform::Key& meterKey, const platform::Key& clippingKey, float value)
{
    const float shown = target.valueForKey(meterKey).toFloat();
    if (!(std::fabs(shown - value) > kMeterStep || (value == 0.0f && shown != 0.0f))) return;
    target.setValueForKey(Value(value), meterKey);
    const bool clipping = value >= 1.0f;
    if (target.valueForKey(clippingKey).toBool() != clipping) target.setValueForKey(Value(clipping), clippingKey);
}

// The deck's meter keys name the microphone's too.
const platform::Key& kLeftMeter = Turntable::kLeftMeter;
const platform::Key& kRightMeter = Turntable::kRightMeter;
const platform::Key& kLeftClipping = Turntable::kLeftClipping;
const platform::Key& kRightClipping = Turntable::kRightClipping;

// Audio controller key path, model key path, whether the binding pushes at once.
struct BindingRow {
    const char* handler;
    const char* model;
    // Read by bindModel() only: true asks for Push::yes, false leaves the choice to the dispatcher
    // with Push::byDefault. bindModelFX() binds its rows without it.
    bool now;
};

// The paths are relative to a deck; bindModel() passes "turntable1." or "turntable2." along with
// each row, so one table serves both decks.
constexpr BindingRow kDeckBindings[] = {
    {"songURL", "song.URL", false},
    {"player.playing", "isPlaying", false},
    {"temporarySpeed", "temporarySpeed", false},
    {"player.startFrameInSeconds", "startPosition", false},
    {"varispeedControl.preservesPitch", "preservesPitch", false},
    {"varispeedControl.pitchSemitones", "effects.pitch.currentValue", false},
    {"varispeedControl.enablePitch", "effects.pitch.isEnabled", false},
    {"player.looping", "looping", false},
    {"player.loopRegion", "song.loopRegion", false},
    {"player.currentTimeOffsetInSeconds", "positionOffset", false},
    {"player.autoRepeat", "autoRepeat", true},
    {"songStart", "song.songStart", false},
    {"cuePoint1", "song.cuePoint1", false},
    {"cuePoint2", "song.cuePoint2", false},
    {"cuePoint3", "song.cuePoint3", false},
    {"cuePoint4", "song.cuePoint4", false},
    {"cuePoint5", "song.cuePoint5", false},
    {"cuePoint6", "song.cuePoint6", false},
    {"cuePoint7", "song.cuePoint7", false},
    {"cuePoint8", "song.cuePoint8", false},
    {"songEnd", "song.songEnd", false},
    {"varispeedControl.rateDelegate", "scratchingRateDelegate", true},
    {"player.slipMode", "slipMode", false},
};

// The three eq rows end in the setters of QB3BandEQBinding, which ignore a gain outside the
// equaliser's range and keep the one before it.
constexpr BindingRow kDeckEffectBindings[] = {
    {"eq.lowGain", "effects.lowEQ.currentValue", true},
    {"eq.centerGain", "effects.midEQ.currentValue", true},
    {"eq.highGain", "effects.highEQ.currentValue", true},
    {"filter.parameterValue", "effects.filter.currentValue", true},
    {"fxContainer.bpmValue", "displayBPM", true},
};

// Each name goes into paths on both sides: "fx1" gives "fxContainer.fx1Type" for "fx1.type", and
// "fxContainer.fx1.enabled" for "fx1.enabled".
constexpr const char* kEffectSlots[] = {"fx1", "fx2", "fx3", "optionalFx"};

// Ends with the dot, so a path can follow directly: 2 gives "turntable2.".
std::string deckPrefix(std::int32_t number) { return "turntable" + std::to_string(number) + "."; }

}  // namespace

// The names registered here are the first parts of the handler paths used in the bind calls below,
// so a renamed key must be changed there too. Object keys have a getter only. Reading "sampler" is
// not passive: it goes through sampler(), which may connect the sampler first.
const platform::ClassInfo& QBAudioController::staticClassInfo()
{
    using T = QBAudioController;
    using platform::ValueKind;
    static const auto info =
        platform::ClassInfo::describe<T>("QBAudioController", platform::Object::staticClassInfo())
            .property(kTurntable1, ValueKind::object,
                      [](platform::Object& o) { return Value(objectOf(static_cast<T&>(o).turntable1())); })
            .property(kTurntable2, ValueKind::object,
                      [](platform::Object& o) { return Value(objectOf(static_cast<T&>(o).turntable2())); })
            .property(kLimiter, ValueKind::object,
                      [](platform::Object& o) { return Value(objectOf(static_cast<T&>(o).limiter().get())); })
            .property(kRecPlayer, ValueKind::object,
                      [](platform::Object& o) { return Value(objectOf(static_cast<T&>(o).recPlayer().get())); })
            .property(kRealTimeFFTEnabled, &T::realTimeFFTEnabled, &T::setRealTimeFFTEnabled)
            .property(platform::Key("sampler"), ValueKind::object,
                      [](platform::Object& o) { return Value(objectOf(static_cast<T&>(o).sampler().get())); })
            .property(platform::Key("sampleRecorderController"), ValueKind::object,
                      [](platform::Object& o) {
                          return Value(objectOf(static_cast<T&>(o).sampleRecorderController().get()));
                      })
            .property(kIsRecording, ValueKind::boolean, [](platform::Object& o) { return Value(static_cast<T&>(o).isRecording()); },
                      [](platform::Object& o, const Value& v) { static_cast<T&>(o).setIsRecording(v.toBool()); })
            .property(kIsRecordingProcessing, ValueKind::boolean,
                      [](platform::Object& o) { return Value(static_cast<T&>(o).isRecordingProcessing()); },
                      [](platform::Object& o, const Value& v) { static_cast<T&>(o).setIsRecordingProcessing(v.toBool()); });
    return info;
}

// Handed out by reference so that the slot can be filled from outside this function; it starts
// empty.
platform::Ref<QBAudioController>& QBAudioController::sharedSlot()
{
    static platform::Ref<QBAudioController> slot;
    return slot;
}

// Creates nothing. Until a concrete subclass has filled the slot, this logs and returns null, so
// early callers must be ready for that.
platform::Ref<QBAudioController> QBAudioController::sharedInstance()
{
    if (!sharedSlot())
        platform::log("Error: initial sigleton access must be through concrete subclass of %@",
                      std::string("QBAudioController"));
    return sharedSlot();
}

QBAudioController::QBAudioController(DJModel& model) : m_model(model) {}

// Both timers repeat and call back into this object, so they are stopped before it goes. The
// recorder is stopped directly and not through stopRecording(), which would also write to the
// model and queue a library entry.
QBAudioController::~QBAudioController()
{
    if (m_timeTimer) m_timeTimer->invalidate();
    if (m_updateTimer) m_updateTimer->invalidate();
    if (m_recorder) m_recorder->stopRecording();
    if (m_samplerModelChangeDispatcher) m_samplerModelChangeDispatcher->stopObserving();
}

// Audio setup waits for the main window's notification, and the weak handle turns a late one into
// nothing once the controller is gone. The time timer starts at once, so it can fire before any
// deck audio exists; the time queries below answer 0 in that case.
void QBAudioController::init()
{
    QB_ASSERT_MAIN_THREAD();
    m_mainWindowObservation = platform::NotificationCenter::defaultCenter().addObserver(
        QBApplicationDidShowMainWindow, nullptr,
        [weak = platform::Weak<QBAudioController>(this)](const platform::Notification&) {
            if (const auto controller = weak.lock()) controller->initializeAudioSetup();
        });
    m_timeTimer = QBTimerExtensions::scheduleTimerForSelectorTargetIntervalUserInfoRepeats(
        &QBAudioController::timeTimerFired, *this, kTimeUpdateInterval, Value(), true);
}

void QBAudioController::timeTimerFired(platform::Timer&, const Value&) { updateCurrentTimeInModel(); }

// Deck numbers start at 1 while the array starts at 0. Any number but 1 or 2 gives null, and so
// does a deck whose audio has not been made, which is why the callers test the result.
QBAudioTurntable* QBAudioController::turntableNumber(std::int32_t number) const
{
    return number == 1 || number == 2 ? m_audioTurntable[std::size_t(number - 1)].get() : nullptr;
}

QBAudioTurntable* QBAudioController::turntableForModelTurntable(const Turntable& deck) const
{
    return turntableNumber(deck.turntableNumber());
}

// Throws where the other subclass hooks only log, so a subclass that lacks this override stops at
// the first call.
void QBAudioController::setRenderFormat(const platform::StreamFormat&)
{
    throw std::logic_error(platform::format("Abstract -[%@ %@] must be overridden in subclass",
                                            std::string(classInfo().name()), std::string("setRenderFormat:")));
}

// False means that this call started nothing: there is no graph, it is running already, or its
// start failed. Callers who need to tell these apart must ask isGraphRunning().
bool QBAudioController::startGraph()
{
    if (!m_graph || m_graph->isRunning()) return false;
    return m_graph->start();
}

void QBAudioController::stopGraph()
{
    if (m_graph && m_graph->isRunning()) m_graph->stop();
}

void QBAudioController::toggleGraph()
{
    if (isGraphRunning()) stopGraph();
    else startGraph();
}

bool QBAudioController::isGraphRunning() const { return m_graph && m_graph->isRunning(); }

// Shared by the hooks below, which log and then return a neutral value, 0 or null, instead of
// throwing.
void QBAudioController::logOverride(std::string_view operation) const
{
    platform::log("Warning: override %@ in audio controller subclass", std::string(operation));
}

float QBAudioController::currentMeteringValueForChannelOnBus(std::uint32_t, std::uint32_t)
{
    logOverride("currentMeteringValueForChannel:onBus:");
    return 0.0f;
}

float QBAudioController::currentMeteringValueForOutputChannel(std::uint32_t)
{
    logOverride("currentMeteringValueForOutputChannel:");
    return 0.0f;
}

// The result goes straight into the DJRecorder that startRecording() makes, so a subclass that
// records has to override this.
platform::AudioProcessor* QBAudioController::recordingAU()
{
    logOverride("recordingAU");
    return nullptr;
}

// Taken from the varispeed control, while the slip mode time below comes from the player. A deck
// without audio reads 0.
float QBAudioController::currentAbsoluteTimeForTurntable(Turntable& deck)
{
    const QBAudioTurntable* audio = turntableForModelTurntable(deck);
    return audio ? audio->varispeedControl().currentTimeInSeconds() : 0.0f;
}

float QBAudioController::currentSlipModeTimeForTurntable(Turntable& deck)
{
    const QBAudioTurntable* audio = turntableForModelTurntable(deck);
    return audio ? audio->player().currentSlipModeTimeInSeconds() : 0.0f;
}

bool QBAudioController::isSlippingOnTurntable(Turntable& deck)
{
    const QBAudioTurntable* audio = turntableForModelTurntable(deck);
    return audio && audio->player().isSlipping();
}

// Without audio the answer is 1, normal speed, and not 0, which would read as a stopped deck.
float QBAudioController::currentAudioRateForTurntable(Turntable& deck)
{
    const QBAudioTurntable* audio = turntableForModelTurntable(deck);
    return audio ? audio->varispeedControl().currentRate() : 1.0f;
}

// Leaves `spectrum` untouched when the FFT is switched off or the deck has no audio, so the caller
// must fill the array with a default beforehand.
void QBAudioController::fillArrayForTurntable(Turntable& deck, float* spectrum, std::uint32_t bins, bool logarithmic,
                                              bool smoothed)
{
    QBAudioTurntable* audio = turntableForModelTurntable(deck);
    if (m_realTimeFFTEnabled && audio) audio->player().fillArrayWithCurrentAudioFFT(spectrum, bins, logarithmic, smoothed);
}

// Asks whether something can be heard and not just whether a deck runs. The recording player
// counts regardless of the mixer. With the crossfader between its ends, or with pre-cueing
// possible, any playing deck counts.
bool QBAudioController::isAnythingPlaying()
{
    if (m_recPlayer && m_recPlayer->playing()) return true;
    const Mixer& mixer = *m_model.mixer();
    const float x = mixer.masterCrossfade();
    const auto decks = {m_model.turntable1(), m_model.turntable2()};
    if ((x > 0.0f && x < 1.0f) || mixer.preCueingPossible())
        return std::any_of(decks.begin(), decks.end(), [](const auto& deck) { return deck && deck->isPlaying(); });
    // Here the crossfader stands at an end, so the side matters: at 0 a playing deck assigned to
    // side 1 counts and one on side 2 does not, and at 1 it is the reverse. A deck on neither side
    // counts at both ends. The comparisons are exact, as even 0.01 was handled above as a mix of
    // both.
    return std::any_of(decks.begin(), decks.end(), [&](const auto& deck) {
        if (!deck || !deck->isPlaying()) return false;
        const std::int32_t side = mixer.crossfadeAssignmentForChannel(deck->turntableNumber());
        return side == 1 ? x == 0.0f : side == 2 ? x == 1.0f : true;
    });
}

// Writes the time only when its whole second changes, which spares the model's observers most
// timer ticks: from 12.2, a heard 12.9 is skipped and 13.0 is written. The model's time can
// therefore trail the audio by almost a second. The extra test lets a song leave 0 at once, since
// 0 and 0.3 share the same whole second.
void QBAudioController::updateCurrentTimeInModel()
{
    for (const auto& deck : {m_model.turntable1(), m_model.turntable2()}) {
        if (!deck) continue;
        const platform::Ref<Song> song = deck->song();
        if (!song) continue;
        const float shown = song->currentTime();
        const float heard = deck->currentAudioTime();
        if (std::trunc(shown) != std::trunc(heard) || (shown == 0.0f && heard != 0.0f)) song->setCurrentTime(heard);
    }
}

void QBAudioController::updateMeteringInModel()
{
    // Buses count from 0 and decks from 1, so bus 0 feeds deck 1. Channel 0 is left and channel 1
    // is right.
    for (std::uint32_t bus = 0; bus < 2; ++bus) {
        const platform::Ref<Turntable> deck = m_model.turntableNumber(std::int32_t(bus + 1));
        if (!deck) continue;
        writeMeter(*deck, kLeftMeter, kLeftClipping, currentMeteringValueForChannelOnBus(0, bus));
        writeMeter(*deck, kRightMeter, kRightClipping, currentMeteringValueForChannelOnBus(1, bus));
    }
    if (const auto microphone = m_model.microphone(); microphone && microphone->active()) {
        // Matrix input 2 is the first sampler's, not a microphone's: the engine has no
        // microphone input yet, so its meters read 0.
        writeMeter(*microphone, kLeftMeter, kLeftClipping, 0.0f);
        writeMeter(*microphone, kRightMeter, kRightClipping, 0.0f);
    }
    Mixer& mixer = *m_model.mixer();
    writeMeter(mixer, Mixer::kMasterLeftMeter, Mixer::kMasterLeftClipping, currentMeteringValueForOutputChannel(0));
    writeMeter(mixer, Mixer::kMasterRightMeter, Mixer::kMasterRightClipping, currentMeteringValueForOutputChannel(1));
}

// Turns the playing position into a slice number within a cycle of 4 and of 8 beats, counted from
// the first downbeat. With that downbeat at index 2 and the position on beat index 7, d is 5,
// which gives slice 2 of 4 and slice 6 of 8.
void QBAudioController::updateSliceInModel()
{
    for (const auto& deck : {m_model.turntable1(), m_model.turntable2()}) {
        if (!deck) continue;
        const platform::Ref<Song> song = deck->song();
        if (!song) continue;
        // Holding the shared pointer keeps the grid, and the vector that `beats` refers to, alive
        // through this pass even if the song gets another grid.
        const std::shared_ptr<const SongBeatGrid> grid = song->beatGrid();
        if (!grid || grid->beats().empty()) continue;
        // Must be in ascending order, as the binary search below relies on it.
        const std::vector<double>& beats = grid->beats();
        // The last beat at or before the position; −1 before the first.
        const auto index =
            std::int64_t(std::upper_bound(beats.begin(), beats.end(), double(deck->currentAudioTime())) - beats.begin()) - 1;
        // Negative before the first downbeat. Adding one cycle keeps the slices in 1 to 4 for d
        // down to -4 and in 1 to 8 for d down to -8: d = -1 gives 4 and 8, the last slice before
        // the downbeat.
        const std::int64_t d = index - grid->firstDownBeatIndex();
        const auto slice4 = std::int32_t((d + 4) % 4 + 1);   // the remainder keeps the dividend's sign
        const auto slice8 = std::int32_t((d + 8) % 8 + 1);
        // Compared first because the slice stays the same for a whole beat, while this may run
        // many times within it.
        if (deck->slicer4ActiveSlice() != slice4) deck->setSlicer4ActiveSlice(slice4);
        if (deck->slicer8ActiveSlice() != slice8) deck->setSlicer8ActiveSlice(slice8);
    }
}

void QBAudioController::setupAudioTimeDelegateInModel()
{
    for (const auto& deck : {m_model.turntable1(), m_model.turntable2()})
        if (deck) deck->setAudioTimeDelegate(this);
}

// bindModel() ties the model's recorder.isRecording to this setter. Asking for the state that
// already holds does nothing, which matters because a failed start writes false back to that same
// flag.
void QBAudioController::setIsRecording(bool recording)
{
    QB_ASSERT_MAIN_THREAD();
    if (recording == isRecording()) return;
    if (recording) startRecording();
    else stopRecording();
}

// By the time this runs the model's flag is usually on already, so each early return switches it
// off again; otherwise the interface would show a recording that does not exist.
void QBAudioController::startRecording()
{
    Recorder& recorder = *m_model.recorder();
    if (m_model.isSpotifyTrackLoaded()) {
        platform::log("Warning: trying to record spotify track prevented in audio controller!!");
        recorder.setIsRecording(false);
        return;
    }
    const std::string documents = platform::ApplicationContainer::documentsFolder();
    QBAppUtilities::createFolderIfItDoesNotExist(documents);
    auto type = std::int32_t(m_model.userDefaults()->integerForKey(kRecordingFileTypeSetting));
    // An empty extension marks a type the recorder does not know. It is replaced here, before the
    // name is built, so that the name and the recorder use the same type.
    if (DJRecorder::fileExtensionForFileType(type).empty()) {
        platform::log("Warning: unknown recording file type %d, recording AAC", type);
        type = kFactoryRecordingFileType;
    }
    const std::string dated = QBAppUtilities::fileNameWithDateInFolderWithPrefixPathExtension(
        documents, QBAppUtilities::localizedStringForKey("Recording"), DJRecorder::fileExtensionForFileType(type));
    // Two recordings within one second would share the dated name: the second gets a number.
    const auto path = QBAppUtilities::fileNameWithAppenededSuffixIfItAlreadyExists(dated);
    if (!path) {
        platform::log("Error: %@", path.error().description());
        recorder.setIsRecording(false);
        return;
    }
    // Stored in the model because stopRecording() and setIsRecordingProcessing() read it from
    // there to find the finished file.
    recorder.setDestinationPath(*path);
    auto mixRecorder = platform::make<DJRecorder>(recordingAU(), type);
    mixRecorder->setSplitOutputMode(m_model.userDefaults()->boolForKey(kSplitOutputSetting));
    if (!mixRecorder->startRecordingToFile(*path)) {
        recorder.setIsRecording(false);
        return;
    }
    // Kept only after a successful start, so a failed one leaves neither a recorder nor a running
    // timer behind.
    m_recorder = std::move(mixRecorder);
    startRecordingTimer();
}

void QBAudioController::stopRecording()
{
    if (m_recorder) m_recorder->stopRecording();
    m_recorder = nullptr;
    resetRecordingTimer();
    // Copied now, since the model's path may already belong to the next recording when the queued
    // block runs.
    const std::string path = m_model.recorder()->destinationPath();
    // The block runs in a later turn of the main queue and adds the file only if the recorder is
    // not processing by then. If it is, setIsRecordingProcessing(false) adds it when the
    // processing ends. The weak handle lets the model go away in between.
    platform::DispatchQueue::main().async([model = platform::Weak<DJModel>(&m_model), path] {
        const auto shared = model.lock();
        if (shared && !shared->recorder()->isProcessing()) QBRecordingLibrary::sharedLibrary()->addRecordingWithPath(path);
    });
}

// More than a getter: the first call after the container exists also connects its sampler. Code
// that must not cause that, such as reapplySamplerVolumes(), uses the member directly.
platform::Ref<QBAudioSamplerContainer> QBAudioController::sampler()
{
    if (m_audioSamplerContainer && !m_audioSamplerContainer->samplerConnected()) m_audioSamplerContainer->addSampler();
    return m_audioSamplerContainer;
}

// Sets each volume to the value it already has. The setter call is the point: these volumes are
// bound in bindSamplerModel(), and setting them again offers them to a sampler that was connected
// after they were chosen.
void QBAudioController::reapplySamplerVolumes()
{
    if (!m_audioSamplerContainer || !m_audioSamplerContainer->samplerConnected()) return;
    Sampler& sampler = *m_model.sampler();
    sampler.setVolume(sampler.volume());
    for (std::int32_t number = 1; number <= Sampler::kPlayerCount; ++number)
        if (const auto pad = sampler.playerNumber(number)) pad->setVolume(pad->volume());
}

void QBAudioController::bindSamplerModel()
{
    // Lets this be called again: the old dispatcher must stop first, or two of them would act on
    // each change.
    if (m_samplerModelChangeDispatcher) m_samplerModelChangeDispatcher->stopObserving();
    m_samplerModelChangeDispatcher = platform::make<DJModelChangeDispatcher>(platform::Ref<platform::Object>(&m_model),
                                                                             *this, 60, false, false);
    DJModelChangeDispatcher& dispatcher = *m_samplerModelChangeDispatcher;
    dispatcher.bind("sampler.volume", "sampler.volume");
    for (std::int32_t pad = 1; pad <= Sampler::kPlayerCount; ++pad) {
        const std::string player = "sampler.player" + std::to_string(pad) + ".";
        dispatcher.bind(player + "URL", player + "fileURL");
        dispatcher.bind(player + "playing", player + "playing");
        dispatcher.bind(player + "startFrameInSeconds", player + "startPosition");
        // The pad's volume belongs to the sampler on the audio side and to the player on the model
        // side, so "sampler.volume3" follows "sampler.player3.volume".
        dispatcher.bind("sampler.volume" + std::to_string(pad), player + "volume");
    }
    // These are the recorders of the single sources, each with its own path and flag in the model,
    // apart from the recorder of the whole mix that bindModel() binds.
    for (const auto& [recorder, model] : {std::pair{"recorderTurntable1", "turntable1"},
                                          std::pair{"recorderTurntable2", "turntable2"},
                                          std::pair{"recorderMic", "microphone"}}) {
        const std::string handler = std::string("sampleRecorderController.") + recorder + ".";
        dispatcher.bind(handler + "filePath", std::string(model) + ".recorder.destinationPath");
        dispatcher.bind(handler + "recording", std::string(model) + ".recorder.isRecording");
    }
}

bool QBAudioController::isRecordingProcessing() const { return m_model.recorder()->isProcessing(); }

// Stores nothing, as the getter reads the model. Only the change to false acts: processing is
// over, so the file can enter the library, which stopRecording() leaves undone while processing is
// on.
void QBAudioController::setIsRecordingProcessing(bool processing)
{
    if (!processing) QBRecordingLibrary::sharedLibrary()->addRecordingWithPath(m_model.recorder()->destinationPath());
}

// The start time travels as the timer's user info, so no member is needed for it. An earlier timer
// is stopped first, or it would go on writing times counted from its own start.
void QBAudioController::startRecordingTimer()
{
    if (m_updateTimer) m_updateTimer->invalidate();
    m_updateTimer = QBTimerExtensions::scheduleTimerForSelectorTargetIntervalUserInfoRepeats(
        &QBAudioController::recUpdateTimer, *this, kRecordingTimeInterval,
        Value(platform::Date::now().timeIntervalSinceReferenceDate()), true);
}

void QBAudioController::recUpdateTimer(platform::Timer&, const Value& userInfo)
{
    const double started = userInfo.toDouble();
    // Measured from the clock and not by counting ticks, so late ticks add no error: a start at
    // 1000.0 and a now of 1012.5 give 12.5. The subtraction has to be done in double, because near
    // 800,000,000 seconds neighbouring floats are 64 seconds apart.
    m_model.recorder()->setCurrentRecordingTime(float(platform::Date::now().timeIntervalSinceReferenceDate() - started));
}

// Also sets the model's time back to 0, so the length of the last recording does not stay on show.
void QBAudioController::resetRecordingTimer()
{
    if (m_updateTimer) m_updateTimer->invalidate();
    m_updateTimer = nullptr;
    m_model.recorder()->setCurrentRecordingTime(0.0f);
}

void QBAudioController::bindModel()
{
    m_modelChangeDispatcher = platform::make<DJModelChangeDispatcher>(platform::Ref<platform::Object>(&m_model), *this,
                                                                      100, false);
    for (std::int32_t number = 1; number <= 2; ++number)
        for (const BindingRow& row : kDeckBindings)
            m_modelChangeDispatcher->bind(row.handler, row.model, deckPrefix(number),
                                          row.now ? DJModelChangeDispatcher::Push::yes
                                                  : DJModelChangeDispatcher::Push::byDefault);
    // These two keys belong to the controller itself and take no deck prefix. Through the first
    // one, switching the model's flag starts or stops a recording.
    m_modelChangeDispatcher->bind(std::string(kIsRecording.name()), "recorder.isRecording");
    m_modelChangeDispatcher->bind(std::string(kIsRecordingProcessing.name()), "recorder.isProcessing");
}

void QBAudioController::bindModelFX()
{
    m_modelFxChangeDispatcher = platform::make<DJModelChangeDispatcher>(platform::Ref<platform::Object>(&m_model),
                                                                        *this, 60, true);
    for (std::int32_t number = 1; number <= 2; ++number) {
        const std::string prefix = deckPrefix(number);
        for (const BindingRow& row : kDeckEffectBindings) m_modelFxChangeDispatcher->bind(row.handler, row.model, prefix);
        // The literals become std::string here because the paths are joined with +, which does not
        // work on two character pointers.
        for (const std::string slot : kEffectSlots) {
            // The type is a key of fxContainer itself, "fx1Type", while the three values below go
            // to the slot's own object, as in "fx1.enabled".
            m_modelFxChangeDispatcher->bind("fxContainer." + slot + "Type", slot + ".type", prefix);
            for (const std::string key : {"enabled", "parameterValue", "wetDryValue"})
                m_modelFxChangeDispatcher->bind("fxContainer." + slot + "." + key, slot + "." + key, prefix);
        }
    }
}
