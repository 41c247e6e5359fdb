#pragma once
#include "Classes/audio/AudioTurntableDeck.h"
#include "Classes/core/ModelComponent.h"
#include "Classes/core/QBAnimationDelegate.h"
#include "Classes/decks/TurntableAudioTimeDelegate.h"
#include "Classes/decks/TurntableEffects.h"
#include "Classes/decks/TurntableFollower.h"
#include "Classes/decks/TurntableOwner.h"
#include "Classes/decks/TurntableTransport.h"

#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Foundation/WeakInterface.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DJAnimation;
class Effect;
class FX;
class QBTrack;
class Recorder;
class Song;
class TurntableBPMTapper;
class TurntableDisplay;
class TurntableVideo;
class TurntableView;

/// One deck of the shared model: the song on it, transport and speed with the ramps of a
/// start, a stop and a spin, the seek requests, the effects table and slots, tempo, key lock
/// and key display, loops and beat lengths, slicer, slip, the performance flags and the
/// display and tap-tempo companions. Made and owned by the model root for the life of the
/// process. Changed on the main thread only; other threads reach the song only through
/// `song()` (under the song lock) and read the atomically mirrored getters marked "any thread".
/// Its transport and ramps, its effects table and its watch on the other decks are parts of
/// their own that it owns; its description is in TurntableClassInfo.cpp.
class Turntable : public ModelComponent,
                  public QBAnimationDelegate,
                  public AudioTurntableDeck,
                  private TurntableFollower::Listener {
    QB_OBJECT(Turntable)
public:
    /// A copy of the song's state for readers that must not touch the song.
    struct SongState {
        bool loadingSuccess = false;
        bool isProtected = false;
        float duration = 0.0f;   ///< seconds
    };

    /// The drawn record turns once every this many seconds of audio (33⅓ rpm).
    static constexpr float kVinylRevolutionSeconds = 1.8f;
    /// The spin lasts this long, seconds.
    static constexpr double kSpinDuration = 2.2;
    static constexpr std::size_t kSlotCount = TurntableEffects::kSlotCount;

    // Keys of this class (spelled as the properties).
    static inline const platform::Key kTurntableNumber{"turntableNumber"};
    static inline const platform::Key kSong{"song"};
    static inline const platform::Key kSongTrack{"songTrack"};
    static inline const platform::Key kEffects{"effects"};
    static inline const platform::Key kGenericView{"genericView"};
    static inline const platform::Key kIsPlaying{"isPlaying"};
    static inline const platform::Key kIsPlayingRamped{"isPlayingRamped"};
    static inline const platform::Key kPlayingIsTemporary{"playingIsTemporary"};
    static inline const platform::Key kIsPausedOrPlayingIsTemporary{"isPausedOrPlayingIsTemporary"};
    static inline const platform::Key kReverse{"reverse"};
    static inline const platform::Key kPreservesPitch{"preservesPitch"};
    static inline const platform::Key kIsNeedleDragged{"isNeedleDragged"};
    static inline const platform::Key kScratchingMode{"scratchingMode"};
    static inline const platform::Key kScratchAnimationMode{"scratchAnimationMode"};
    static inline const platform::Key kLooping{"looping"};
    static inline const platform::Key kNeedlePosition{"needlePosition"};
    static inline const platform::Key kStartPosition{"startPosition"};
    static inline const platform::Key kTemporarySpeed{"temporarySpeed"};
    static inline const platform::Key kTurntableSpeed{"turntableSpeed"};
    static inline const platform::Key kJogSeekSpeed{"jogSeekSpeed"};
    static inline const platform::Key kLeftMeter{"leftMeter"};
    static inline const platform::Key kRightMeter{"rightMeter"};
    static inline const platform::Key kMonoMeter{"monoMeter"};
    static inline const platform::Key kLeftClipping{"leftClipping"};
    static inline const platform::Key kRightClipping{"rightClipping"};
    static inline const platform::Key kMonoClipping{"monoClipping"};
    static inline const platform::Key kLoadingAnimating{"loadingAnimating"};
    static inline const platform::Key kLoading{"loading"};
    static inline const platform::Key kJogSeekMode{"jogSeekMode"};
    static inline const platform::Key kJogPitchBendMode{"jogPitchBendMode"};
    static inline const platform::Key kAllSliderValuesLocked{"allSliderValuesLocked"};
    static inline const platform::Key kDisplay{"display"};
    static inline const platform::Key kPositionOffset{"positionOffset"};
    static inline const platform::Key kAutoRepeat{"autoRepeat"};
    static inline const platform::Key kEchoBeatInterval{"echoBeatInterval"};
    static inline const platform::Key kAutoLoopBeatInterval{"autoLoopBeatInterval"};
    static inline const platform::Key kAutoLoopBeatIntervalInView{"autoLoopBeatIntervalInView"};
    static inline const platform::Key kSkippingBeatInterval{"skippingBeatInterval"};
    static inline const platform::Key kScratchingRateDelegate{"scratchingRateDelegate"};
    static inline const platform::Key kCanSync{"canSync"};
    static inline const platform::Key kTurntableBPMTapper{"turntableBPMTapper"};
    static inline const platform::Key kIsHandOnTurntable{"isHandOnTurntable"};
    static inline const platform::Key kIsHandOnTurntableIgnoringSpinning{"isHandOnTurntableIgnoringSpinning"};
    static inline const platform::Key kSlicerLoopMode{"slicerLoopMode"};
    static inline const platform::Key kSlicer4ActiveSlice{"slicer4ActiveSlice"};
    static inline const platform::Key kSlicer8ActiveSlice{"slicer8ActiveSlice"};
    static inline const platform::Key kFxActive{"fxActive"};
    static inline const platform::Key kAboutToLoadNewSong{"aboutToLoadNewSong"};
    static inline const platform::Key kCurrentAudioTime{"currentAudioTime"};
    static inline const platform::Key kCurrentAudioRate{"currentAudioRate"};
    static inline const platform::Key kCurrentSlipModeTime{"currentSlipModeTime"};
    static inline const platform::Key kIsSlipping{"isSlipping"};
    static inline const platform::Key kSynchronizedNeedlePosition{"synchronizedNeedlePositionRespectingVinylAngle"};
    static inline const platform::Key kIsBPMSynced{"isBPMSynced"};
    static inline const platform::Key kSlipMode{"slipMode"};
    static inline const platform::Key kDeckSlip{"deckSlip"};
    static inline const platform::Key kWaveSlip{"waveSlip"};
    static inline const platform::Key kAnySlip{"anySlip"};
    static inline const platform::Key kSlipModeOrAnySlip{"slipModeOrAnySlip"};
    static inline const platform::Key kSyncMode{"syncMode"};
    static inline const platform::Key kIsSyncMaster{"isSyncMaster"};
    static inline const platform::Key kTemporaryMasterSpeedMode{"temporaryMasterSpeedMode"};
    static inline const platform::Key kTemporaryMasterSpeed{"temporaryMasterSpeed"};
    static inline const platform::Key kMasterSpeed{"masterSpeed"};
    static inline const platform::Key kDisplayBPM{"displayBPM"};
    static inline const platform::Key kDisplayKeyIndex{"displayKeyIndex"};
    static inline const platform::Key kCanMatchKey{"canMatchKey"};
    static inline const platform::Key kIsTraditionalCueSettable{"isTraditionalCueSettable"};
    static inline const platform::Key kIsTraditionalCueOn{"isTraditionalCueOn"};
    static inline const platform::Key kWaveformAlternateMode{"waveformAlternateMode"};
    static inline const platform::Key kLowPassEnabled{"lowPassEnabled"};
    static inline const platform::Key kHighPassEnabled{"highPassEnabled"};
    static inline const platform::Key kLowPassFilterCurrentValue{"lowPassFilterCurrentValue"};
    static inline const platform::Key kHighPassFilterCurrentValue{"highPassFilterCurrentValue"};
    static inline const platform::Key kLoopingEnabledInView{"loopingEnabledInView"};
    static inline const platform::Key kShouldShowDetailWaveForm{"shouldShowDetailWaveForm"};
    static inline const platform::Key kInstantFX{"instantFX"};
    static inline const platform::Key kView{"view"};
    static inline const platform::Key kRecorder{"recorder"};
    static inline const platform::Key kVideo{"video"};

    /// Deck `number` (1 or 2): reset, an empty song, the effects table and slots, the
    /// observations of its own keys, the display and the beat lengths from the settings.
    static platform::Ref<Turntable> turntableWithNumber(std::int32_t number);
    /// The first half of `turntableWithNumber`: everything but the observations and the
    /// display, which need counted references to the deck; `setOwner` completes it too.
    explicit Turntable(std::int32_t number = 1);
    ~Turntable() override;

    /// Main thread. Connects the deck to the model that owns it (held weakly) and, on the
    /// next turn of the main run loop, starts observing the other decks.
    void setOwner(platform::WeakInterface<TurntableOwner> owner);
    /// The owner pinned for the caller's scope, or null once it is gone.
    platform::WeakInterface<TurntableOwner>::Pinned owner() const { return m_owner.lock(); }

    std::int32_t turntableNumber() const noexcept override { return m_turntableNumber; }

    // Song ----------------------------------------------------------------------------------
    /// The song on the deck, never null. Main thread: read directly. Any other thread (never
    /// the render thread): taken under the song lock, kept alive by the returned reference.
    platform::Ref<Song> song() const;
    /// Installs a song: announces the coming load, stops a ramp, marks the tracks, swaps the
    /// song under the lock and refreshes `songState`.
    void setSong(platform::Ref<Song> song);
    platform::Ref<QBTrack> songTrack() const;
    /// Loads `track` (null unloads): a new song, `reset`, `resetEffects`, `setSong`.
    void setSongTrack(platform::Ref<QBTrack> track);
    void unload();
    /// Any thread.
    SongState songState() const noexcept { return m_songState.load(std::memory_order_acquire); }
    /// Puts transport, positions and performance flags back.
    void reset();
    bool loading() const noexcept { return m_loading; }
    void setLoading(bool loading) { setNoticed(kLoading, m_loading, loading); }
    bool loadingAnimating() const noexcept { return m_loadingAnimating; }
    void setLoadingAnimating(bool animating) { setNoticed(kLoadingAnimating, m_loadingAnimating, animating); }
    /// Always true; announced as an event before each song is installed once audio is set up.
    bool aboutToLoadNewSong() const noexcept { return true; }
    platform::Value genericView() const { return m_genericView; }
    void setGenericView(platform::Value view) { setNoticed(kGenericView, m_genericView, std::move(view)); }

    // Transport and speed -------------------------------------------------------------------
    /// Any thread.
    bool isPlaying() const noexcept { return m_transport.isPlaying(); }
    /// Starts or stops at once; ignored (but for clearing `playingIsTemporary`) without a loaded song.
    void setIsPlaying(bool playing) { m_transport.setIsPlaying(playing); }
    void togglePlayback() { setIsPlaying(!isPlaying()); }
    bool isPlayingRamped() const noexcept { return isPlaying(); }
    /// Starts or stops with the ramp time of the settings.
    void setIsPlayingRamped(bool playing) { m_transport.rampPlaying(playing); }
    /// Starts or stops, bringing `temporarySpeed` to the tempo or to 0 over `seconds`.
    void setIsPlayingRamped(bool playing, float seconds) { m_transport.rampPlaying(playing, seconds); }
    /// The running start or stop ramp, or null.
    platform::Ref<DJAnimation> startStopAnimation() const;
    /// The running spin, or null.
    platform::Ref<DJAnimation> spinningAnimation() const;
    bool playingIsTemporary() const noexcept { return m_playingIsTemporary; }
    void setPlayingIsTemporary(bool temporary) { setNoticed(kPlayingIsTemporary, m_playingIsTemporary, temporary); }
    bool isPausedOrPlayingIsTemporary() const;
    /// Any thread.
    bool reverse() const noexcept { return m_transport.reverse(); }
    /// Flips the direction of `temporarySpeed`; nothing when unchanged.
    void setReverse(bool reverse) { m_transport.setReverse(reverse); }
    /// The rate factor the player uses; any thread.
    float temporarySpeed() const noexcept override { return m_transport.temporarySpeed(); }
    void setTemporarySpeed(float speed) { m_transport.setTemporarySpeed(speed); }
    /// 0 when stopped, else the tempo, negated when reversed.
    float turntableSpeed() const { return m_transport.speedForPlayState(); }
    /// Any thread.
    bool scratchingMode() const noexcept { return m_transport.scratchingMode(); }
    void setScratchingMode(bool scratching) { m_transport.setScratchingMode(scratching); }
    void setScratchingModeConsistentPitch(bool scratching) { m_transport.setScratchingModeConsistentPitch(scratching); }
    bool scratchAnimationMode() const noexcept { return scratchingMode() && !m_transport.consistentPitch(); }
    /// The stored flag, or whether the scratching-rate object scratches.
    bool isHandOnTurntable() const { return m_transport.isHandOnTurntable(); }
    bool isHandOnTurntableIgnoringSpinning() const noexcept { return m_transport.isHandOnTurntableIgnoringSpinning(); }
    /// Stores the flag and stops a running start or stop ramp.
    void setIsHandOnTurntable(bool hand) { m_transport.setIsHandOnTurntable(hand); }
    /// Spins backwards or forwards from ±5.5 (±4 with the reverb style) over 2.2 s.
    void spinInDirectionReverse(bool backwards, bool stopWhenDone) { m_transport.spin(backwards, stopWhenDone); }
    void stopSpinningAnimation() { m_transport.stopSpinning(); }
    void animationDidStop(QBAnimation& animation) override { m_transport.animationDidStop(animation); }
    void animationDidEnd(QBAnimation& animation) override { m_transport.animationDidEnd(animation); }

    // Positions (seconds) -------------------------------------------------------------------
    /// Any thread.
    float startPosition() const noexcept { return m_transport.startPosition(); }
    /// Asks the player to jump; ignored outside [0, duration]. Leaving the loop ends it.
    void setStartPosition(float seconds) { m_transport.setStartPosition(seconds); }
    /// Any thread.
    float positionOffset() const noexcept { return m_positionOffset.load(std::memory_order_acquire); }
    void setPositionOffset(float seconds) { setNoticed(kPositionOffset, m_positionOffset, seconds); }
    float needlePosition() const noexcept { return m_needlePosition; }
    /// Stores the vinyl-synchronised position of `seconds`.
    void setNeedlePosition(float seconds)
    {
        const float synchronized = synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(seconds);
        setNoticed(kNeedlePosition, m_needlePosition, synchronized);
    }
    bool isNeedleDragged() const noexcept { return m_isNeedleDragged; }
    void setIsNeedleDragged(bool dragged) { setNoticed(kIsNeedleDragged, m_isNeedleDragged, dragged); }
    /// `seconds` kept 3 s (1 s on short songs) away from the end the deck plays towards.
    float adjustedStartPositionRespectingSongBounds(float seconds) const
    {
        return m_transport.adjustedStartPositionRespectingSongBounds(seconds);
    }
    /// `seconds` moved to where the record shows the same angle as now.
    float synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(float seconds) const
    {
        return m_transport.synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(seconds);
    }
    float synchronizedNeedlePositionRespectingVinylAngle() const noexcept { return startPosition(); }
    /// Seeks to the bounded, vinyl-synchronised position of `seconds`.
    void setSynchronizedNeedlePositionRespectingVinylAngle(float seconds)
    {
        m_transport.seekRespectingVinylAngle(seconds);
    }

    // Audio side ----------------------------------------------------------------------------
    // AudioTurntableDeck: what the deck's audio side reads and reports.
    platform::Seconds trackDuration() const override;
    bool songStreams() const override;
    /// Nothing before audio is set up; an invalid URL or a protected song unloads the player;
    /// otherwise the deck is loading.
    LoadStart startLoading(const platform::URL& url) override;
    /// Records the error and ends the loading.
    void songDidFailToLoad(const platform::Value& reason) override;
    /// Takes the duration and applies the load's settings: a deck state the state restorer
    /// left, a copy of the other deck, the jump to the song start, auto-play (never under
    /// automix). A duration of zero or less fails the load.
    void songDidLoad(platform::Seconds duration) override;
    /// Stops the deck at the start of the song and announces it, unless a hand holds the record.
    void songDidReachEnd() override;
    /// Sets the audio side that answers the position questions (held weakly).
    void setAudioTimeDelegate(platform::WeakInterface<TurntableAudioTimeDelegate> delegate)
    {
        m_audioTimeDelegate = std::move(delegate);
    }
    /// The audio-time delegate pinned for the caller's scope, or null once it is gone.
    platform::WeakInterface<TurntableAudioTimeDelegate>::Pinned audioTimeDelegate() const
    {
        return m_audioTimeDelegate.lock();
    }
    platform::Ref<platform::Object> scratchingRateDelegate() const { return m_scratchingRateDelegate; }
    /// Keeps the deck's rate source while scratching; nothing for the same object.
    void setScratchingRateDelegate(platform::Ref<platform::Object> delegate);
    /// Seconds; 0 without a delegate.
    float currentAudioTime();
    /// 1 without a delegate.
    float currentAudioRate();
    float currentSlipModeTime();
    bool isSlipping();
    void fillArrayWithCurrentAudioFFT(float* spectrum, std::uint32_t bins, bool logarithmic, bool smoothed);
    float leftMeter() const noexcept { return m_leftMeter; }
    void setLeftMeter(float level) { setNoticed(kLeftMeter, m_leftMeter, level); }
    float rightMeter() const noexcept { return m_rightMeter; }
    void setRightMeter(float level) { setNoticed(kRightMeter, m_rightMeter, level); }
    float monoMeter() const noexcept { return (m_leftMeter + m_rightMeter) * 0.5f; }
    bool leftClipping() const noexcept { return m_leftClipping; }
    void setLeftClipping(bool clipping) { setNoticed(kLeftClipping, m_leftClipping, clipping); }
    bool rightClipping() const noexcept { return m_rightClipping; }
    void setRightClipping(bool clipping) { setNoticed(kRightClipping, m_rightClipping, clipping); }
    bool monoClipping() const noexcept { return m_leftClipping || m_rightClipping; }

    // Effects table, tempo and key -------------------------------------------------------------
    /// The table of the deck's controls by key ("tempo", "pitch", "filter", …).
    platform::Ref<platform::MutableDictionary> effects() const { return m_effectsTable.table(); }
    /// The entry under `key`, or null.
    platform::Ref<Effect> effect(const std::string& key) const;
    platform::Ref<FX> fx1() const;
    platform::Ref<FX> fx2() const;
    platform::Ref<FX> fx3() const;
    platform::Ref<FX> optionalFx() const;
    /// Slot `number` (1 to 4), else null.
    platform::Ref<FX> fxNumber(std::int32_t number) const;
    bool fxActive() const noexcept { return m_fxActiveCached; }
    /// The slot for one-shot effects.
    platform::Ref<FX> instantFX() const;
    /// The reset of a load: pitch, gain, slots and entries as the settings and model flags say.
    void resetEffects();
    /// Every slot off, every entry reset, the range re-read; loop, reverse and key lock off.
    void resetAll();
    bool allSliderValuesLocked() const noexcept { return m_allSliderValuesLocked; }
    void setAllSliderValuesLocked(bool locked);
    /// Re-reads the tempo range from the settings; the tempo itself stays.
    void adjustTempoMinMaxValuesAccordingToPrefs();
    /// The tempo entry's current value.
    float masterSpeed() const;
    /// Sets the tempo, widening the range to 0.25 … 1.75 when `speed` lies outside it.
    void setMasterSpeedAdjustingBoundsIfNeeded(float speed);
    /// Moves the tempo by `delta` from the base taken at the first call.
    void setRelativeSpeed(float delta);
    void resetRelativeBaseSpeed();
    bool temporaryMasterSpeedMode() const noexcept { return m_temporaryMasterSpeedMode; }
    void setTemporaryMasterSpeedMode(bool mode);
    float temporaryMasterSpeed() const noexcept { return m_temporaryMasterSpeed; }
    void setTemporaryMasterSpeed(float speed);
    /// The song's BPM × the tempo.
    float displayBPM() const;
    bool isBPMSynced() const noexcept { return m_isBPMSynced; }
    void setIsBPMSynced(bool synced) { setNoticed(kIsBPMSynced, m_isBPMSynced, synced); }
    /// Any thread.
    bool preservesPitch() const noexcept { return m_preservesPitch.load(std::memory_order_acquire); }
    /// Key lock; stores only a changed value, tells observers on every call.
    void setPreservesPitch(bool preserves);
    /// The shown key moved by the key shift, −1 when unknown.
    std::int32_t displayKeyIndex() const;
    /// Both this deck's and the master deck's songs have loaded with a known key.
    bool canMatchKey() const;
    bool lowPassEnabled() const;
    void setLowPassEnabled(bool enabled) { setNoticed(kLowPassEnabled, m_lowPassEnabledStored, enabled); }
    bool highPassEnabled() const;
    void setHighPassEnabled(bool enabled) { setNoticed(kHighPassEnabled, m_highPassEnabledStored, enabled); }
    float lowPassFilterCurrentValue() const;
    void setLowPassFilterCurrentValue(float value);
    float highPassFilterCurrentValue() const;
    void setHighPassFilterCurrentValue(float value);

    // Loops, beat lengths, slicer, slip and flags -------------------------------------------------
    /// Any thread.
    bool looping() const noexcept { return m_looping.load(std::memory_order_acquire); }
    /// Switching on is refused for a loop region of 1 ms or less; writes the flag into the song.
    void setLooping(bool looping);
    bool loopingEnabledInView() const;
    /// Beats.
    float autoLoopBeatInterval() const noexcept { return m_autoLoopBeatInterval; }
    /// Ignored below 1/16 beat.
    void setAutoLoopBeatInterval(float beats);
    float autoLoopBeatIntervalInView() const;
    /// The flag key for a loop length, or none for a length outside the table.
    static std::optional<platform::Key> keyPathForAutoLoopBeatIntervalActiveForDuration(float beats);
    /// Whether a loop of exactly `beats` runs.
    bool autoLoopBeatIntervalActive(float beats) const noexcept;
    float skippingBeatInterval() const noexcept { return m_skippingBeatInterval; }
    /// Stored only from 1/8 to 32 beats.
    void setSkippingBeatInterval(float beats);
    float echoBeatInterval() const noexcept { return m_echoBeatInterval; }
    /// Stored only from 1/64 to 4 beats; sets the delay time to that many beats.
    void setEchoBeatInterval(float beats);
    bool slicerLoopMode() const noexcept { return m_slicerLoopMode; }
    void setSlicerLoopMode(bool mode) { setNoticed(kSlicerLoopMode, m_slicerLoopMode, mode); }
    std::int32_t slicer4ActiveSlice() const noexcept { return m_slicer4ActiveSlice; }
    void setSlicer4ActiveSlice(std::int32_t slice) { setNoticed(kSlicer4ActiveSlice, m_slicer4ActiveSlice, slice); }
    std::int32_t slicer8ActiveSlice() const noexcept { return m_slicer8ActiveSlice; }
    void setSlicer8ActiveSlice(std::int32_t slice) { setNoticed(kSlicer8ActiveSlice, m_slicer8ActiveSlice, slice); }
    /// Any thread.
    bool slipMode() const noexcept { return m_slipMode.load(std::memory_order_acquire); }
    void setSlipMode(bool slip) { setNoticed(kSlipMode, m_slipMode, slip); }
    bool deckSlip() const noexcept { return m_deckSlip || slipModifierPressed(); }
    void setDeckSlip(bool slip) { setNoticed(kDeckSlip, m_deckSlip, slip); }
    static constexpr bool slipModifierPressed() noexcept { return false; }
    bool waveSlip() const noexcept { return m_waveSlip; }
    void setWaveSlip(bool slip) { setNoticed(kWaveSlip, m_waveSlip, slip); }
    bool anySlip() const noexcept { return deckSlip() || waveSlip(); }
    bool slipModeOrAnySlip() const noexcept { return slipMode() || anySlip(); }
    bool canSync() const noexcept { return m_canSync; }
    void setCanSync(bool canSync) { setNoticed(kCanSync, m_canSync, canSync); }
    bool syncMode() const noexcept { return m_syncMode; }
    void setSyncMode(bool sync) { setNoticed(kSyncMode, m_syncMode, sync); }
    bool isSyncMaster() const noexcept { return m_isSyncMaster; }
    void setIsSyncMaster(bool master) { setNoticed(kIsSyncMaster, m_isSyncMaster, master); }
    bool isTraditionalCueOn() const;
    bool isTraditionalCueSettable() const noexcept { return m_isTraditionalCueSettable; }
    /// Refuses true while the song has not loaded.
    void setIsTraditionalCueSettable(bool settable);
    /// Any thread.
    bool autoRepeat() const noexcept { return m_autoRepeat.load(std::memory_order_acquire); }
    void setAutoRepeat(bool repeat) { setNoticed(kAutoRepeat, m_autoRepeat, repeat); }
    bool jogSeekMode() const noexcept { return m_jogSeekMode; }
    void setJogSeekMode(bool mode) { setNoticed(kJogSeekMode, m_jogSeekMode, mode); }
    bool jogPitchBendMode() const noexcept { return m_jogPitchBendMode; }
    void setJogPitchBendMode(bool mode) { setNoticed(kJogPitchBendMode, m_jogPitchBendMode, mode); }
    float jogSeekSpeed() const noexcept { return m_jogSeekSpeed; }
    void setJogSeekSpeed(float speed) { setNoticed(kJogSeekSpeed, m_jogSeekSpeed, speed); }
    bool waveformAlternateMode() const noexcept { return m_waveformAlternateMode; }
    void setWaveformAlternateMode(bool mode) { setNoticed(kWaveformAlternateMode, m_waveformAlternateMode, mode); }
    bool shouldShowDetailWaveForm() const;

    // Companions ------------------------------------------------------------------------------
    platform::Ref<TurntableDisplay> display() const;
    /// The deck's interface state, made on first request.
    platform::Ref<TurntableView> view();
    /// The deck's own recorder (for recording samples from the deck).
    platform::Ref<Recorder> recorder() const;
    /// The deck's video state, made on first request and kept for the deck's life.
    platform::Ref<TurntableVideo> video();
    /// The tap-tempo counter, made on first request.
    platform::Ref<TurntableBPMTapper> turntableBPMTapper();
    /// Clears the taps and the song's tapped values; nothing before the first tap.
    void resetBPMTaps();

private:
    // What the deck's follower reports of the decks beside it.
    void followedDeckKeyDidChange() override { announce(kCanMatchKey); }
    void followedDeckBPMDidChange() override { updateBPMSynced(); }

    /// The plain setter: announces `key` around storing `value` in `field`.
    template <class V, class Arg>
    void setNoticed(const platform::Key& key, V& field, Arg&& value)
    {
        const platform::ChangeNotice notice(*this, key);
        field = std::forward<Arg>(value);
    }
    /// The same for a field that other threads read.
    template <class V>
    void setNoticed(const platform::Key& key, std::atomic<V>& field, V value)
    {
        const platform::ChangeNotice notice(*this, key);
        field.store(value, std::memory_order_release);
    }

    /// The second half of creation, once the deck is counted; runs once.
    void finishCreation();
    void observeOwnKeys();
    void announce(const platform::Key& key);
    float tempo() const { return m_effectsTable.tempo(); }
    void onTempoChanged();
    void refreshSongState();
    void updateFxActive();
    void updateBPMSynced();
    void onSongLoopingChanged(bool looping);
    bool songLoaded() const;

    const std::int32_t m_turntableNumber;
    platform::Ref<Song> m_song;
    mutable std::mutex m_songLock;   // guards the replacement of m_song; never taken on the render thread
    platform::Value m_genericView;
    bool m_playingIsTemporary = false;
    std::atomic<bool> m_preservesPitch{false};
    bool m_isNeedleDragged = false;
    std::atomic<bool> m_looping{false};
    float m_needlePosition = 0.0f;
    float m_jogSeekSpeed = 0.0f;
    float m_leftMeter = 0.0f;
    float m_rightMeter = 0.0f;
    bool m_leftClipping = false;
    bool m_rightClipping = false;
    bool m_loadingAnimating = false;
    bool m_loading = false;
    bool m_jogSeekMode = false;
    bool m_jogPitchBendMode = false;
    bool m_allSliderValuesLocked = false;
    platform::Ref<TurntableDisplay> m_display;
    platform::Ref<TurntableView> m_view;
    platform::Ref<TurntableVideo> m_video;
    platform::Ref<Recorder> m_recorder;
    std::atomic<float> m_positionOffset{0.0f};
    std::atomic<bool> m_autoRepeat{false};
    float m_echoBeatInterval = 0.5f;
    float m_autoLoopBeatInterval = 4.0f;
    float m_skippingBeatInterval = 4.0f;
    platform::Ref<platform::Object> m_scratchingRateDelegate;
    bool m_canSync = false;
    platform::Ref<TurntableBPMTapper> m_turntableBPMTapper;
    platform::WeakInterface<TurntableAudioTimeDelegate> m_audioTimeDelegate;
    bool m_slicerLoopMode = false;
    std::int32_t m_slicer4ActiveSlice = 0;
    std::int32_t m_slicer8ActiveSlice = 0;
    bool m_loopingCached = false;
    bool m_fxActiveCached = false;
    std::atomic<SongState> m_songState{SongState{}};
    float m_nonTransparentCachedAutoLoopBeatInterval = 4.0f;
    bool m_isBPMSynced = false;
    std::atomic<bool> m_slipMode{false};
    bool m_deckSlip = false;
    bool m_waveSlip = false;
    bool m_syncMode = false;
    bool m_isSyncMaster = false;
    bool m_temporaryMasterSpeedMode = false;
    float m_temporaryMasterSpeed = 0.0f;
    bool m_isTraditionalCueSettable = false;
    bool m_waveformAlternateMode = false;
    bool m_lowPassEnabledStored = false;    // stored as given, never read: the filter decides
    bool m_highPassEnabledStored = false;
    platform::WeakInterface<TurntableOwner> m_owner;
    bool m_creationFinished = false;
    std::vector<platform::Observation> m_observations;
    TurntableEffects m_effectsTable;
    TurntableTransport m_transport;
    TurntableFollower m_follower;
};
