#pragma once
#include "Classes/tracks/DJBeatTrackingKit.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qbtest {

/// A beat-tracking kit that answers what its script says and records what it was asked,
/// so that tests drive the tempo analysis' own rules. The script outlives the kits made.
class FakeBeatTrackingKit final : public DJBeatTrackingKit {
public:
    struct Script {
        // What the kit answers.
        std::int32_t creationError = 0;
        float initialEstimate = 0.0f;
        std::int32_t flushError = 0;
        std::int32_t onsetsError = 0;
        std::vector<OnsetRecord> onsets;
        std::int32_t gridError = 0;
        float tempo = 120.0f;
        /// Time signatures of the first and later grid computations.
        std::int32_t timeSignature = 8;
        std::int32_t timeSignatureAfterHint = 8;
        float tempoAfterHint = 0.0f;
        std::vector<std::int32_t> beats;
        std::int32_t firstDownbeat = 0;
        std::int32_t beatErrorAtIndex = -1;
        // What the kit was asked.
        std::int32_t kitsMade = 0;
        std::int32_t resets = 0;
        std::int32_t optionFlag = 0;
        std::int64_t framesProcessed = 0;
        std::vector<float> tempoHints;
        std::vector<std::int32_t> gridStarts;
        std::vector<bool> gridStartUsed;
    };

    /// A factory whose kits follow `script`.
    static Factory factory(std::shared_ptr<Script> script);

    explicit FakeBeatTrackingKit(std::shared_ptr<Script> script) : _script(std::move(script)) {}

    void reset() override { ++_script->resets; }
    void setOptionFlag(std::int32_t flag) override { _script->optionFlag = flag; }
    void process(const float* const* channels, std::int32_t frames) override;
    bool initialEstimateReady() const override { return _script->initialEstimate > 0.0f; }
    float initialEstimate() const override { return _script->initialEstimate; }
    std::int32_t flush(std::int32_t) override { return _script->flushError; }
    std::int32_t onsets(std::vector<OnsetRecord>& records) override;
    void setTempoHint(float bpm) override;
    std::int32_t computeGrid(std::int32_t fixedStart, bool useFixedStart) override;
    float overallTempo(std::int32_t) const override { return _tempo; }
    std::int32_t timeSignature(std::int32_t) const override { return _timeSignature; }
    std::int32_t beatCount(std::int32_t) const override { return static_cast<std::int32_t>(_script->beats.size()); }
    std::int32_t firstDownbeat(std::int32_t, std::int32_t) const override { return _script->firstDownbeat; }
    std::int32_t beatAtIndex(BeatRecord& record, std::int32_t index, std::int32_t) const override;

private:
    std::shared_ptr<Script> _script;
    float _tempo = 0.0f;
    std::int32_t _timeSignature = 0;
    std::int32_t _grids = 0;
};

}  // namespace qbtest
