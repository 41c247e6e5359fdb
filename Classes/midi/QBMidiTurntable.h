#pragma once
#include "Classes/midi/QBMidiDeckCommands.h"
#include "Classes/midi/QBMidiModelNode.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <optional>
#include <cstdint>
#include <string>

class DJModel;
class Effect;
class FX;
class QBScratchingController;
struct QBScratchingEvent;
class Song;
class Turntable;

/// A deck node of a control model: the commands that controller mappings, on-screen controls,
/// keyboard shortcuts and remote commands send to one deck, by key, with values from 0 to 127.
/// It turns them into calls on the deck and its song and keeps the state they need: held cue
/// buttons, the play state at a press, held-key timers, the pitch bend. Cue numbers: 0 is the
/// start point, 1 to 8 the hot cues, 9 the end point; cues 1 to 3 may have out points.
/// The node's scratching controller is made on first use for its deck through the scratchable
/// deck adapter, of the class the model's user information names under
/// "scratchingControllerClass" (only QBScratchingSecondOrderController may be named).
/// Keeps its deck alive. Main thread.
class QBMidiTurntable final : public QBMidiModelNode, public QBMidiDeckCommands {
    QB_OBJECT(QBMidiTurntable)
public:
    static inline const platform::Key kScratchingController{"scratchingController"};
    static inline const platform::Key kTurntableNumber{"turntableNumber"};
    /// A set-cue button held this long resets the cue.
    static constexpr platform::Duration kCueResetDelay = std::chrono::seconds(1);
    /// A sync button held this long resets the tempo.
    static constexpr platform::Duration kSyncResetDelay = std::chrono::seconds(1);
    /// A kill tap shorter than this latches; a longer hold kills only while held.
    static constexpr platform::Duration kKillLatchTime = std::chrono::milliseconds(500);

    /// The node of `turntable` in the control model `parent` (none for a node of no model) over
    /// `model`, with the model's user information `userInfo`.
    QBMidiTurntable(QBMidiModel* parent, DJModel& model, Turntable& turntable, platform::ValueDictionary userInfo);
    ~QBMidiTurntable() override;

    Turntable& turntable() const noexcept { return *m_turntable; }
    std::int32_t turntableNumber() const;
    /// The deck's scratching controller, made on the first call.
    QBScratchingController& scratchingController();

    std::vector<std::string> controlKeys() const override;

    // Cue numbering.
    static bool isValidCueNumber(std::int32_t number) noexcept { return number >= 0 && number <= 9; }
    float cuePointPosition(std::int32_t number) const;
    void setCuePointPosition(std::int32_t number, float seconds);
    float cuePointResetPosition(std::int32_t number) const;
    bool isCuePointSet(std::int32_t number) const;
    bool isOutPointSet(std::int32_t number) const;

    // Cue operations, also called directly by controller processors.
    void jumpToCuePoint(std::int32_t number, bool shiftLoopRegion = true);
    void jumpToCuePointConsideringPlayState(std::int32_t number, bool keyDown, bool shiftLoopRegion = true);
    void setCuePoint(std::int32_t number, double keyDownValue);
    void setCuePoint(std::int32_t number);
    void clearCuePoints(std::int32_t number);
    void clearOutPoints(std::int32_t number);
    void setCueOrJumpIfAlreadySet(std::int32_t number, bool keyDown);

    /// The position a new cue snaps to: the nearest beat or onset within 0.2 s, else now.
    float closestOnsetMaxDelta();

    /// A loop length in beats rounded the loop way: above 4 beats to a multiple of 4, else to a
    /// power of two; 0.75 and 1/3 stay, and nothing is shorter than 1/16.
    static float roundLoopDurationMultiple(float beats);
    /// Sets the auto-loop interval (rounded); a running loop takes the new length.
    void changeAutoLoopBeatInterval(float beats);
    /// The auto-loop pad of `beats`: a press starts or resizes a loop, or (toggling) ends it.
    void setAutoLoopWithBeatInterval(float beats, double keyDownValue, bool toggle = true);
    /// Moves the position (and a running loop that stays inside the song) by `seconds`.
    void skipWithDelta(float seconds);
    /// The bounce-loop pad of `beats`: a loop held only while the pad is; from pause it plays
    /// from the snap position and goes back there at the release.
    void setBounceLoopWithBeatInterval(float beats, double keyDownValue);
    /// Slicer pad `slice` over blocks of `base` (4 or 8) beats: jumps to that beat of the
    /// current block while held; in slicer loop mode it loops half a beat there.
    void setSlicer(std::int32_t base, std::int32_t slice, double value);
    /// The slice tool's bounce loop of `beats`, which keeps the song's loop hidden and a paused
    /// deck at its tempo while held.
    void setSliceBeatInterval(float beats, double keyDownValue);

    // Effect slots 1 to 3, also called directly by controller processors.
    void setFxSelectNext(double value, std::int32_t slot);
    void setFxEnabled(double value, std::int32_t slot);

    /// The title of an undo step made by `key`: the shown title of the deck's key path.
    std::string undoActionNameForKey(std::string_view key) const;

    // Temporary values that live as long as the node ("wasPreservingPitch", the times of the
    // last fast skips).
    const platform::ValueDictionary& tempInfo() const noexcept { return m_tempInfo; }
    void setTempObject(const std::string& key, platform::Value value) { m_tempInfo[key] = std::move(value); }
    platform::Value tempObject(const std::string& key) const;
    void setTempBool(const std::string& key, bool value) { setTempObject(key, platform::Value(value)); }
    bool tempBool(const std::string& key) const { return tempObject(key).toBool(); }
    void setTempFloat(const std::string& key, float value) { setTempObject(key, platform::Value(value)); }
    float tempFloat(const std::string& key) const { return tempObject(key).toFloat(); }

    // Jog wheels: events of the keys "scratchingMode" (the wheel touched, 127, or let go),
    // "scratchingWheelMove" and "pitchBendMove" (the wheel turned on its top or its side).
    /// Sets a scratching event on `key`; false for a key that takes none.
    bool setScratchingEvent(std::string_view key, const QBScratchingEvent& event);
    void setScratchingMode(const QBScratchingEvent& event);
    void setScratchingWheelMove(QBScratchingEvent event);
    void setPitchBendMove(QBScratchingEvent event);
    /// A move of the jog: scratches, bends or seeks by the jog mode and the deck's flags.
    void setScratchingMove(const QBScratchingEvent& event);
    /// A move of the jog's side.
    void setScratchingNoTouchMove(const QBScratchingEvent& event);
    /// A seek move: whole beats every 0.05 s in proportion to the wheel's movement.
    void setJogSeekMove(const QBScratchingEvent& event);
    std::int32_t jogMode() const noexcept { return m_jogMode; }
    void setJogMode(std::int32_t mode) { m_jogMode = mode; }
    /// Whether a seeking jog bends the pitch while the deck plays (the setting
    /// "DJMidiJogSeekPitchBendMode", or the key of the same name).
    bool jogSeekPitchBendMode() const noexcept { return m_jogSeekPitchBendMode; }

    /// QBMidiDeckCommands: the on-screen sync button.
    void setBpmSync(float value) override;

private:
    using Table = QBMidiKeyTable<QBMidiTurntable>;
    static const Table& table();
    bool performControlKey(std::string_view key, double value) override;

    platform::Ref<Song> song() const;
    platform::Ref<Effect> effect(const std::string& name) const;
    bool holdingCuePauseExcept(std::int32_t number) const;
    void enterSlipMode();
    void exitSlipMode();
    void startTemporaryPlayback();
    void stepEffectWhileHeld(const std::string& name, double value, float delta);
    void cancelSync();

    // Transport.
    void playPause(double value);
    void cuePause(std::int32_t number, double value);
    void cueAndPlay(std::int32_t number, double value);
    void cueButton(double value);
    void cuePlay(double value);
    void reverse(double value);
    void scrubbing(double value);

    // Tempo, key and sync.
    void speed(double value);
    void speedRelative(double value);
    void resetSpeed(double value);
    void bpmSync(double value);
    void matchKey(double value);
    void pitchBend(bool up, double value);
    bool pitchBendTick(bool up);

    // Loops, slices and skipping.
    void loopIn(double value);
    void loopOut(double value);
    void loopInOut(double value);
    void reloop(double value);
    void loopingActive(double value);
    void autoLoopOnOff(double value);
    void setCueOutLoop(std::int32_t number, double value);
    void setBeatSlice(std::int32_t number, double value);
    void skip(double value, float direction);
    void skipWithBeats(double value, float direction, float beats);
    void skipFast(double value, float direction);
    void restoreAutoLoopInterval();
    void bounceLoopPad(double value);
    void bounceLoopRotary(double value);
    void startBouncePlayback();
    void endBouncePlayback();
    bool holdingSlicePause() const;
    bool holdingSlice() const;

    // Beat grid, transitions and reverse effects.
    void beatShift(double value, float delta);
    void censor(double value);
    void reverseHold(double value);
    void reverseCensorConsideringPlayState(double value);
    void slowmo(double value);
    void releaseConsistentPitch();

    // Effect slots, instant effects and recording.
    platform::Ref<FX> fxSlot(std::int32_t slot) const;
    void setFxSelectRotary(double value, std::int32_t slot);
    void setFxEnabledHold(double value, std::int32_t slot);
    void setFxEnabledPad(double value, std::int32_t slot);
    void fxActive(double value);
    void instantEffect(double value, const char* type, float parameter, float wetDry);
    void bounceEcho(double value);
    void bounceEchoExtreme(double value);
    void bounceFilter(double value, bool highPass);
    void recordSample(double value);

    // Jog, slip, tools, views and loading.
    void setJogSeekMode(double value);
    void setDeckSlip(double value);
    void setWaveSlip(double value);
    bool jogSeekTick();
    QBMidiModel& applicationModel() const;

    // Equaliser, gain, pan and filter.
    void setKillValue(double value, const std::string& name);
    void filter(double value);

    DJModel& m_model;
    platform::Ref<Turntable> m_turntable;
    platform::ValueDictionary m_userInfo;
    platform::Ref<QBScratchingController> m_scratchingController;
    platform::Observation m_loadingObservation;

    bool m_playPressedWhileCuePause = false;
    std::array<bool, 10> m_holdingCuePause{};
    bool m_playingBeforeJumpToCueConsideringPlayState = false;
    std::unordered_map<std::string, platform::MonotonicTime> m_effectKillDates;
    float m_cachedAutoLoopInterval = 0.0f;
    bool m_loopInSet = false;
    float m_lastAutoLoopBeatInterval = 0.0f;
    std::int32_t m_loopStartAlignment = 0;   // 0 closest beat, 1 closest onset, 2 the position
    bool m_beatSliceWasPlaying = false;
    float m_lastBeatSlicePos = 0.0f;
    bool m_holdBeatSlicePause = false;
    bool m_bounceLoopInitiatedPlaying = false;
    float m_lastBounceLoopPos = 0.0f;
    bool m_bounceLoopPadEnabled = false;
    std::array<float, 8> m_lastSlicePos{};
    std::array<bool, 8> m_holdingSlicePause{};
    std::array<bool, 8> m_holdingSlice{};
    std::int32_t m_sliceToolScratchingModeCounter = 0;
    std::int32_t m_sliceToolTransparentLoopModeCounter = 0;
    bool m_censorWasPlaying = false;
    bool m_reverseCensorWasPlaying = false;
    float m_lastFxWetDryValue = -1.0f;   // below 0: no pad press to give back
    bool m_isPlaying = false;
    bool m_bounceEchoWasPlaying = false;
    platform::ValueDictionary m_tempInfo;
    platform::Observation m_jogSeekPitchBendObservation;
    bool m_jogSeekPitchBendMode = false;
    double m_scratchingTickLast = 0.0;
    bool m_pitchBendUp = false;
    double m_scratchingLastTimeStamp = 0.0;
    double m_scratchingTickCounter = 0.0;
    bool m_scratchingMode = false;
    std::int32_t m_jogMode = 0;
    float m_pitchBendAdjustmentSpeed = 0.0f;
};
