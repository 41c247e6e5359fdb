#pragma once
#include "Classes/core/QBTimeRange.h"
#include "Classes/iOS/decks/QBCuepointTimes.h"
#include "Classes/iOS/decks/QBWaveDictionary.h"

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Point.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QBMidiModel;
class Turntable;

/// The one source from which a deck's waveform renderers read, and the one channel through
/// which their touches act on the deck. It keeps nothing but the deck: every answer is read
/// from the deck, its song, the song's analysis holders and the deck's recorder when asked,
/// so a renderer sees a new song, moved cue points or new analysis results at the next frame.
/// Made by the waveform view for its deck; each renderer holds it. Main thread.
///
/// The analysis dictionaries: "waveInfo" holds the levels (overview "lowRate…", detail
/// "normalRate…" maxima and minima), "waveColorsInfo" the RGB565 colours of each; final results
/// hold bytes, a running analysis floats that grow with it.
class QBWaveformDataProvider : public platform::Object {
    QB_OBJECT(QBWaveformDataProvider)
public:
    /// The provider of `turntable`, whose touches go to the application's control model.
    static platform::Ref<QBWaveformDataProvider> providerForTurntable(Turntable& turntable);
    /// The same with touches going to `controls` (which must outlive it).
    QBWaveformDataProvider(Turntable& turntable, QBMidiModel& controls);

    Turntable& turntable() const noexcept { return *_turntable; }

    /// Seconds of song time the deck plays now.
    double currentTime() const;
    /// The speed actually played (ramps, scratching, sync nudges).
    float temporarySpeed() const;
    float currentSpeed() const { return temporarySpeed(); }
    /// The tempo control's factor, 1 for the track's own speed.
    float tempo() const;
    float bpmZoomingFactor() const { return tempo(); }
    /// A hand on the platter, a loop running or being set, or the deck recording.
    bool handOnVinyl() const;
    bool isScratchingOrRamping() const;
    bool isPlayingReverse() const;
    /// The song's duration as the deck last took it, seconds.
    float songDuration() const;
    float bpm() const;
    std::int64_t firstDownBeatIndex() const;
    /// Beats per bar.
    std::int32_t timeSignatureIndex() const;
    platform::Value onsets() const;
    platform::Value onsetTransitionEnergies() const;
    bool isNeedleBeingDragged() const;
    /// The song time under the dragged needle, seconds.
    float currentDraggedNeedlePosition() const;
    /// The deck slips: playback will return to where it would have been.
    bool shouldShowSecondaryMarker() const;
    /// Where playback would be without the slip, seconds.
    float secondaryMarkerTime() const;
    bool isRecoring() const;
    bool isProcessing() const;
    bool isProcessingColors() const;
    QBWaveDictionary finalWaveDictionary() const;
    QBWaveDictionary temporaryWaveDictionary() const;
    QBWaveDictionary finalWaveColorsDictionary() const;
    QBWaveDictionary temporaryWaveColorsDictionary() const;
    /// The final dictionary once the analysis is done, else the partial one (maybe none).
    QBWaveDictionary currentWaveDictionary() const;
    QBWaveDictionary currentWaveColorsDictionary() const;
    platform::ValueArray cachedPositions() const { return {}; }

    /// The song's beat times in seconds; null without beats or when the first downbeat index
    /// plus the beats per bar reach their count.
    std::shared_ptr<const std::vector<double>> beats() const;
    /// Cues 1 to 3, and the song's start and end where they are shown; zeros without a song.
    QBCuepointTimes cuepoints() const;
    std::optional<float> redCuepoint() const;
    std::optional<float> greenCuepoint() const;
    std::optional<float> blueCuepoint() const;
    std::optional<float> startCuepoint() const;
    std::optional<float> endCuepoint() const;
    /// 0 a loop is set, 1 a loop is being set, 2 none.
    std::int32_t loopStatus() const;
    /// The loop (status 0), from its start to now (status 1), or (0, 0).
    QBTimeRange loopRegion() const;
    /// From the smaller to the larger of the recording's start and now.
    QBTimeRange recordingRegion() const;
    /// The song's cue time nearest to `position` (its eight cues, its start, and its end when
    /// moved), 0 when none is nearer than the song's duration.
    float closestCuePointToSongPosition(float position) const;
    /// Where `deck` lands when sent to `time` keeping its phase against the downbeats, within
    /// the song.
    static float beatSynchronizedPositionForTurntableAtTime(Turntable& deck, float time);
    double closestLeftOnsetForTime(double time) const;
    double closestRightOnsetForTime(double time) const;

    /// Moves the deck to `position`: onto the nearest cue within `fingerDelta` seconds when not
    /// in sync mode, else beat-synchronised while playing, else exactly there.
    void setSongPositionWithFingerDeltaInSeconds(float position, float fingerDelta);
    void setSongPosition(float position) { setSongPositionWithFingerDeltaInSeconds(position, 0.0f); }
    /// Beat slice `region` + 1 (0 to 3) of the deck pressed (127) or released (0) through the
    /// control model; other regions do nothing.
    void bounceOnRegionKeyDown(std::uint32_t region, bool keyDown);
    /// Nothing: a slice does not follow the finger.
    void bounceMoved(platform::Point delta) {}

private:
    platform::Ref<Turntable> _turntable;
    QBMidiModel& _controls;
};
