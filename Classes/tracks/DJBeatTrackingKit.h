#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// The beat-tracking kit as the tempo analysis calls it: fed a stream of float audio, it gives
/// an early tempo estimate, the onsets with their transition energies, and after a grid
/// computation the overall tempo, a time-signature index (8 is the common case), the beats and
/// the first downbeat. Positions are frames from the first frame fed. Error codes are 0 on
/// success. Used by one analysis thread at a time.
class DJBeatTrackingKit {
public:
    /// One beat of the grid.
    struct BeatRecord {
        std::int32_t position = 0;  ///< frames from the first frame fed
        float tempo = 0.0f;         ///< beats per minute at this beat
        float probability = 0.0f;
    };
    /// One onset: where it lies and how strong the change is (0 to 1).
    struct OnsetRecord {
        std::int32_t position = 0;  ///< frames from the first frame fed
        float transitionEnergy = 0.0f;
    };
    /// Makes a kit for `sampleRate` Hz and `channelCount` channels; writes 0 to `error` on
    /// success, else an error code (and returns null).
    using Factory = std::function<std::unique_ptr<DJBeatTrackingKit>(
        std::int32_t sampleRate, std::int32_t channelCount, std::int32_t version, float creationValue,
        std::int32_t& error)>;

    static constexpr std::int32_t kErrorIndexOutOfRange = 5000003;

    virtual ~DJBeatTrackingKit() = default;

    /// Forgets the audio fed so far, so that the instance can start a new track.
    virtual void reset() = 0;
    virtual void setOptionFlag(std::int32_t flag) = 0;
    /// Consumes `frames` frames of one float array per channel.
    virtual void process(const float* const* channels, std::int32_t frames) = 0;
    /// True once a first tempo estimate exists.
    virtual bool initialEstimateReady() const = 0;
    /// The early tempo estimate, beats per minute.
    virtual float initialEstimate() const = 0;
    /// Takes all audio fed into account.
    virtual std::int32_t flush(std::int32_t flag) = 0;
    /// The onsets found, in order.
    virtual std::int32_t onsets(std::vector<OnsetRecord>& records) = 0;
    /// A tempo the next grid computation favours, beats per minute.
    virtual void setTempoHint(float bpm) = 0;
    /// Computes the beat grid; with `useFixedStart` a beat falls on `fixedStart` (frames).
    virtual std::int32_t computeGrid(std::int32_t fixedStart, bool useFixedStart) = 0;
    virtual float overallTempo(std::int32_t tempoMode) const = 0;
    virtual std::int32_t timeSignature(std::int32_t tempoMode) const = 0;
    virtual std::int32_t beatCount(std::int32_t tempoMode) const = 0;
    /// The index of the first downbeat for `timeSignature`.
    virtual std::int32_t firstDownbeat(std::int32_t timeSignature, std::int32_t tempoMode) const = 0;
    /// Fills `record` with beat `index`; kErrorIndexOutOfRange past the last.
    virtual std::int32_t beatAtIndex(BeatRecord& record, std::int32_t index, std::int32_t tempoMode) const = 0;
};
