#include "Classes/decks/Turntable.h"

#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "Classes/audio/Recorder.h"
#include "Classes/core/DJAnimation.h"
#include "Classes/core/Effect.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/TurntableBPMTapper.h"
#include "Classes/decks/TurntableDisplay.h"
#include "Classes/decks/TurntableVideo.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/effects/FX.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

using platform::Key;
using platform::KeyPath;
using platform::Value;

const KeyPath kTempoCurrentValue{"effects.tempo.currentValue"};
const KeyPath kPitchCurrentValue{"effects.pitch.currentValue"};
const KeyPath kPitchIsEnabled{"effects.pitch.isEnabled"};
const KeyPath kFilterCurrentValue{"effects.filter.currentValue"};
const KeyPath kSongBpm{"song.bpm"};
const KeyPath kSongKeyIndex{"song.keyIndex"};
const KeyPath kSongLooping{"song.looping"};
const KeyPath kSongLoadingSuccess{"song.loadingSuccess"};
const KeyPath kSongNonTransparentLoopingMode{"song.nonTransparentLoopingMode"};
const KeyPath kSongShowLoopRegionLiveUpdate{"song.showLoopRegionLiveUpdateInView"};
const KeyPath kSongTrackPath{"song.track"};
const KeyPath kDisplayBPMPath{"displayBPM"};
const KeyPath kViewWaveSlip{"view.state.waveSlip"};

const std::string kAnimationType = "animationType";
const std::string kRampingAnimation = "rampingAnimation";
const std::string kSpinningAnimation = "spinningAnimation";
const std::string kShouldPauseTurntable = "shouldPauseTurntable";

constexpr float kMinimumLoopRegion = 0.001f;       // seconds
constexpr float kMinimumAutoLoopBeats = 0.0625f;
constexpr float kMinimumSkipBeats = 0.125f;
constexpr float kMaximumSkipBeats = 32.0f;
constexpr float kMinimumEchoBeats = 0.015625f;
constexpr float kMaximumEchoBeats = 4.0f;
constexpr float kEndSeekMargin = 0.001f;           // seconds before the end for backwards play

// The auto-loop lengths that have a flag key, in beats, with the key.
struct AutoLoopFlag {
    float beats;
    const char* key;
};
constexpr std::array<AutoLoopFlag, 10> kAutoLoopFlags{{
    {0.0625f, "autoLoop00625BeatIntervalActive"},
    {0.125f, "autoLoop0125BeatIntervalActive"},
    {0.25f, "autoLoop025BeatIntervalActive"},
    {0.5f, "autoLoop05BeatIntervalActive"},
    {1.0f, "autoLoop1BeatIntervalActive"},
    {2.0f, "autoLoop2BeatIntervalActive"},
    {4.0f, "autoLoop4BeatIntervalActive"},
    {8.0f, "autoLoop8BeatIntervalActive"},
    {16.0f, "autoLoop16BeatIntervalActive"},
    {32.0f, "autoLoop32BeatIntervalActive"},
}};

// The table of the deck's controls: key, name, default, min, max, current, enabled, locked,
// locked value, wet/dry. The tempo's range comes from the settings.
struct EffectEntry {
    const char* key;
    const char* name;
    float defaultValue, minValue, maxValue, currentValue;
    bool enabled, locked;
    float lockedValue, wetDry;
};
constexpr std::array<EffectEntry, 12> kEffectTable{{
    {"pan", "Pan", 0, -1, 1, 0, true, false, 0, 0},
    {"gain", "Gain", 0, -12, 12, 0, true, false, 0, 0},
    {"lowEQ", "Bass", 0, -24, 6, 0, true, false, 0, 0},
    {"midEQ", "Mid", 0, -24, 6, 0, true, false, 0, 0},
    {"highEQ", "Treble", 0, -24, 6, 0, true, false, 0, 0},
    {"pitch", "Pitch", 0, -12, 12, 0, false, false, 0, 100},
    {"overlap", "Blend", 100, 0, 100, 100, true, false, 100, 0},
    {"tempo", "Tempo", 1, 1, 1, 1, true, false, 1, 0},
    {"delay", "Delay", 0.13f, 0, 4, 0.13f, false, false, 0.13f, 35},
    {"reverb", "Reverb", 4, 0, 12, 4, false, false, 0, 100},
    {"generic", "", 0, 0, 0, 0, true, false, 0, 0},
    {"filter", "Filter", 0.5f, 0, 1, 0.5f, false, false, 0.5f, 1},
}};

// The largest deviation of the tempo from 1: the setting capped at 0.99, or 0.75 without one.
double tempoRangeFromSettings()
{
    const Value range = platform::Defaults::standard().objectForKey("DJTempoSliderRange");
    return range.isNoneOrNull() ? 0.75 : std::min(range.toDouble(), 0.99);
}

// A setting read as a float, or `fallback` when it has no value at all.
float floatSetting(std::string_view key, float fallback)
{
    const Value value = platform::Defaults::standard().objectForKey(key);
    return value.isNoneOrNull() ? fallback : value.toFloat();
}

bool boolSetting(std::string_view key, bool fallback)
{
    const Value value = platform::Defaults::standard().objectForKey(key);
    return value.isNoneOrNull() ? fallback : value.toBool();
}

bool isAnimationOfType(const QBAnimation& animation, const std::string& type)
{
    const auto* djAnimation = dynamic_cast<const DJAnimation*>(&animation);
    return djAnimation && djAnimation->userData()[kAnimationType].toString() == type;
}

// Readers off the main thread (the scratching adapter, the waveform) take the copy whole.
static_assert(std::atomic<Turntable::SongState>::is_always_lock_free, "the song state is read without a lock");

}  // namespace

// Description ---------------------------------------------------------------------------------

const platform::ClassInfo& Turntable::staticClassInfo()
{
    static const platform::ClassInfo info = [] {
        using T = Turntable;
        auto d =
            platform::ClassInfo::describe<T>("Turntable", ModelComponent::staticClassInfo())
                .readOnly(kTurntableNumber, &T::turntableNumber)
                .property(kSong, &T::song, &T::setSong)
                .property(kSongTrack, &T::songTrack, &T::setSongTrack)
                .readOnly(kEffects, &T::effects)
                .property(kGenericView, &T::genericView, &T::setGenericView)
                .property(kIsPlaying, &T::isPlaying, &T::setIsPlaying)
                .property(kIsPlayingRamped, platform::ValueKind::boolean,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).isPlayingRamped()); },
                          [](platform::Object& o, const Value& v) { static_cast<T&>(o).setIsPlayingRamped(v.toBool()); })
                .property(kPlayingIsTemporary, &T::playingIsTemporary, &T::setPlayingIsTemporary)
                .readOnly(kIsPausedOrPlayingIsTemporary, &T::isPausedOrPlayingIsTemporary)
                .property(kReverse, &T::reverse, &T::setReverse)
                .property(kPreservesPitch, &T::preservesPitch, &T::setPreservesPitch)
                .property(kIsNeedleDragged, &T::isNeedleDragged, &T::setIsNeedleDragged)
                .property(kScratchingMode, &T::scratchingMode, &T::setScratchingMode)
                .readOnly(kScratchAnimationMode, &T::scratchAnimationMode)
                .property(kLooping, &T::looping, &T::setLooping)
                .property(kNeedlePosition, &T::needlePosition, &T::setNeedlePosition)
                .property(kStartPosition, &T::startPosition, &T::setStartPosition)
                .property(kTemporarySpeed, &T::temporarySpeed, &T::setTemporarySpeed)
                .readOnly(kTurntableSpeed, &T::turntableSpeed)
                .property(kJogSeekSpeed, &T::jogSeekSpeed, &T::setJogSeekSpeed)
                .property(kLeftMeter, &T::leftMeter, &T::setLeftMeter)
                .property(kRightMeter, &T::rightMeter, &T::setRightMeter)
                .readOnly(kMonoMeter, &T::monoMeter)
                .property(kLeftClipping, &T::leftClipping, &T::setLeftClipping)
                .property(kRightClipping, &T::rightClipping, &T::setRightClipping)
                .readOnly(kMonoClipping, &T::monoClipping)
                .property(kLoadingAnimating, &T::loadingAnimating, &T::setLoadingAnimating)
                .property(kLoading, &T::loading, &T::setLoading)
                .property(kJogSeekMode, &T::jogSeekMode, &T::setJogSeekMode)
                .property(kJogPitchBendMode, &T::jogPitchBendMode, &T::setJogPitchBendMode)
                .property(kAllSliderValuesLocked, &T::allSliderValuesLocked, &T::setAllSliderValuesLocked)
                .readOnly(kDisplay, &T::display)
                .property(kPositionOffset, &T::positionOffset, &T::setPositionOffset)
                .property(kAutoRepeat, &T::autoRepeat, &T::setAutoRepeat)
                .property(kEchoBeatInterval, &T::echoBeatInterval, &T::setEchoBeatInterval)
                .property(kAutoLoopBeatInterval, &T::autoLoopBeatInterval, &T::setAutoLoopBeatInterval)
                .readOnly(kAutoLoopBeatIntervalInView, &T::autoLoopBeatIntervalInView)
                .property(kSkippingBeatInterval, &T::skippingBeatInterval, &T::setSkippingBeatInterval)
                .property(kScratchingRateDelegate, &T::scratchingRateDelegate, &T::setScratchingRateDelegate)
                .property(kCanSync, &T::canSync, &T::setCanSync)
                .property(kTurntableBPMTapper, platform::ValueKind::object,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).turntableBPMTapper()); })
                .property(kIsHandOnTurntable, &T::isHandOnTurntable, &T::setIsHandOnTurntable)
                .readOnly(kIsHandOnTurntableIgnoringSpinning, &T::isHandOnTurntableIgnoringSpinning)
                .property(kSlicerLoopMode, &T::slicerLoopMode, &T::setSlicerLoopMode)
                .property(kSlicer4ActiveSlice, &T::slicer4ActiveSlice, &T::setSlicer4ActiveSlice)
                .property(kSlicer8ActiveSlice, &T::slicer8ActiveSlice, &T::setSlicer8ActiveSlice)
                .readOnly(kFxActive, &T::fxActive)
                .readOnly(kAboutToLoadNewSong, &T::aboutToLoadNewSong)
                .property(kCurrentAudioTime, platform::ValueKind::float32,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).currentAudioTime()); })
                .property(kCurrentAudioRate, platform::ValueKind::float32,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).currentAudioRate()); })
                .property(kCurrentSlipModeTime, platform::ValueKind::float32,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).currentSlipModeTime()); })
                .property(kIsSlipping, platform::ValueKind::boolean,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).isSlipping()); })
                .property(kSynchronizedNeedlePosition, &T::synchronizedNeedlePositionRespectingVinylAngle,
                          &T::setSynchronizedNeedlePositionRespectingVinylAngle)
                .property(kIsBPMSynced, &T::isBPMSynced, &T::setIsBPMSynced)
                .property(kSlipMode, &T::slipMode, &T::setSlipMode)
                .property(kDeckSlip, &T::deckSlip, &T::setDeckSlip)
                .property(kWaveSlip, &T::waveSlip, &T::setWaveSlip)
                .readOnly(kAnySlip, &T::anySlip)
                .readOnly(kSlipModeOrAnySlip, &T::slipModeOrAnySlip)
                .property(kSyncMode, &T::syncMode, &T::setSyncMode)
                .property(kIsSyncMaster, &T::isSyncMaster, &T::setIsSyncMaster)
                .property(kTemporaryMasterSpeedMode, &T::temporaryMasterSpeedMode, &T::setTemporaryMasterSpeedMode)
                .property(kTemporaryMasterSpeed, &T::temporaryMasterSpeed, &T::setTemporaryMasterSpeed)
                .readOnly(kMasterSpeed, &T::masterSpeed)
                .readOnly(kDisplayBPM, &T::displayBPM)
                .readOnly(kDisplayKeyIndex, &T::displayKeyIndex)
                .readOnly(kCanMatchKey, &T::canMatchKey)
                .property(kIsTraditionalCueSettable, &T::isTraditionalCueSettable, &T::setIsTraditionalCueSettable)
                .readOnly(kIsTraditionalCueOn, &T::isTraditionalCueOn)
                .property(kWaveformAlternateMode, &T::waveformAlternateMode, &T::setWaveformAlternateMode)
                .property(kLowPassEnabled, &T::lowPassEnabled, &T::setLowPassEnabled)
                .property(kHighPassEnabled, &T::highPassEnabled, &T::setHighPassEnabled)
                .property(kLowPassFilterCurrentValue, &T::lowPassFilterCurrentValue, &T::setLowPassFilterCurrentValue)
                .property(kHighPassFilterCurrentValue, &T::highPassFilterCurrentValue,
                          &T::setHighPassFilterCurrentValue)
                .readOnly(kLoopingEnabledInView, &T::loopingEnabledInView)
                .readOnly(kShouldShowDetailWaveForm, &T::shouldShowDetailWaveForm)
                .readOnly(kInstantFX, &T::instantFX)
                .readOnly(kRecorder, &T::recorder)
                .property(kView, platform::ValueKind::object,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).view()); })
                .property(kVideo, platform::ValueKind::object,
                          [](platform::Object& o) { return Value(static_cast<T&>(o).video()); })
                .readOnly("fx1", &T::fx1)
                .readOnly("fx2", &T::fx2)
                .readOnly("fx3", &T::fx3)
                .readOnly("optionalFx", &T::optionalFx)
                .dependsOn(kIsPlayingRamped, {kIsPlaying.name()})
                .dependsOn(kIsPausedOrPlayingIsTemporary,
                           {kSongLoadingSuccess, kIsPlaying.name(), kPlayingIsTemporary.name()})
                .dependsOn(kSongTrack, {kSongTrackPath})
                .dependsOn(kTurntableSpeed, {kIsPlaying.name(), kReverse.name(), kTempoCurrentValue})
                .dependsOn(kScratchAnimationMode, {kScratchingMode.name()})
                .dependsOn(kIsHandOnTurntableIgnoringSpinning, {kIsHandOnTurntable.name()})
                .dependsOn(kMonoMeter, {kLeftMeter.name(), kRightMeter.name()})
                .dependsOn(kMonoClipping, {kLeftClipping.name(), kRightClipping.name()})
                .dependsOn(kSynchronizedNeedlePosition, {kStartPosition.name()})
                .dependsOn(kMasterSpeed, {kTempoCurrentValue})
                .dependsOn(kDisplayBPM, {kSongBpm, kTempoCurrentValue})
                .dependsOn(kDisplayKeyIndex, {kPitchCurrentValue, kSongKeyIndex})
                .dependsOn(kCanMatchKey, {kSongKeyIndex, kSongLoadingSuccess})
                .dependsOn(kLowPassEnabled, {kFilterCurrentValue})
                .dependsOn(kHighPassEnabled, {kFilterCurrentValue})
                .dependsOn(kLowPassFilterCurrentValue, {kFilterCurrentValue})
                .dependsOn(kHighPassFilterCurrentValue, {kFilterCurrentValue})
                .dependsOn(kAnySlip, {kDeckSlip.name(), kWaveSlip.name()})
                .dependsOn(kSlipModeOrAnySlip, {kSlipMode.name(), kDeckSlip.name(), kWaveSlip.name()})
                .dependsOn(kIsTraditionalCueOn, {kSongLoadingSuccess})
                .dependsOn(kLoopingEnabledInView, {kSongNonTransparentLoopingMode})
                .dependsOn(kAutoLoopBeatIntervalInView, {kSongNonTransparentLoopingMode})
                .dependsOn(kShouldShowDetailWaveForm,
                           {kIsHandOnTurntable.name(), kSongLooping, kSongShowLoopRegionLiveUpdate,
                            kSongNonTransparentLoopingMode, "recorder.isRecording"});
        for (const AutoLoopFlag& flag : kAutoLoopFlags) {
            const float beats = flag.beats;
            std::move(d).property(flag.key, platform::ValueKind::boolean, [beats](platform::Object& o) {
                return Value(static_cast<T&>(o).autoLoopBeatIntervalActive(beats));
            });
        }
        for (std::int32_t group : {4, 8}) {
            const Key source = group == 4 ? kSlicer4ActiveSlice : kSlicer8ActiveSlice;
            for (std::int32_t slice = 1; slice <= group; ++slice) {
                const Key key("slicer" + std::to_string(group) + "Slice" + std::to_string(slice) + "Active");
                std::move(d)
                    .property(key, platform::ValueKind::boolean,
                              [group, slice](platform::Object& o) {
                                  const T& deck = static_cast<T&>(o);
                                  return Value((group == 4 ? deck.slicer4ActiveSlice() : deck.slicer8ActiveSlice()) == slice);
                              })
                    .dependsOn(key, {source.name()});
            }
        }
        return d;
    }();
    return info;
}

QB_REGISTER_CLASS(Turntable);

// Creation --------------------------------------------------------------------------------------

Turntable::Turntable(std::int32_t number)
    : m_turntableNumber(number),
      m_song(Song::songWithTrack()),
      m_effects(platform::make<platform::MutableDictionary>()),
      m_recorder(platform::make<Recorder>())
{
    buildEffects();
    reset();
    setPreservesPitch(false);
    // The lengths are taken as stored, without the setters' bounds.
    m_autoLoopBeatInterval = floatSetting("DJAutoLoopBeatInterval", m_autoLoopBeatInterval);
    m_skippingBeatInterval = floatSetting("DJSkippingBeatInterval", m_skippingBeatInterval);
    m_echoBeatInterval = floatSetting("DJEchoBeatInterval", m_echoBeatInterval);
    m_nonTransparentCachedAutoLoopBeatInterval = m_autoLoopBeatInterval;
    m_observations.push_back(platform::Defaults::standard().observe(
        "DJAutoRepeatSong", platform::Observe::initial | platform::Observe::newValue,
        [this](const platform::Change& change) { setAutoRepeat(change.newValue.toBool()); }));
    m_observations.push_back(platform::Defaults::standard().observe(
        "DJMakeMinorMajorKeyDistinction", platform::Observe::none,
        [this](const platform::Change&) { announce(kDisplayKeyIndex); }));
    refreshSongState();
}

platform::Ref<Turntable> Turntable::turntableWithNumber(std::int32_t number)
{
    // Observing hands out counted references to the deck, which its constructor must not do.
    auto deck = platform::make<Turntable>(number);
    deck->finishCreation();
    return deck;
}

void Turntable::finishCreation()
{
    if (m_creationFinished) return;
    m_creationFinished = true;
    observeOwnKeys();
    m_display = platform::make<TurntableDisplay>(*this);
}

Turntable::~Turntable()
{
    platform::RunLoop::main().cancelPerforms(*this);
    m_observations.clear();
    m_otherTurntableObservations.clear();
}

void Turntable::buildEffects()
{
    const auto range = static_cast<float>(tempoRangeFromSettings());
    for (const EffectEntry& e : kEffectTable) {
        const bool isTempo = std::string_view(e.key) == "tempo";
        const float minValue = isTempo ? 1.0f - range : e.minValue;
        const float maxValue = isTempo ? 1.0f + range : e.maxValue;
        auto entry = Effect::effectWithName(e.name, Effect::Values{e.defaultValue, minValue, maxValue, e.currentValue,
                                                                   e.enabled, e.locked, e.lockedValue, e.wetDry});
        if (isTempo) m_tempoEffect = entry;
        m_effects->setObjectForKey(Value(entry), e.key);
    }
    for (auto& slot : m_fxChain) slot = platform::make<FX>();
    m_fxChain[0]->setType("BCDelay");
    m_fxChain[1]->setType("BCFlanger");
    m_fxChain[2]->setType("SVTempoGate");
}

void Turntable::observeOwnKeys()
{
    const auto on = [this](const KeyPath& path, std::function<void(const platform::Change&)> reaction) {
        m_observations.push_back(observe(path, platform::Observe::newValue, std::move(reaction)));
    };
    on(kTempoCurrentValue, [this](const platform::Change&) { onTempoChanged(); });
    on(kDisplayBPMPath, [this](const platform::Change&) { updateBPMSynced(); });
    on(kSongLooping, [this](const platform::Change& change) { onSongLoopingChanged(change.newValue.toBool()); });
    on(kPitchIsEnabled, [this](const platform::Change& change) {
        if (change.newValue.toBool() && !preservesPitch()) setPreservesPitch(true);
    });
    for (const char* slot : {"fx1.enabled", "fx2.enabled", "fx3.enabled", "optionalFx.enabled"})
        on(slot, [this](const platform::Change&) { updateFxActive(); });
    on(kSongLoadingSuccess, [this](const platform::Change&) { refreshSongState(); });
    on(kSongNonTransparentLoopingMode,
       [this](const platform::Change&) { m_nonTransparentCachedAutoLoopBeatInterval = m_autoLoopBeatInterval; });
    view();   // the waveform's slip switch lives in the view state
    on(kViewWaveSlip, [this](const platform::Change& change) { setWaveSlip(change.newValue.toBool()); });
}

void Turntable::scheduleObservingOtherTurntables()
{
    // The model makes all its decks before any of them looks at the others.
    platform::RunLoop::main().cancelPerforms(*this, "observeOtherTurntables");
    platform::RunLoop::main().performAfterDelay<Turntable>(
        *this, platform::Duration::zero(), [](Turntable& deck) { deck.observeOtherTurntables(); },
        "observeOtherTurntables");
}

void Turntable::observeOtherTurntables()
{
    m_otherTurntableObservations.clear();
    const auto model = owner();
    if (!model) return;
    for (const platform::Ref<Turntable>& other : model->otherTurntablesTo(*this)) {
        m_otherTurntableObservations.push_back(other->observe(
            kSongKeyIndex, platform::Observe::newValue, [this](const platform::Change&) { announce(kCanMatchKey); }));
        m_otherTurntableObservations.push_back(other->observe(
            kDisplayBPMPath, platform::Observe::newValue, [this](const platform::Change&) { updateBPMSynced(); }));
    }
}

void Turntable::setOwner(platform::WeakInterface<TurntableOwner> owner)
{
    m_owner = std::move(owner);
    finishCreation();
    scheduleObservingOtherTurntables();
}

void Turntable::announce(const Key& key)
{
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

// Song ---------------------------------------------------------------------------------------------

platform::Ref<Song> Turntable::song() const
{
    if (platform::isMainThread()) return m_song;
    const std::lock_guard guard(m_songLock);
    return m_song;
}

platform::Ref<QBTrack> Turntable::songTrack() const { return m_song->track(); }

void Turntable::setSongTrack(platform::Ref<QBTrack> track)
{
    auto incoming = Song::songWithTrack(std::move(track));
    reset();
    resetEffects();
    setSong(std::move(incoming));
}

void Turntable::unload() { setSongTrack(nullptr); }

void Turntable::setSong(platform::Ref<Song> song)
{
    if (!song) song = Song::songWithTrack();
    const auto model = owner();
    if (model && model->audioSetupInitialized()) announce(kAboutToLoadNewSong);
    else if (!m_loading) setLoading(true);

    if (song != m_song) {
        dropStartStopAnimation();
        if (const platform::Ref<QBTrack> outgoing = m_song->track();
            outgoing && !outgoing->objectForKey("_Played_").isNoneOrNull())
            outgoing->setObjectForKey(Value(0), "_Marked_");
        if (const platform::Ref<QBTrack> incomingTrack = song->track())
            incomingTrack->setObjectForKey(Value(2), "_Marked_");
        platform::Ref<Song> previous;   // released after the notice and outside the lock
        {
            const platform::ChangeNotice notice(*this, kSong);
            const std::lock_guard guard(m_songLock);
            m_song->stopObserving();
            previous = std::exchange(m_song, std::move(song));
        }
    }
    refreshSongState();
}

void Turntable::refreshSongState()
{
    m_songState.store(SongState{m_song->loadingSuccess(), m_song->isProtected(), m_song->duration()},
                      std::memory_order_release);
}

bool Turntable::songLoaded() const { return m_song->loadingSuccess(); }

void Turntable::reset()
{
    setIsPlaying(false);
    setReverse(false);
    setIsNeedleDragged(false);
    setScratchingMode(false);
    setTemporaryMasterSpeedMode(false);
    if (const auto reverb = effect("reverb")) reverb->setIsEnabled(false);
    if (const auto delay = effect("delay")) delay->setIsEnabled(false);
    setLoading(false);
    setNeedlePosition(0.0f);
    setStartPosition(0.0f);
    setTemporarySpeed(0.0f);
    setTemporaryMasterSpeed(0.0f);
    if (looping()) setLooping(false);
    if (slipMode()) setSlipMode(false);
    if (m_deckSlip) setDeckSlip(false);
    if (m_waveSlip) {
        setValueForKeyPath(Value(false), kViewWaveSlip);
        if (m_waveSlip) setWaveSlip(false);   // no view state answered: clear the copy itself
    }
    setIsTraditionalCueSettable(false);
    setSlicerLoopMode(false);
    setSlicer4ActiveSlice(0);
    setSlicer8ActiveSlice(0);
    resetRelativeBaseSpeed();
}

void Turntable::setLoading(bool loading)
{
    const platform::ChangeNotice notice(*this, kLoading);
    m_loading = loading;
}

void Turntable::setLoadingAnimating(bool animating)
{
    const platform::ChangeNotice notice(*this, kLoadingAnimating);
    m_loadingAnimating = animating;
}

void Turntable::setGenericView(Value view)
{
    const platform::ChangeNotice notice(*this, kGenericView);
    m_genericView = std::move(view);
}

// Transport and speed -------------------------------------------------------------------------------

float Turntable::tempo() const { return m_tempoEffect->currentValue(); }

float Turntable::tempoSpeedForPlayState() const
{
    if (!isPlaying()) return 0.0f;
    return reverse() ? -tempo() : tempo();
}

void Turntable::setIsPlaying(bool playing)
{
    if (!songLoaded()) {
        if (!playing) setPlayingIsTemporary(false);
        return;
    }
    {
        const platform::ChangeNotice notice(*this, kIsPlaying);
        m_isPlaying.store(playing, std::memory_order_release);
    }
    if (playing) {
        if (!scratchingMode()) setTemporarySpeed(reverse() ? -tempo() : tempo());
        setIsTraditionalCueSettable(false);
    } else {
        if (!scratchingMode()) setTemporarySpeed(0.0f);
        setPlayingIsTemporary(false);
    }
}

void Turntable::setIsPlayingRamped(bool playing)
{
    const auto& defaults = platform::Defaults::standard();
    float seconds = 0.0f;
    if (playing) seconds = defaults.floatForKey("ZADevoridizStartDelay");
    else if (defaults.boolForKey("ZADevoridizStopDelayEnabled")) seconds = defaults.floatForKey("ZADevoridizStopDelay");
    setIsPlayingRamped(playing, seconds);
}

void Turntable::setIsPlayingRamped(bool playing, float seconds)
{
    if (!songLoaded()) return;
    const bool skipRamp = (seconds < 3.0f && m_song->isProtected()) ||
                          ((scratchingMode() || isHandOnTurntable()) && !m_startStopAnimation);
    if (!skipRamp) {
        const float start = temporarySpeed();
        m_isAboutToRampAgain = true;
        dropStartStopAnimation();
        m_isAboutToRampAgain = false;

        const float currentTempo = tempo();
        const float end = playing ? (reverse() ? -currentTempo : currentTempo) : 0.0f;
        // A ramp that begins part of the way takes only the matching share of the time.
        double rampTime = 0.0;
        if (playing && end != 0.0f) rampTime = seconds * (std::fabs(end) - std::fabs(start)) / std::fabs(end);
        else if (!playing && currentTempo != 0.0f) rampTime = seconds * std::fabs(start) / std::fabs(currentTempo);

        if (seconds <= 0.0f || rampTime <= 0.0) {
            if (scratchingMode()) setScratchingMode(false);
        } else {
            setScratchingMode(true);
            auto ramp = DJAnimation::animationWithDuration(rampTime);
            ramp->setDelegate(this);
            ramp->setUserData(Value(platform::ValueDictionary{{kAnimationType, Value(kRampingAnimation)}}));
            ramp->addObject(this, kTemporarySpeed.name(), start, end);
            m_startStopAnimation = ramp;
            ramp->startAnimation();
        }
    }
    setIsPlaying(playing);
}

platform::Ref<DJAnimation> Turntable::startStopAnimation() const { return m_startStopAnimation; }

platform::Ref<DJAnimation> Turntable::spinningAnimation() const { return m_spinningAnimation; }

void Turntable::dropStartStopAnimation()
{
    if (const platform::Ref<DJAnimation> ramp = std::exchange(m_startStopAnimation, nullptr)) {
        m_startStopAnimation = ramp;   // the stop report finds it and drops it
        ramp->stopAnimation();
        m_startStopAnimation = nullptr;
    }
}

void Turntable::dropSpinningAnimation()
{
    if (const platform::Ref<DJAnimation> spin = m_spinningAnimation) {
        spin->stopAnimation();
        m_spinningAnimation = nullptr;
    }
}

void Turntable::setPlayingIsTemporary(bool temporary)
{
    const platform::ChangeNotice notice(*this, kPlayingIsTemporary);
    m_playingIsTemporary = temporary;
}

bool Turntable::isPausedOrPlayingIsTemporary() const
{
    if (!songLoaded()) return false;
    return !isPlaying() || m_playingIsTemporary;
}

void Turntable::setReverse(bool reverse)
{
    if (reverse == this->reverse()) return;
    {
        const platform::ChangeNotice notice(*this, kReverse);
        m_reverse.store(reverse, std::memory_order_release);
    }
    setTemporarySpeed(-temporarySpeed());
}

void Turntable::setTemporarySpeed(float speed)
{
    {
        const platform::ChangeNotice notice(*this, kTemporarySpeed);
        m_temporarySpeed.store(speed, std::memory_order_release);
    }
    // Standing exactly at the end, backwards play needs a position it can start from.
    if (speed < 0.0f && m_song->duration() == currentAudioTime()) setStartPosition(m_song->duration() - kEndSeekMargin);
}

float Turntable::turntableSpeed() const { return tempoSpeedForPlayState(); }

void Turntable::setScratchingMode(bool scratching)
{
    {
        const platform::ChangeNotice notice(*this, kScratchingMode);
        m_scratchingMode.store(scratching, std::memory_order_release);
    }
    if (scratching) {
        // Whoever enters scratching mode drives the speed now: the ramp that gives way must
        // not leave scratching mode in its stop report.
        m_isAboutToRampAgain = true;
        dropStartStopAnimation();
        m_isAboutToRampAgain = false;
        dropSpinningAnimation();
    } else {
        setTemporarySpeed(tempoSpeedForPlayState());
    }
}

void Turntable::setScratchingModeConsistentPitch(bool scratching)
{
    setScratchingMode(scratching);
    m_consistentPitch = scratching;
}

bool Turntable::isHandOnTurntable() const
{
    if (m_isHandOnTurntable) return true;
    const auto* rate = dynamic_cast<const QBRateDelegate*>(m_scratchingRateDelegate.get());
    return rate && rate->isScratching();
}

void Turntable::setIsHandOnTurntable(bool hand)
{
    {
        const platform::ChangeNotice notice(*this, kIsHandOnTurntable);
        m_isHandOnTurntable = hand;
    }
    dropStartStopAnimation();
}

void Turntable::spinInDirectionReverse(bool backwards, bool stopWhenDone)
{
    if (!songLoaded()) return;
    dropSpinningAnimation();
    const auto reverb = effect("reverb");
    const bool reverbStyle = reverb && reverb->isEnabled();
    const float magnitude = reverbStyle ? 4.0f : 5.5f;
    const float start = backwards ? -magnitude : magnitude;
    const bool comesToRest = stopWhenDone || !isPlaying();
    float end = comesToRest ? 0.0f : tempo();
    if (reverse()) end = -end;
    if (reverbStyle && comesToRest) end = backwards ? -1.0f : 1.0f;

    setValueForKey(Value(true), kScratchingMode);
    auto spin = DJAnimation::animationWithDuration(kSpinDuration);
    spin->setDelegate(this);
    spin->setUserData(Value(platform::ValueDictionary{{kAnimationType, Value(kSpinningAnimation)},
                                                      {kShouldPauseTurntable, Value(stopWhenDone)}}));
    spin->addObject(this, kTemporarySpeed.name(), start, end);
    m_spinningAnimation = spin;
    spin->startAnimation();
}

void Turntable::stopSpinningAnimation()
{
    if (!m_spinningAnimation) return;
    dropSpinningAnimation();
    setScratchingMode(false);
}

void Turntable::animationDidEnd(QBAnimation& animation)
{
    if (isAnimationOfType(animation, kRampingAnimation)) {
        setScratchingMode(false);
        if (m_startStopAnimation.get() == &animation) m_startStopAnimation = nullptr;
    } else if (isAnimationOfType(animation, kSpinningAnimation)) {
        const platform::Ref<DJAnimation> spin = m_spinningAnimation;   // keeps it alive for the report
        if (static_cast<DJAnimation&>(animation).userData()[kShouldPauseTurntable].toBool())
            setValueForKey(Value(false), kIsPlaying);
        setScratchingMode(false);
        if (m_spinningAnimation.get() == &animation) m_spinningAnimation = nullptr;
    }
}

void Turntable::animationDidStop(QBAnimation& animation)
{
    if (isAnimationOfType(animation, kRampingAnimation)) {
        if (!m_isAboutToRampAgain) setScratchingMode(false);
        if (m_startStopAnimation.get() == &animation) m_startStopAnimation = nullptr;
    } else if (isAnimationOfType(animation, kSpinningAnimation)) {
        if (m_spinningAnimation.get() == &animation) m_spinningAnimation = nullptr;
    }
}

// Positions ----------------------------------------------------------------------------------------

void Turntable::setStartPosition(float seconds)
{
    const float duration = m_song->duration();
    if (seconds < 0.0f || seconds > duration) return;
    {
        const platform::ChangeNotice notice(*this, kStartPosition);
        m_startPosition.store(seconds, std::memory_order_release);
    }
    const float now = m_song->currentTime();
    const float loopStart = m_song->loopStart();
    const float loopEnd = m_song->loopEnd();
    const bool insideNow = now >= loopStart && now <= loopEnd;
    const bool insideNew = seconds >= loopStart && seconds <= loopEnd;
    if (looping() && insideNow && !insideNew) setLooping(false);
}

void Turntable::setPositionOffset(float seconds)
{
    const platform::ChangeNotice notice(*this, kPositionOffset);
    m_positionOffset.store(seconds, std::memory_order_release);
}

void Turntable::setNeedlePosition(float seconds)
{
    const platform::ChangeNotice notice(*this, kNeedlePosition);
    m_needlePosition = synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(seconds);
}

void Turntable::setIsNeedleDragged(bool dragged)
{
    const platform::ChangeNotice notice(*this, kIsNeedleDragged);
    m_isNeedleDragged = dragged;
}

float Turntable::adjustedStartPositionRespectingSongBounds(float seconds) const
{
    const float duration = m_song->duration();
    float margin = duration <= 3.0f ? 1.0f : 3.0f;
    if (margin >= duration) margin = 0.0f;
    const bool forwards = temporarySpeed() >= 0.0f && !reverse();
    if (forwards && seconds > duration - margin) return duration - margin;
    if (!forwards && seconds < margin) return margin;
    return seconds;
}

float Turntable::synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(float seconds) const
{
    const float duration = m_song->duration();
    if (duration < 10.0f) return seconds;
    const float now = const_cast<Turntable*>(this)->currentAudioTime();
    float result = now + std::ceil((seconds - now) / kVinylRevolutionSeconds) * kVinylRevolutionSeconds;
    if (result >= duration) result = duration - 0.1f;
    if (result < 0.0f) result = 0.0f;
    return result;
}

void Turntable::setSynchronizedNeedlePositionRespectingVinylAngle(float seconds)
{
    setStartPosition(
        synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(adjustedStartPositionRespectingSongBounds(seconds)));
}

// Audio side ---------------------------------------------------------------------------------------

void Turntable::setScratchingRateDelegate(platform::Ref<platform::Object> delegate)
{
    if (delegate == m_scratchingRateDelegate) return;
    const platform::ChangeNotice notice(*this, kScratchingRateDelegate);
    m_scratchingRateDelegate = std::move(delegate);
}

float Turntable::currentAudioTime()
{
    const auto delegate = audioTimeDelegate();
    return delegate ? delegate->currentAbsoluteTimeForTurntable(*this) : 0.0f;
}

float Turntable::currentAudioRate()
{
    const auto delegate = audioTimeDelegate();
    return delegate ? delegate->currentAudioRateForTurntable(*this) : 1.0f;
}

float Turntable::currentSlipModeTime()
{
    const auto delegate = audioTimeDelegate();
    return delegate ? delegate->currentSlipModeTimeForTurntable(*this) : 0.0f;
}

bool Turntable::isSlipping()
{
    const auto delegate = audioTimeDelegate();
    return delegate && delegate->isSlippingOnTurntable(*this);
}

void Turntable::fillArrayWithCurrentAudioFFT(float* spectrum, std::uint32_t bins, bool logarithmic, bool smoothed)
{
    if (const auto delegate = audioTimeDelegate())
        delegate->fillArrayForTurntable(*this, spectrum, bins, logarithmic, smoothed);
}

void Turntable::setLeftMeter(float level)
{
    const platform::ChangeNotice notice(*this, kLeftMeter);
    m_leftMeter = level;
}

void Turntable::setRightMeter(float level)
{
    const platform::ChangeNotice notice(*this, kRightMeter);
    m_rightMeter = level;
}

void Turntable::setLeftClipping(bool clipping)
{
    const platform::ChangeNotice notice(*this, kLeftClipping);
    m_leftClipping = clipping;
}

void Turntable::setRightClipping(bool clipping)
{
    const platform::ChangeNotice notice(*this, kRightClipping);
    m_rightClipping = clipping;
}

// Effects table, tempo and key --------------------------------------------------------------------------

platform::Ref<Effect> Turntable::effect(const std::string& key) const
{
    return platform::Ref<Effect>(m_effects->objectForKey(key).as<Effect>());
}

platform::Ref<FX> Turntable::fxNumber(std::int32_t number) const
{
    if (number < 1 || number > static_cast<std::int32_t>(kSlotCount)) return nullptr;
    return m_fxChain[static_cast<std::size_t>(number - 1)];
}

platform::Ref<FX> Turntable::fx1() const { return m_fxChain[0]; }
platform::Ref<FX> Turntable::fx2() const { return m_fxChain[1]; }
platform::Ref<FX> Turntable::fx3() const { return m_fxChain[2]; }
platform::Ref<FX> Turntable::optionalFx() const { return m_fxChain[3]; }

platform::Ref<FX> Turntable::instantFX() const
{
    return std::thread::hardware_concurrency() >= 2 ? optionalFx() : fx1();
}

void Turntable::resetEffects()
{
    const bool autoReset = boolSetting("DJAutoReset", true);
    const auto model = owner();
    const bool blocked = model && model->userInfoFlag("DJModelBlockReset");
    if (blocked || !autoReset) effect("pitch")->reset();
    if (blocked) {
        effect("gain")->reset();
        return;
    }
    for (const auto& slot : m_fxChain) {
        slot->setEnabled(false);
        if (slot->wetDryValue() != 1.0f) slot->setWetDryValue(1.0f);
    }
    for (const auto& [key, value] : m_effects->dictionary()) {
        auto* entry = value.as<Effect>();
        if (!entry) continue;
        const std::string name = entry->name();
        const bool keepsUserValue = name == "Bass" || name == "Mid" || name == "Treble" || name == "Gain";
        if (!autoReset && keepsUserValue) continue;
        entry->reset();
    }
    adjustTempoMinMaxValuesAccordingToPrefs();
}

void Turntable::resetAll()
{
    for (const auto& slot : m_fxChain) {
        slot->setEnabled(false);
        if (slot->wetDryValue() != 1.0f) slot->setWetDryValue(1.0f);
    }
    for (const auto& [key, value] : m_effects->dictionary())
        if (auto* entry = value.as<Effect>()) entry->reset();
    adjustTempoMinMaxValuesAccordingToPrefs();
    if (looping()) setLooping(false);
    if (reverse()) setReverse(false);
    if (preservesPitch()) setPreservesPitch(false);
}

void Turntable::setAllSliderValuesLocked(bool locked)
{
    {
        const platform::ChangeNotice notice(*this, kAllSliderValuesLocked);
        m_allSliderValuesLocked = locked;
    }
    for (const auto& [key, value] : m_effects->dictionary())
        if (auto* entry = value.as<Effect>()) entry->setIsLocked(locked);
}

void Turntable::adjustTempoMinMaxValuesAccordingToPrefs()
{
    const double range = tempoRangeFromSettings();
    setValueForKeyPath(Value(1.0 - range), "effects.tempo.minValue");
    setValueForKeyPath(Value(1.0 + range), "effects.tempo.maxValue");
}

float Turntable::masterSpeed() const { return tempo(); }

void Turntable::onTempoChanged()
{
    if (!m_startStopAnimation && !m_spinningAnimation) setTemporarySpeed(tempoSpeedForPlayState());
    // A tempo back at its default also gives back the range that sync may have widened.
    if (m_tempoEffect->isReset()) adjustTempoMinMaxValuesAccordingToPrefs();
}

void Turntable::setMasterSpeedAdjustingBoundsIfNeeded(float speed)
{
    const float minValue = valueForKeyPath("effects.tempo.minValue").toFloat();
    const float maxValue = valueForKeyPath("effects.tempo.maxValue").toFloat();
    if (speed < minValue || speed > maxValue) {
        m_tempoEffect->setMinValue(0.25f);
        m_tempoEffect->setMaxValue(1.75f);
    }
    setValueForKeyPath(Value(speed), kTempoCurrentValue);
    resetRelativeBaseSpeed();
}

void Turntable::setRelativeSpeed(float delta)
{
    if (!m_baseRelativeSpeedSet) {
        m_baseRelativeSpeed = tempo();
        m_baseRelativeSpeedSet = true;
    }
    m_tempoEffect->setCurrentValue(m_baseRelativeSpeed + delta);
}

void Turntable::resetRelativeBaseSpeed()
{
    m_baseRelativeSpeedSet = false;
    if (m_tempoEffect) m_baseRelativeSpeed = tempo();
}

void Turntable::setTemporaryMasterSpeedMode(bool mode)
{
    if (mode == m_temporaryMasterSpeedMode) return;
    {
        const platform::ChangeNotice notice(*this, kTemporaryMasterSpeedMode);
        m_temporaryMasterSpeedMode = mode;
    }
    if (!mode) setValueForKeyPath(Value(tempo()), kTempoCurrentValue);
}

void Turntable::setTemporaryMasterSpeed(float speed)
{
    {
        const platform::ChangeNotice notice(*this, kTemporaryMasterSpeed);
        m_temporaryMasterSpeed = speed;
    }
    if (m_temporaryMasterSpeedMode && isPlaying()) setTemporarySpeed(speed);
}

float Turntable::displayBPM() const { return m_song->bpm() * tempo(); }

void Turntable::setIsBPMSynced(bool synced)
{
    const platform::ChangeNotice notice(*this, kIsBPMSynced);
    m_isBPMSynced = synced;
}

void Turntable::updateBPMSynced()
{
    const auto model = owner();
    const std::vector<platform::Ref<Turntable>> others = model ? model->otherTurntablesTo(*this)
                                                               : std::vector<platform::Ref<Turntable>>{};
    const float a = displayBPM();
    const float b = others.empty() ? 0.0f : others.front()->displayBPM();
    const bool synced = a != 0.0f && b != 0.0f &&
                        (std::fabs(a - b) < 0.1f || std::fabs(2.0f * a - b) < 0.1f || std::fabs(a / 2.0f - b) < 0.1f);
    setIsBPMSynced(synced);
}

void Turntable::setPreservesPitch(bool preserves)
{
    {
        const platform::ChangeNotice notice(*this, kPreservesPitch);
        if (preserves != preservesPitch()) m_preservesPitch.store(preserves, std::memory_order_release);
    }
    // Key lock and key shift are kept equal.
    if (const auto pitch = effect("pitch")) pitch->setIsEnabled(preserves);
}

std::int32_t Turntable::displayKeyIndex() const
{
    const std::int32_t k = m_song->keyIndex();
    if (k == -1) return -1;
    const auto shift = static_cast<std::int32_t>(std::trunc(effect("pitch")->currentValue()));
    const std::int32_t mode = k % 2;
    std::int32_t tonic = (shift + (k - mode) / 2) % 12;
    if (tonic < 0) tonic += 12;
    return 2 * tonic + mode;
}

bool Turntable::canMatchKey() const
{
    const auto model = owner();
    const platform::Ref<Turntable> master = model ? model->masterTurntable(*this) : nullptr;
    if (!master) return false;
    const platform::Ref<Song> theirs = master->song();
    return theirs->loadingSuccess() && m_song->loadingSuccess() && theirs->keyIndex() != -1 && m_song->keyIndex() != -1;
}

bool Turntable::lowPassEnabled() const { return effect("filter")->currentValue() < 0.5f; }

void Turntable::setLowPassEnabled(bool enabled)
{
    const platform::ChangeNotice notice(*this, kLowPassEnabled);
    m_lowPassEnabledStored = enabled;
}

bool Turntable::highPassEnabled() const { return effect("filter")->currentValue() > 0.5f; }

void Turntable::setHighPassEnabled(bool enabled)
{
    const platform::ChangeNotice notice(*this, kHighPassEnabled);
    m_highPassEnabledStored = enabled;
}

float Turntable::lowPassFilterCurrentValue() const
{
    return std::max(1.0f - 2.0f * effect("filter")->currentValue(), 0.0f);
}

void Turntable::setLowPassFilterCurrentValue(float value) { effect("filter")->setCurrentValue(0.5f - value * 0.5f); }

float Turntable::highPassFilterCurrentValue() const
{
    return std::max(2.0f * effect("filter")->currentValue() - 1.0f, 0.0f);
}

void Turntable::setHighPassFilterCurrentValue(float value) { effect("filter")->setCurrentValue(0.5f + value * 0.5f); }

void Turntable::updateFxActive()
{
    const platform::ChangeNotice notice(*this, kFxActive);
    m_fxActiveCached = std::any_of(m_fxChain.begin(), m_fxChain.end(), [](const auto& slot) { return slot->enabled(); });
}

// Loops, beat lengths, slicer, slip and flags ------------------------------------------------------------

void Turntable::setLooping(bool looping)
{
    if (looping && m_song->loopEnd() - m_song->loopStart() <= kMinimumLoopRegion) return;
    const platform::ChangeNotice inView(*this, kLoopingEnabledInView);
    const platform::ChangeNotice notice(*this, kLooping);
    m_looping.store(looping, std::memory_order_release);
    m_song->setLooping(looping);
}

bool Turntable::loopingEnabledInView() const { return looping() && !m_song->nonTransparentLoopingMode(); }

void Turntable::onSongLoopingChanged(bool looping)
{
    std::optional<platform::ChangeNotice> flag;
    if (const auto key = keyPathForAutoLoopBeatIntervalActiveForDuration(m_autoLoopBeatInterval)) flag.emplace(*this, *key);
    m_loopingCached = looping;
}

std::optional<platform::Key> Turntable::keyPathForAutoLoopBeatIntervalActiveForDuration(float beats)
{
    for (const AutoLoopFlag& flag : kAutoLoopFlags)
        if (flag.beats == beats) return platform::Key(flag.key);
    return std::nullopt;
}

bool Turntable::autoLoopBeatIntervalActive(float beats) const noexcept
{
    return m_loopingCached && m_autoLoopBeatInterval == beats;
}

void Turntable::setAutoLoopBeatInterval(float beats)
{
    if (beats < kMinimumAutoLoopBeats) return;
    std::optional<platform::ChangeNotice> oldFlag;
    std::optional<platform::ChangeNotice> newFlag;
    const auto oldKey = keyPathForAutoLoopBeatIntervalActiveForDuration(m_autoLoopBeatInterval);
    const auto newKey = keyPathForAutoLoopBeatIntervalActiveForDuration(beats);
    if (oldKey) oldFlag.emplace(*this, *oldKey);
    if (newKey && newKey != oldKey) newFlag.emplace(*this, *newKey);
    const platform::ChangeNotice inView(*this, kAutoLoopBeatIntervalInView);
    const platform::ChangeNotice notice(*this, kAutoLoopBeatInterval);
    m_autoLoopBeatInterval = beats;
}

float Turntable::autoLoopBeatIntervalInView() const
{
    return m_song->nonTransparentLoopingMode() ? m_nonTransparentCachedAutoLoopBeatInterval : m_autoLoopBeatInterval;
}

void Turntable::setSkippingBeatInterval(float beats)
{
    if (beats < kMinimumSkipBeats || beats > kMaximumSkipBeats) return;
    const platform::ChangeNotice notice(*this, kSkippingBeatInterval);
    m_skippingBeatInterval = beats;
}

void Turntable::setEchoBeatInterval(float beats)
{
    if (beats < kMinimumEchoBeats || beats > kMaximumEchoBeats) return;
    {
        const platform::ChangeNotice notice(*this, kEchoBeatInterval);
        m_echoBeatInterval = beats;
    }
    const float beatDuration = m_song->durationOfBeat();
    if (beatDuration <= 0.0f) return;
    float delay = beatDuration * beats;
    if (const float speed = tempo(); speed != 0.0f) delay /= speed;
    setValueForKeyPath(Value(delay), "effects.delay.currentValue");
}

void Turntable::setSlicerLoopMode(bool mode)
{
    const platform::ChangeNotice notice(*this, kSlicerLoopMode);
    m_slicerLoopMode = mode;
}

void Turntable::setSlicer4ActiveSlice(std::int32_t slice)
{
    const platform::ChangeNotice notice(*this, kSlicer4ActiveSlice);
    m_slicer4ActiveSlice = slice;
}

void Turntable::setSlicer8ActiveSlice(std::int32_t slice)
{
    const platform::ChangeNotice notice(*this, kSlicer8ActiveSlice);
    m_slicer8ActiveSlice = slice;
}

void Turntable::setSlipMode(bool slip)
{
    const platform::ChangeNotice notice(*this, kSlipMode);
    m_slipMode.store(slip, std::memory_order_release);
}

void Turntable::setDeckSlip(bool slip)
{
    const platform::ChangeNotice notice(*this, kDeckSlip);
    m_deckSlip = slip;
}

void Turntable::setWaveSlip(bool slip)
{
    const platform::ChangeNotice notice(*this, kWaveSlip);
    m_waveSlip = slip;
}

void Turntable::setCanSync(bool canSync)
{
    const platform::ChangeNotice notice(*this, kCanSync);
    m_canSync = canSync;
}

void Turntable::setSyncMode(bool sync)
{
    const platform::ChangeNotice notice(*this, kSyncMode);
    m_syncMode = sync;
}

void Turntable::setIsSyncMaster(bool master)
{
    const platform::ChangeNotice notice(*this, kIsSyncMaster);
    m_isSyncMaster = master;
}

bool Turntable::isTraditionalCueOn() const { return songLoaded(); }

void Turntable::setIsTraditionalCueSettable(bool settable)
{
    if (settable && !songLoaded()) return;
    const platform::ChangeNotice notice(*this, kIsTraditionalCueSettable);
    m_isTraditionalCueSettable = settable;
}

void Turntable::setAutoRepeat(bool repeat)
{
    const platform::ChangeNotice notice(*this, kAutoRepeat);
    m_autoRepeat.store(repeat, std::memory_order_release);
}

void Turntable::setJogSeekMode(bool mode)
{
    const platform::ChangeNotice notice(*this, kJogSeekMode);
    m_jogSeekMode = mode;
}

void Turntable::setJogPitchBendMode(bool mode)
{
    const platform::ChangeNotice notice(*this, kJogPitchBendMode);
    m_jogPitchBendMode = mode;
}

void Turntable::setJogSeekSpeed(float speed)
{
    const platform::ChangeNotice notice(*this, kJogSeekSpeed);
    m_jogSeekSpeed = speed;
}

void Turntable::setWaveformAlternateMode(bool mode)
{
    const platform::ChangeNotice notice(*this, kWaveformAlternateMode);
    m_waveformAlternateMode = mode;
}

bool Turntable::shouldShowDetailWaveForm() const
{
    const bool busy = isHandOnTurntable() || m_song->looping() || m_song->showLoopRegionLiveUpdateInView() ||
                      m_recorder->isRecording();
    return busy && !m_song->nonTransparentLoopingMode();
}

// Companions -------------------------------------------------------------------------------------------

platform::Ref<TurntableDisplay> Turntable::display() const { return m_display; }

platform::Ref<Recorder> Turntable::recorder() const { return m_recorder; }

platform::Ref<TurntableVideo> Turntable::video()
{
    if (!m_video) m_video = TurntableVideo::videoForTurntable(*this);
    return m_video;
}

platform::Ref<TurntableView> Turntable::view()
{
    if (!m_view) m_view = platform::make<TurntableView>(*this);
    return m_view;
}

platform::Ref<TurntableBPMTapper> Turntable::turntableBPMTapper()
{
    if (!m_turntableBPMTapper) m_turntableBPMTapper = platform::make<TurntableBPMTapper>(*this);
    return m_turntableBPMTapper;
}

void Turntable::resetBPMTaps()
{
    if (m_turntableBPMTapper) m_turntableBPMTapper->resetTaps();
}
