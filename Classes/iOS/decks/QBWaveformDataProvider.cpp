/*
 * Answers what a deck's waveform drawing asks about the deck and turns touches on the waveform
 * into actions. Getters that read the song directly test for there being none and then answer
 * zero, an empty or null value, or loop status 2. Analysis results are reached through holderOf
 * under Song::kWaveInfo or Song::kWaveColorsInfo, and QBWaveDictionary reads the final or
 * temporary part. Touches run the other way: a position may be moved to a cue or aligned to the
 * downbeats before setStartPosition receives it, and a slice key becomes a control value.
 */
#include "Classes/iOS/decks/QBWaveformDataProvider.h"

#include "Classes/core/Recorder.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongBeatGrid.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableBeatNavigation.h"
#include "Classes/midi/QBMidiModel.h"

#include <algorithm>
#include <cmath>
#include <string>

const platform::ClassInfo& QBWaveformDataProvider::staticClassInfo()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const auto info =
        platform::ClassInfo::describe<QBWaveformDataProvider>("QBWaveformDataProvider", platform::Object::staticClassInfo());
    return info;
}

namespace {

// Hands back a counted reference, so a caller that stores it keeps the processor alive even if the
// deck changes song meanwhile. Callers must expect null, which is the answer without a song.
platform::Ref<SongProcessor> holderOf(const Turntable& deck, const std::string& name)
{
    const platform::Ref<Song> song = deck.song();
    return song ? song->processor(name) : nullptr;
}

/// The song's times of a value array (numbers), in order.
std::vector<double> timesOf(const platform::Value& value)
{
    std::vector<double> times;
    for (const platform::Value& time : value.asArray()) times.push_back(time.toDouble());
    return times;
}

// Keeps a shown time of 0 apart from a hidden one: (0, true) holds 0, while (0, false) is empty.
std::optional<float> shownTime(float time, bool shown)
{
    return shown ? std::optional<float>(time) : std::nullopt;
}

}  // namespace

platform::Ref<QBWaveformDataProvider> QBWaveformDataProvider::providerForTurntable(Turntable& turntable)
{
    return platform::make<QBWaveformDataProvider>(turntable, QBMidiModel::applicationMidiModel());
}

// The deck is retained, so the getters use _turntable without a null test. The control model is
// held by plain reference and is not kept alive from here.
QBWaveformDataProvider::QBWaveformDataProvider(Turntable& turntable, QBMidiModel& controls)
    : _turntable(platform::retained(&turntable)), _controls(controls)
{
}

double QBWaveformDataProvider::currentTime() const
{
    return _turntable->currentAudioTime();
}

float QBWaveformDataProvider::temporarySpeed() const
{
    return _turntable->temporarySpeed();
}

float QBWaveformDataProvider::tempo() const
{
    return _turntable->masterSpeed();
}

// Takes over the deck's own decision to show the detail waveform. QBWaveformDetail stops moving
// its texture in fixed steps while this is true.
bool QBWaveformDataProvider::handOnVinyl() const
{
    return _turntable->shouldShowDetailWaveForm();
}

bool QBWaveformDataProvider::isScratchingOrRamping() const
{
    return _turntable->scratchingMode();
}

bool QBWaveformDataProvider::isPlayingReverse() const
{
    return _turntable->reverse();
}

// Comes from the deck's state, so it needs no song test. It is a separate value from
// song->duration(), which the cue search and the beat alignment use as their limit.
float QBWaveformDataProvider::songDuration() const
{
    return _turntable->songState().duration;
}

float QBWaveformDataProvider::bpm() const
{
    const platform::Ref<Song> song = _turntable->song();
    return song ? song->bpm() : 0.0f;
}

std::int64_t QBWaveformDataProvider::firstDownBeatIndex() const
{
    const platform::Ref<Song> song = _turntable->song();
    return song ? song->normalizedFirstDownBeatIndex() : 0;
}

std::int32_t QBWaveformDataProvider::timeSignatureIndex() const
{
    const platform::Ref<Song> song = _turntable->song();
    return song ? song->normalizedTimeSignatureIndex() : 0;
}

platform::Value QBWaveformDataProvider::onsets() const
{
    const platform::Ref<Song> song = _turntable->song();
    return song ? song->onsets() : platform::Value();
}

platform::Value QBWaveformDataProvider::onsetTransitionEnergies() const
{
    const platform::Ref<Song> song = _turntable->song();
    return song ? song->onsetTransitionEnergies() : platform::Value();
}

bool QBWaveformDataProvider::isNeedleBeingDragged() const
{
    return _turntable->isNeedleDragged();
}

float QBWaveformDataProvider::currentDraggedNeedlePosition() const
{
    return _turntable->needlePosition();
}

bool QBWaveformDataProvider::shouldShowSecondaryMarker() const
{
    return _turntable->isSlipping();
}

float QBWaveformDataProvider::secondaryMarkerTime() const
{
    return _turntable->currentSlipModeTime();
}

bool QBWaveformDataProvider::isRecoring() const
{
    const platform::Ref<Recorder> recorder = _turntable->recorder();
    return recorder && recorder->isRecording();
}

bool QBWaveformDataProvider::isProcessing() const
{
    const platform::Ref<SongProcessor> holder = holderOf(*_turntable, Song::kWaveInfo);
    return holder && holder->isProcessing();
}

bool QBWaveformDataProvider::isProcessingColors() const
{
    const platform::Ref<SongProcessor> holder = holderOf(*_turntable, Song::kWaveColorsInfo);
    return holder && holder->isProcessing();
}

QBWaveDictionary QBWaveformDataProvider::finalWaveDictionary() const
{
    // The temporary reference lasts until the end of the full expression, so the raw pointer stays
    // valid throughout finalOf. It is null when the deck has no song.
    return QBWaveDictionary::finalOf(holderOf(*_turntable, Song::kWaveInfo).get());
}

QBWaveDictionary QBWaveformDataProvider::temporaryWaveDictionary() const
{
    return QBWaveDictionary::temporaryOf(holderOf(*_turntable, Song::kWaveInfo).get());
}

QBWaveDictionary QBWaveformDataProvider::finalWaveColorsDictionary() const
{
    return QBWaveDictionary::finalOf(holderOf(*_turntable, Song::kWaveColorsInfo).get());
}

QBWaveDictionary QBWaveformDataProvider::temporaryWaveColorsDictionary() const
{
    return QBWaveDictionary::temporaryOf(holderOf(*_turntable, Song::kWaveColorsInfo).get());
}

QBWaveDictionary QBWaveformDataProvider::currentWaveDictionary() const
{
    // Fetched once, so the processing state and both results belong to the same song.
    const platform::Ref<SongProcessor> holder = holderOf(*_turntable, Song::kWaveInfo);
    if (!holder) return {};
    QBWaveDictionary finished = QBWaveDictionary::finalOf(holder.get());
    // A final result is passed over while processing runs, so a repeated analysis shows its
    // growing partial data instead.
    if (!holder->isProcessing() && !finished.isNil()) return finished;
    return QBWaveDictionary::temporaryOf(holder.get());
}

// Decided separately from the levels, so final levels can be paired with colours that are still
// partial.
QBWaveDictionary QBWaveformDataProvider::currentWaveColorsDictionary() const
{
    const platform::Ref<SongProcessor> holder = holderOf(*_turntable, Song::kWaveColorsInfo);
    if (!holder) return {};
    QBWaveDictionary finished = QBWaveDictionary::finalOf(holder.get());
    if (!holder->isProcessing() && !finished.isNil()) return finished;
    return QBWaveDictionary::temporaryOf(holder.get());
}

std::shared_ptr<const std::vector<double>> QBWaveformDataProvider::beats() const
{
    const platform::Ref<Song> song = _turntable->song();
    if (!song) return nullptr;
    const std::shared_ptr<const SongBeatGrid> grid = song->beatGrid();
    if (!grid || grid->beats().empty()) return nullptr;
    // The index of the second downbeat, which must exist for the grid to be handed out. With a
    // first downbeat at 3 and 4 beats per bar it is 7, so 7 beats give null and 8 are enough.
    const std::int64_t reach = song->normalizedFirstDownBeatIndex() + song->normalizedTimeSignatureIndex();
    if (reach >= static_cast<std::int64_t>(grid->beats().size())) return nullptr;
    // The grid's own vector, kept alive with the grid: nothing is copied per frame.
    return {grid, &grid->beats()};
}

// A hidden start or end is reported as 0 here, the same as one shown at 0. startCuepoint and
// endCuepoint keep the two cases apart.
QBCuepointTimes QBWaveformDataProvider::cuepoints() const
{
    const platform::Ref<Song> song = _turntable->song();
    if (!song) return {};
    return {song->cuePoint(1), song->cuePoint(2), song->cuePoint(3), song->showSongStartPointInView() ? song->songStart() : 0.0f,
            song->showSongEndPointInView() ? song->songEnd() : 0.0f};
}

// Zero means no cue here, so a cue at exactly 0 seconds comes back empty. The green and blue cues
// follow the same rule.
std::optional<float> QBWaveformDataProvider::redCuepoint() const
{
    const float cue = cuepoints().cue1;
    return shownTime(cue, cue > 0.0f);
}

std::optional<float> QBWaveformDataProvider::greenCuepoint() const
{
    const float cue = cuepoints().cue2;
    return shownTime(cue, cue > 0.0f);
}

std::optional<float> QBWaveformDataProvider::blueCuepoint() const
{
    const float cue = cuepoints().cue3;
    return shownTime(cue, cue > 0.0f);
}

// Goes by the song's show flag and not by the value, so a visible start at 0 seconds is still
// returned.
std::optional<float> QBWaveformDataProvider::startCuepoint() const
{
    const platform::Ref<Song> song = _turntable->song();
    return song ? shownTime(song->songStart(), song->showSongStartPointInView()) : std::nullopt;
}

std::optional<float> QBWaveformDataProvider::endCuepoint() const
{
    const platform::Ref<Song> song = _turntable->song();
    return song ? shownTime(song->songEnd(), song->showSongEndPointInView()) : std::nullopt;
}

std::int32_t QBWaveformDataProvider::loopStatus() const
{
    const platform::Ref<Song> song = _turntable->song();
    if (!song) return 2;
    // A finished loop is tested first and wins if both flags are on.
    if (song->showLoopRegionInView()) return 0;
    if (song->showLoopRegionLiveUpdateInView()) return 1;
    return 2;
}

QBTimeRange QBWaveformDataProvider::loopRegion() const
{
    const platform::Ref<Song> song = _turntable->song();
    // Cases 0 and 1 use the song without a null test because loopStatus answers 2 when there is
    // none. In case 1 the end is the play position, which may lie before the start, so callers
    // must be ready to put the range in order.
    switch (loopStatus()) {
    case 0: return {song->loopStart(), song->loopEnd()};
    case 1: return {song->loopStart(), currentTime()};
    default: return {0.0, 0.0};
    }
}

QBTimeRange QBWaveformDataProvider::recordingRegion() const
{
    const platform::Ref<Recorder> recorder = _turntable->recorder();
    // Without a recorder the region starts at 0. A deck moved back behind the recording's start
    // still gives an ordered range: start 12 and now 10 become 10 to 12.
    const double start = recorder ? recorder->recordingStartTime() : 0.0;
    const double now = currentTime();
    return {std::min(start, now), std::max(start, now)};
}

float QBWaveformDataProvider::closestCuePointToSongPosition(float position) const
{
    const platform::Ref<Song> song = _turntable->song();
    if (!song) return 0.0f;
    std::vector<float> candidates;
    for (const platform::Value& cue : song->cuePoints()) candidates.push_back(cue.toFloat());
    candidates.push_back(song->songStart());
    if (song->songEnd() != song->defaultSongEnd()) candidates.push_back(song->songEnd());
    // The first candidate must be nearer than the whole duration, and the strict comparison lets
    // the earlier candidate win a tie: cues, then start, then end. With cues at 30 and 50,
    // position 42 gives distances 12 and 8, so 50 is returned.
    float best = song->duration();
    float result = 0.0f;
    for (const float candidate : candidates) {
        const float distance = std::fabs(candidate - position);
        if (distance < best) {
            best = distance;
            result = candidate;
        }
    }
    return result;
}

float QBWaveformDataProvider::beatSynchronizedPositionForTurntableAtTime(Turntable& deck, float time)
{
    // The offset runs from the play position to its closest downbeat, and subtracting it from the
    // target keeps the phase. At 10.25 with a downbeat at 10 it is -0.25, so a request near the
    // downbeat at 32 lands on 32.25.
    const double offset = TurntableBeatNavigation::closestDownBeat(deck) - deck.currentAudioTime();
    const double target = TurntableBeatNavigation::closestDownBeatForTime(deck, time, TurntableBeatNavigation::Flag::nearest);
    const platform::Ref<Song> song = deck.song();
    const double duration = song ? song->duration() : 0.0;
    // Raised to 0 first and then capped by the duration, so without a song the result is 0.
    return static_cast<float>(std::min(std::max(target - offset, 0.0), duration));
}

double QBWaveformDataProvider::closestLeftOnsetForTime(double time) const
{
    const std::vector<double> times = timesOf(onsets());
    // Finds the first onset not before the time, which needs the onsets in ascending order. The
    // one before it is strictly earlier: for onsets 1, 2, 3 and time 2 the answer is 1. With none
    // earlier it is 0.
    const auto index = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), time) - times.begin());
    return index > 0 ? times[index - 1] : 0.0;
}

double QBWaveformDataProvider::closestRightOnsetForTime(double time) const
{
    const std::vector<double> times = timesOf(onsets());
    // The same search without the step back, so an onset exactly at the time is returned: time 2
    // among 1, 2, 3 gives 2. Past the last onset the answer is 0.
    const auto index = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), time) - times.begin());
    return index < times.size() ? times[index] : 0.0;
}

void QBWaveformDataProvider::setSongPositionWithFingerDeltaInSeconds(float position, float fingerDelta)
{
    const float cue = closestCuePointToSongPosition(position);
    // A cue of 0 is the search's answer for none and never attracts. With a delta of 0.5, position
    // 42.3 goes to a cue at 42, skipping beat alignment even during playback. setSongPosition
    // passes a delta of 0, so only an exact hit counts there.
    if (!_turntable->syncMode() && cue > 0.0f && std::fabs(cue - position) <= fingerDelta) {
        _turntable->setStartPosition(cue);
        return;
    }
    if (_turntable->isPlaying()) _turntable->setStartPosition(beatSynchronizedPositionForTurntableAtTime(*_turntable, position));
    else _turntable->setStartPosition(position);
}

void QBWaveformDataProvider::bounceOnRegionKeyDown(std::uint32_t region, bool keyDown)
{
    // The region is unsigned, so a negative number converted to it becomes huge and is rejected
    // here too.
    if (region > 3) return;
    const std::string keyPath =
        "turntable" + std::to_string(_turntable->turntableNumber()) + ".beatSlice" + std::to_string(region + 1);
    // Slices count from 1 in the path: on turntable 1, region 2 addresses "turntable1.beatSlice3".
    // A press stays at 127 until a call with keyDown false sends 0.
    _controls.setControlValue(keyDown ? 127.0 : 0.0, keyPath);
}
