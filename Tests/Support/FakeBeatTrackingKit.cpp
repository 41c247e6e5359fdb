/*
 * Plays back scripted beat-tracking results: the kits from one factory share one script, read
 * their answers from it and record in it what they were asked. The grid computation sets the tempo
 * and time signature that later queries report, so both stay 0 until it has run.
 */
#include "FakeBeatTrackingKit.h"

namespace qbtest {

DJBeatTrackingKit::Factory FakeBeatTrackingKit::factory(std::shared_ptr<Script> script)
{
    return [script](std::int32_t, std::int32_t, std::int32_t, float, std::int32_t& error)
               -> std::unique_ptr<DJBeatTrackingKit> {
        error = script->creationError;
        if (error != 0)
            return nullptr;
        ++script->kitsMade;
        return std::make_unique<FakeBeatTrackingKit>(script);
    };
}

void FakeBeatTrackingKit::process(const float* const* channels, std::int32_t frames)
{
    if (channels[0] && channels[1])
        _script->framesProcessed += frames;
}

std::int32_t FakeBeatTrackingKit::onsets(std::vector<OnsetRecord>& records)
{
    records = _script->onsets;
    return _script->onsetsError;
}

void FakeBeatTrackingKit::setTempoHint(float bpm)
{
    _script->tempoHints.push_back(bpm);
}

std::int32_t FakeBeatTrackingKit::computeGrid(std::int32_t fixedStart, bool useFixedStart)
{
    _script->gridStarts.push_back(fixedStart);
    _script->gridStartUsed.push_back(useFixedStart);
    // Counted per kit, not per script: the first grid uses the plain values, later ones the
    // after-hint values. A tempoAfterHint of 0 keeps the first tempo; the time signature has no
    // such fallback.
    const bool again = _grids++ > 0;
    _tempo = again && _script->tempoAfterHint > 0.0f ? _script->tempoAfterHint : _script->tempo;
    _timeSignature = again ? _script->timeSignatureAfterHint : _script->timeSignature;
    return _script->gridError;
}

std::int32_t FakeBeatTrackingKit::beatAtIndex(BeatRecord& record, std::int32_t index, std::int32_t) const
{
    // Checked before the range, so the scripted error can also hit an index past the last beat.
    if (index == _script->beatErrorAtIndex)
        return 7;
    if (index < 0 || static_cast<std::size_t>(index) >= _script->beats.size())
        return kErrorIndexOutOfRange;
    record.position = _script->beats[static_cast<std::size_t>(index)];
    record.tempo = _tempo;
    return 0;
}

}  // namespace qbtest
