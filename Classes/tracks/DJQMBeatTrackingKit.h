#pragma once
#include "Classes/tracks/DJBeatTrackingKit.h"

#include <memory>

/// The beat-tracking kit over the installed signal-processing libraries: qm-dsp's detection
/// function, tempo tracker and downbeat finder give the grid, its peak picker the onsets
/// (DJOnsetPicker), aubio the early tempo estimate. The grid is the straight line fitted
/// through the tracked beats, so its tempo is exact to a few hundredths of a beat per minute
/// on steady music. One analysis thread at a time; the detection values, the downbeat
/// finder's feed, the tracker's periods and beats and the fitter's measures are computed on
/// worker threads of the kit's own (DJAnalysisWorkers), which it joins when it is destroyed.
class DJQMBeatTrackingKit final : public DJBeatTrackingKit {
public:
    /// The factory the tempo analysis uses by default.
    static std::unique_ptr<DJBeatTrackingKit> create(std::int32_t sampleRate, std::int32_t channelCount,
                                                     std::int32_t version, float creationValue,
                                                     std::int32_t& error);
    ~DJQMBeatTrackingKit() override;

    void reset() override;
    void setOptionFlag(std::int32_t flag) override;
    void process(const float* const* channels, std::int32_t frames) override;
    bool initialEstimateReady() const override;
    float initialEstimate() const override;
    std::int32_t flush(std::int32_t flag) override;
    std::int32_t onsets(std::vector<OnsetRecord>& records) override;
    void setTempoHint(float bpm) override;
    std::int32_t computeGrid(std::int32_t fixedStart, bool useFixedStart) override;
    float overallTempo(std::int32_t tempoMode) const override;
    std::int32_t timeSignature(std::int32_t tempoMode) const override;
    std::int32_t beatCount(std::int32_t tempoMode) const override;
    std::int32_t firstDownbeat(std::int32_t timeSignature, std::int32_t tempoMode) const override;
    std::int32_t beatAtIndex(BeatRecord& record, std::int32_t index, std::int32_t tempoMode) const override;

    /// Error codes of `create`.
    static constexpr std::int32_t kErrorUnsupportedFormat = 1;
    static constexpr std::int32_t kErrorLibrary = 2;

private:
    struct Impl;  // the libraries' objects
    explicit DJQMBeatTrackingKit(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
