/*
 * Keeps one deck's state on the main thread and turns its changes into key notices. Speed and
 * position go to m_transport, the controls to m_effectsTable and the watch on the other decks to
 * m_follower; the observations made in observeOwnKeys tie these parts together. A load runs from
 * setSongTrack through reset, resetEffects and setSong; the audio side then calls startLoading and
 * reports through songDidLoad or songDidFailToLoad. Other threads take the song under m_songLock
 * or read the atomic copies. The deck's reactions to its own keys work only after finishCreation.
 */
#include "Classes/decks/Turntable.h"

#include "Classes/core/Recorder.h"
#include "Classes/core/DJAnimation.h"
#include "Classes/core/Effect.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/TurntableBPMTapper.h"
#include "Classes/decks/TurntableDisplay.h"
#include "Classes/decks/TurntableKeyPaths.h"
#include "Classes/decks/TurntableVideo.h"
#include "Classes/decks/TurntableView.h"
#include "Classes/effects/FX.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URL.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

using platform::Key;
using platform::KeyPath;
using platform::Value;

using Paths = TurntableKeyPaths;

constexpr float kMinimumLoopRegion = 0.001f;       // seconds
// The beat bounds are powers of two and so exact in float: a length equal to a bound passes the <
// and > tests of the setters.
constexpr float kMinimumAutoLoopBeats = 0.0625f;
constexpr float kMinimumSkipBeats = 0.125f;
constexpr float kMaximumSkipBeats = 32.0f;
constexpr float kMinimumEchoBeats = 0.015625f;
constexpr float kMaximumEchoBeats = 4.0f;

// A setting read as a float, or `fallback` when it has no value at all.
float floatSetting(std::string_view key, float fallback)
{
    // Read as an object because a plain number could not tell a stored 0 from a missing setting; a
    // stored 0 stays 0.
    const Value value = platform::Defaults::standard().objectForKey(key);
    return value.isNoneOrNull() ? fallback : value.toFloat();
}

// The track's marks that other parts of the program leave for a load.
const std::string kLoadingStateKey = "_LoadingState_";
const std::string kReplicateKey = "_Replicate_";

// Readers off the main thread (the scratching adapter, the waveform) take the copy whole.
static_assert(std::atomic<Turntable::SongState>::is_always_lock_free, "the song state is read without a lock");

}  // namespace

// Creation --------------------------------------------------------------------------------------

Turntable::Turntable(std::int32_t number)
    : m_turntableNumber(number),
      m_song(Song::songWithTrack()),
      m_recorder(platform::make<Recorder>()),
      m_transport(*this),
      m_follower(*this, *this)
{
    // Every member is built by now, so reset can reach the transport and the effects table. No
    // observation exists yet, so none of the deck's own reactions run.
    reset();
    setPreservesPitch(false);
    // The lengths are taken as stored, without the setters' bounds.
    m_autoLoopBeatInterval = floatSetting("DJAutoLoopBeatInterval", m_autoLoopBeatInterval);
    m_skippingBeatInterval = floatSetting("DJSkippingBeatInterval", m_skippingBeatInterval);
    m_echoBeatInterval = floatSetting("DJEchoBeatInterval", m_echoBeatInterval);
    // Starts equal to the stored length, so that autoLoopBeatIntervalInView has a right answer
    // before the looping mode first changes.
    m_nonTransparentCachedAutoLoopBeatInterval = m_autoLoopBeatInterval;
    // The initial option runs the handler at once, which brings the stored setting into
    // m_autoRepeat; later changes come the same way.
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
    // Both turntableWithNumber and setOwner call this. A second run would register every
    // observation twice, so the flag is set before the work begins.
    if (m_creationFinished) return;
    m_creationFinished = true;
    observeOwnKeys();
    m_display = platform::make<TurntableDisplay>(*this);
}

Turntable::~Turntable()
{
    platform::RunLoop::main().cancelPerforms(*this);
    // The handlers hold a bare `this`, and m_observations is declared before the effects table, so
    // it would be destroyed after it. Clearing it here ends the observations while the observed
    // parts still exist.
    m_observations.clear();
    m_follower.stop();
}

void Turntable::observeOwnKeys()
{
    const auto on = [this](const KeyPath& path, std::function<void(const platform::Change&)> reaction) {
        m_observations.push_back(observe(path, platform::Observe::newValue, std::move(reaction)));
    };
    // The tempo control is the deck's own part: it is watched directly, not through the deck.
    m_observations.push_back(m_effectsTable.tempoEffect().observe(
        KeyPath(std::vector<platform::Key>{Effect::kCurrentValue}), platform::Observe::newValue,
        [this](const platform::Change&) { onTempoChanged(); }));
    on(Paths::kDisplayBPM, [this](const platform::Change&) { updateBPMSynced(); });
    on(Paths::kSongLooping, [this](const platform::Change& change) { onSongLoopingChanged(change.newValue.toBool()); });
    // Enabling the pitch entry switches key lock on as well. The preservesPitch test ends the
    // circle: setPreservesPitch stores the flag before it enables the entry, so a report caused by
    // that call finds nothing left to do.
    on(Paths::kPitchIsEnabled, [this](const platform::Change& change) {
        if (change.newValue.toBool() && !preservesPitch()) setPreservesPitch(true);
    });
    for (const char* slot : {"fx1.enabled", "fx2.enabled", "fx3.enabled", "optionalFx.enabled"})
        on(slot, [this](const platform::Change&) { updateFxActive(); });
    on(Paths::kSongLoadingSuccess, [this](const platform::Change&) { refreshSongState(); });
    // Takes a copy of the length at each switch of the mode; autoLoopBeatIntervalInView answers
    // with this copy while the mode is on.
    on(Paths::kSongNonTransparentLoopingMode,
       [this](const platform::Change&) { m_nonTransparentCachedAutoLoopBeatInterval = m_autoLoopBeatInterval; });
    view();   // the waveform's slip switch lives in the view state
    on(Paths::kViewWaveSlip, [this](const platform::Change& change) { setWaveSlip(change.newValue.toBool()); });
}

void Turntable::setOwner(platform::WeakInterface<TurntableOwner> owner)
{
    m_owner = std::move(owner);
    // A deck built by the bare constructor gets its observations and display here; for one from
    // turntableWithNumber this does nothing.
    finishCreation();
    m_follower.followSoon();
}

void Turntable::announce(const Key& key)
{
    // Nothing is stored between the two calls: this serves values computed on reading, whose
    // observers are told to read again.
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

// Song ---------------------------------------------------------------------------------------------

platform::Ref<Song> Turntable::song() const
{
    // Only the main thread replaces m_song, so its own reads cannot race. Other threads must copy
    // the reference under the lock, or the swap in setSong could release the song while they take
    // it.
    if (platform::isMainThread()) return m_song;
    const std::lock_guard guard(m_songLock);
    return m_song;
}

platform::Ref<QBTrack> Turntable::songTrack() const { return m_song->track(); }

void Turntable::setSongTrack(platform::Ref<QBTrack> track)
{
    auto incoming = Song::songWithTrack(std::move(track));
    // Runs while the outgoing song is still on the deck, so switching the loop off here writes
    // into that song and leaves the incoming one untouched.
    reset();
    resetEffects();
    setSong(std::move(incoming));
}

void Turntable::unload() { setSongTrack(nullptr); }

void Turntable::setSong(platform::Ref<Song> song)
{
    // Null becomes an empty song, because the other methods use m_song without a null test.
    if (!song) song = Song::songWithTrack();
    const auto model = owner();
    // With audio set up the coming load is announced as an event. Before that startLoading answers
    // `ignored` without raising the loading flag, so it is raised here.
    if (model && model->audioSetupInitialized()) announce(kAboutToLoadNewSong);
    else if (!m_loading) setLoading(true);

    if (song != m_song) {
        m_transport.dropStartStopAnimation();
        if (const platform::Ref<QBTrack> outgoing = m_song->track();
            outgoing && !outgoing->objectForKey("_Played_").isNoneOrNull())
            outgoing->setObjectForKey(Value(0), "_Marked_");
        // Written after the outgoing mark, so that if both songs hold the same track the 2
        // replaces the 0.
        if (const platform::Ref<QBTrack> incomingTrack = song->track())
            incomingTrack->setObjectForKey(Value(2), "_Marked_");
        platform::Ref<Song> previous;   // released after the notice and outside the lock
        {
            // Declared before the lock guard and therefore destroyed after it: observers hear of
            // the change once the lock is free, and a thread they wait for can call song() without
            // a deadlock.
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
    // The three values are stored as one, so a reader never mixes two songs. The copy does not
    // follow the song by itself: it is renewed at creation, in setSong and when loadingSuccess
    // changes.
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
    // The mode is already off, so this only stores the 0; with the mode on and the deck playing it
    // would also drive temporarySpeed.
    setTemporaryMasterSpeed(0.0f);
    // setLooping announces and writes to the song on every call, so it is skipped when there is no
    // loop to end.
    if (looping()) setLooping(false);
    if (slipMode()) setSlipMode(false);
    if (m_deckSlip) setDeckSlip(false);
    // The switch is cleared in the view state, and the observation on that path calls setWaveSlip,
    // which keeps both copies equal. During construction the flag is false and the view is not
    // touched.
    if (m_waveSlip) {
        setValueForKeyPath(Value(false), Paths::kViewWaveSlip);
        if (m_waveSlip) setWaveSlip(false);   // no view state answered: clear the copy itself
    }
    setIsTraditionalCueSettable(false);
    setSlicerLoopMode(false);
    setSlicer4ActiveSlice(0);
    setSlicer8ActiveSlice(0);
    resetRelativeBaseSpeed();
}

// Transport and speed -------------------------------------------------------------------------------

platform::Ref<DJAnimation> Turntable::startStopAnimation() const { return m_transport.startStopAnimation(); }
platform::Ref<DJAnimation> Turntable::spinningAnimation() const { return m_transport.spinningAnimation(); }

bool Turntable::isPausedOrPlayingIsTemporary() const
{
    // Without a loaded song the answer is false, although the deck is not playing.
    if (!songLoaded()) return false;
    return !isPlaying() || m_playingIsTemporary;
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
    // The pinned delegate stays alive until the method returns, even if its last owner lets go of
    // it meanwhile.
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

platform::Seconds Turntable::trackDuration() const
{
    const auto track = songTrack();
    return platform::Seconds(track ? track->duration() : 0.0f);
}

bool Turntable::songStreams() const { return m_song->isSpotifyTrack(); }

AudioTurntableDeck::LoadStart Turntable::startLoading(const platform::URL& url)
{
    QB_ASSERT_MAIN_THREAD();
    const auto deckOwner = owner();
    // Tested first, so that before audio setup the call changes nothing, whatever the URL or song.
    if (!deckOwner || !deckOwner->audioSetupInitialized()) return LoadStart::ignored;
    if (!url.isValid() || m_song->isProtected()) return LoadStart::unloaded;
    setLoading(true);
    return LoadStart::opening;
}

void Turntable::songDidFailToLoad(const Value& reason)
{
    QB_ASSERT_MAIN_THREAD();
    const platform::Ref<Song> loaded = m_song;
    loaded->setLoadingErrorReason(reason);
    loaded->setLoadingError(true);
    setLoading(false);
}

void Turntable::songDidLoad(platform::Seconds duration)
{
    QB_ASSERT_MAIN_THREAD();
    // The reference keeps this song alive, and the results going to it, even if an observer of one
    // of these setters puts another song on the deck.
    const platform::Ref<Song> loaded = m_song;
    const auto deckOwner = owner();
    const bool automix = deckOwner && deckOwner->automix();
    // The negated test also catches NaN, for which every comparison is false.
    if (!(duration.count() > 0.0)) {
        loaded->setLoadingError(true);
        setLoading(false);
        if (!automix) {
            // The interface has no alerts yet: the user reads the alert's texts in the log.
            const auto& strings = platform::LocalizedStrings::main();
            platform::log("Warning: %@: %@ (%@)", strings.localizedString("loadingErrorDueToZeroDurationTitle"),
                          strings.localizedString("loadingErrorDueToZeroDurationMessage"),
                          strings.localizedString("OK"));
        }
        return;
    }
    // Must come before loadingSuccess: that change triggers refreshSongState, which copies the
    // duration as it stands then. In the other order other threads would read a loaded song with
    // the old duration.
    loaded->setDuration(float(duration.count()));
    loaded->setLoadingSuccess(true);

    const auto& defaults = platform::Defaults::standard();
    const bool autoPlay = defaults.boolForKey("DJAutoPlay");
    const bool autoJump = defaults.boolForKey("DJAutoJumpToStart");
    const bool useStartEnd = automix && defaults.boolForKey("DJAutomixUseSongStartEndPoints");
    // These are only the wishes of the settings; a restored state or a copied deck below cancels
    // both.
    bool jump = autoJump || useStartEnd;
    bool play = autoPlay;
    if (const auto track = loaded->track()) {
        const Value state = track->objectForKey(kLoadingStateKey);
        if (state.isDictionary()) {
            // A deck state the state restorer left: it wins over the load's own settings.
            for (const auto& [key, value] : state.asDictionary()) setValueForKey(value, Key(key));
            // The mark serves one load; left in place, it would be applied again the next time the
            // track is loaded.
            track->removeObjectForKey(kLoadingStateKey);
            jump = false;
            play = false;
        }
        if (track->objectForKey(kReplicateKey).toBool()) {
            platform::NotificationCenter::defaultCenter().post(ZADevoridizCopyLoadingSuccess, this);
            track->removeObjectForKey(kReplicateKey);
            jump = false;
            play = false;
        }
    }
    // Before the start of playback, so that the deck begins at the song start rather than jumping
    // there while playing.
    if (jump) setStartPosition(loaded->songStart());
    // Under automix the deck stays stopped here even with DJAutoPlay on.
    if (play && !automix) setIsPlaying(true);
    // Comes last, so that observers of the loading key find position and play state settled.
    setLoading(false);
}

void Turntable::songDidReachEnd()
{
    QB_ASSERT_MAIN_THREAD();
    // With a hand on the record nothing changes: the deck keeps its play state and position, and
    // no notification goes out.
    if (isHandOnTurntable()) return;   // also while its scratching controller scratches
    setIsPlaying(false);
    if (reverse()) setReverse(false);
    setStartPosition(0.0f);
    // Posted after the stop and the return to 0, so receivers find the deck in its final state.
    platform::NotificationCenter::defaultCenter().post(ZADevoridizPlaybackFinished, this);
}

void Turntable::fillArrayWithCurrentAudioFFT(float* spectrum, std::uint32_t bins, bool logarithmic, bool smoothed)
{
    // Without a delegate `spectrum` is left as the caller filled it.
    if (const auto delegate = audioTimeDelegate())
        delegate->fillArrayForTurntable(*this, spectrum, bins, logarithmic, smoothed);
}

// Effects table, tempo and key --------------------------------------------------------------------------

platform::Ref<Effect> Turntable::effect(const std::string& key) const { return m_effectsTable.effect(key); }

platform::Ref<FX> Turntable::fxNumber(std::int32_t number) const
{
    // Slots count from 1: number 1 is index 0 and number 4 is index 3, while 0 and 5 give null.
    // The test must precede the cast, since 0 - 1 would become a huge unsigned index.
    if (number < 1 || number > static_cast<std::int32_t>(kSlotCount)) return nullptr;
    return m_effectsTable.slots()[static_cast<std::size_t>(number - 1)];
}

platform::Ref<FX> Turntable::fx1() const { return m_effectsTable.slots()[0]; }
platform::Ref<FX> Turntable::fx2() const { return m_effectsTable.slots()[1]; }
platform::Ref<FX> Turntable::fx3() const { return m_effectsTable.slots()[2]; }
platform::Ref<FX> Turntable::optionalFx() const { return m_effectsTable.slots()[3]; }

platform::Ref<FX> Turntable::instantFX() const
{
    // hardware_concurrency may return 0 when the count is unknown, which then selects fx1 just as
    // a single core does.
    return std::thread::hardware_concurrency() >= 2 ? optionalFx() : fx1();
}

void Turntable::resetEffects()
{
    const auto model = owner();
    // With no owner the flag counts as not set.
    m_effectsTable.resetForLoad(model && model->userInfoFlag("DJModelBlockReset"));
}

void Turntable::resetAll()
{
    m_effectsTable.resetAll();
    if (looping()) setLooping(false);
    if (reverse()) setReverse(false);
    if (preservesPitch()) setPreservesPitch(false);
}

void Turntable::setAllSliderValuesLocked(bool locked)
{
    setNoticed(kAllSliderValuesLocked, m_allSliderValuesLocked, locked);
    m_effectsTable.setLocked(locked);
}

void Turntable::adjustTempoMinMaxValuesAccordingToPrefs() { m_effectsTable.adjustTempoRangeToSettings(); }
float Turntable::masterSpeed() const { return tempo(); }

void Turntable::onTempoChanged()
{
    // While an animation runs it drives temporarySpeed, and a write here would disturb it.
    // Otherwise the speed follows the play state: at tempo 1.05 it is 1.05 playing, -1.05 reversed
    // and 0 stopped.
    if (!m_transport.isAnimating()) setTemporarySpeed(m_transport.speedForPlayState());
    // A tempo back at its default also gives back the range that sync may have widened.
    if (m_effectsTable.tempoEffect().isReset()) adjustTempoMinMaxValuesAccordingToPrefs();
}

void Turntable::setMasterSpeedAdjustingBoundsIfNeeded(float speed)
{
    m_effectsTable.setTempoWideningRangeIfNeeded(speed);
    // Drops the old base, so that the next setRelativeSpeed measures its delta from the tempo just
    // set.
    resetRelativeBaseSpeed();
}

void Turntable::setRelativeSpeed(float delta) { m_effectsTable.setRelativeTempo(delta); }
void Turntable::resetRelativeBaseSpeed() { m_effectsTable.resetRelativeBase(); }

void Turntable::setTemporaryMasterSpeedMode(bool mode)
{
    if (mode == m_temporaryMasterSpeedMode) return;
    setNoticed(kTemporaryMasterSpeedMode, m_temporaryMasterSpeedMode, mode);
    // The tempo keeps its value. Writing it again leads through the tempo observation to
    // onTempoChanged, which replaces the temporary speed with the regular one unless an animation
    // runs.
    if (!mode) m_effectsTable.tempoEffect().setCurrentValue(tempo());
}

void Turntable::setTemporaryMasterSpeed(float speed)
{
    setNoticed(kTemporaryMasterSpeed, m_temporaryMasterSpeed, speed);
    // On a stopped deck, or with the mode off, the value is only remembered and does not reach the
    // player.
    if (m_temporaryMasterSpeedMode && isPlaying()) setTemporarySpeed(speed);
}

// A song of 120 BPM at tempo 1.05 shows 126.
float Turntable::displayBPM() const { return m_song->bpm() * tempo(); }
void Turntable::updateBPMSynced() { setIsBPMSynced(m_follower.bpmMatchesOtherDeck()); }

void Turntable::setPreservesPitch(bool preserves)
{
    {
        // The inner block closes the notice before the pitch entry is touched, so observers hear
        // of key lock first and already read the new flag.
        const platform::ChangeNotice notice(*this, kPreservesPitch);
        if (preserves != preservesPitch()) m_preservesPitch.store(preserves, std::memory_order_release);
    }
    // Key lock and key shift are kept equal.
    if (const auto pitch = effect("pitch")) pitch->setIsEnabled(preserves);
}

// An index is twice the tonic plus a mode bit, so a shift in semitones moves the tonic and keeps
// the mode. For example 21 is tonic 10, mode 1; shifted by 3 the tonic is 13 % 12 = 1 and the
// result 3. The remainder of a negative sum is negative in C++, hence the + 12: index 0 shifted by
// -1 gives tonic 11 and result 22. A fractional shift is cut towards zero, so -0.6 moves nothing.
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

bool Turntable::canMatchKey() const { return m_follower.canMatchKey(); }
// Both filters are halves of one control with its neutral point at 0.5, where neither is enabled,
// so they are never on together.
bool Turntable::lowPassEnabled() const { return effect("filter")->currentValue() < 0.5f; }
bool Turntable::highPassEnabled() const { return effect("filter")->currentValue() > 0.5f; }

float Turntable::lowPassFilterCurrentValue() const
{
    // Maps 0.5 down to 0 onto 0 up to 1: a control at 0.25 gives 0.5 here and 0 for the high pass.
    // The setter is the inverse, 0.5 - 0.5 * 0.5 = 0.25; setting 0 returns the control to neutral
    // and so ends a high pass too.
    return std::max(1.0f - 2.0f * effect("filter")->currentValue(), 0.0f);
}

void Turntable::setLowPassFilterCurrentValue(float value) { effect("filter")->setCurrentValue(0.5f - value * 0.5f); }

float Turntable::highPassFilterCurrentValue() const
{
    return std::max(2.0f * effect("filter")->currentValue() - 1.0f, 0.0f);
}

void Turntable::setHighPassFilterCurrentValue(float value) { effect("filter")->setCurrentValue(0.5f + value * 0.5f); }
void Turntable::updateFxActive() { setNoticed(kFxActive, m_fxActiveCached, m_effectsTable.anySlotEnabled()); }

// Loops, beat lengths, slicer, slip and flags ------------------------------------------------------------

void Turntable::setLooping(bool looping)
{
    // Only switching on is tested, so a running loop can be left whatever its region has become.
    if (looping && m_song->loopEnd() - m_song->loopStart() <= kMinimumLoopRegion) return;
    // The value in view is derived from the flag, so both notices must be open before the store.
    const platform::ChangeNotice inView(*this, kLoopingEnabledInView);
    const platform::ChangeNotice notice(*this, kLooping);
    m_looping.store(looping, std::memory_order_release);
    // The song's own flag comes back through the observation to onSongLoopingChanged, which renews
    // m_loopingCached.
    m_song->setLooping(looping);
}

bool Turntable::loopingEnabledInView() const { return looping() && !m_song->nonTransparentLoopingMode(); }

void Turntable::onSongLoopingChanged(bool looping)
{
    std::optional<platform::ChangeNotice> flag;
    // The song already holds the new value here, but autoLoopBeatIntervalActive answers from
    // m_loopingCached, which is still old. Opening the notice before the write lets observers see
    // the change from old to new. A length without a flag key needs no notice.
    if (const auto key = keyPathForAutoLoopBeatIntervalActiveForDuration(m_autoLoopBeatInterval)) flag.emplace(*this, *key);
    m_loopingCached = looping;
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
    // Going from 4 to 8 beats changes two flags, and both notices enclose the store. Setting the
    // same length again finds equal keys and must not announce that flag twice.
    if (newKey && newKey != oldKey) newFlag.emplace(*this, *newKey);
    const platform::ChangeNotice inView(*this, kAutoLoopBeatIntervalInView);
    const platform::ChangeNotice notice(*this, kAutoLoopBeatInterval);
    m_autoLoopBeatInterval = beats;
}

float Turntable::autoLoopBeatIntervalInView() const
{
    // If the mode begins at 4 beats and the length is then set to 8, the view still shows 4 until
    // the mode changes.
    return m_song->nonTransparentLoopingMode() ? m_nonTransparentCachedAutoLoopBeatInterval : m_autoLoopBeatInterval;
}

void Turntable::setSkippingBeatInterval(float beats)
{
    // A length out of range is refused, not clamped: 64 leaves the earlier value standing.
    if (beats < kMinimumSkipBeats || beats > kMaximumSkipBeats) return;
    const platform::ChangeNotice notice(*this, kSkippingBeatInterval);
    m_skippingBeatInterval = beats;
}

void Turntable::setEchoBeatInterval(float beats)
{
    if (beats < kMinimumEchoBeats || beats > kMaximumEchoBeats) return;
    setNoticed(kEchoBeatInterval, m_echoBeatInterval, beats);
    const float beatDuration = m_song->durationOfBeat();
    // The beat length is already stored; without a known beat duration only the delay time stays
    // as it was.
    if (beatDuration <= 0.0f) return;
    float delay = beatDuration * beats;
    // A faster tempo shortens the heard beat. With a beat of 0.5 s, half a beat is 0.25 s, and at
    // tempo 1.25 the delay is 0.2 s. A tempo of 0 skips the division.
    if (const float speed = tempo(); speed != 0.0f) delay /= speed;
    setValueForKeyPath(Value(delay), "effects.delay.currentValue");
}

bool Turntable::isTraditionalCueOn() const { return songLoaded(); }

void Turntable::setIsTraditionalCueSettable(bool settable)
{
    // Only true can be refused, so reset can clear the flag on an empty deck.
    if (settable && !songLoaded()) return;
    const platform::ChangeNotice notice(*this, kIsTraditionalCueSettable);
    m_isTraditionalCueSettable = settable;
}

bool Turntable::shouldShowDetailWaveForm() const
{
    const bool busy = isHandOnTurntable() || m_song->looping() || m_song->showLoopRegionLiveUpdateInView() ||
                      m_recorder->isRecording();
    // The non-transparent looping mode overrides every reason above, even a hand on the record.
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
    // finishCreation already asks for the view, so on a completed deck this returns the existing
    // one.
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
    // Tests the member instead of calling turntableBPMTapper(), which would create a counter just
    // to clear it.
    if (m_turntableBPMTapper) m_turntableBPMTapper->resetTaps();
}
