#pragma once
#include <cstdint>
#include <vector>

namespace qbtools {

/// What the analysis libraries find on their own, without the program's layer over them: the
/// yardstick the program's tempo and key are held against. Mono audio, any rate; one thread
/// at a time (the key finder's profiles are process-wide).
struct ReferenceAnalysis {
    /// qm-dsp's beat tracker over its complex-domain detection function: the tempo of the beats
    /// it follows (the line through them, where it keeps to their median interval, else 60
    /// over that interval), 0 without beats.
    static double qmTempo(const std::vector<float>& mono, double sampleRate);
    /// aubio's tempo tracker: the tempo of its beats, read as qm-dsp's are; 0 without beats.
    static double aubioTempo(const std::vector<float>& mono, double sampleRate);
    /// qm-dsp's key finder over the whole track: the key it names most often, in the
    /// program's numbering (even: majors from C; odd: minors from A), -1 without any.
    static std::int32_t qmKey(const std::vector<float>& mono, double sampleRate);
    /// qm-dsp's broadband detection function (bins rising by more than 3 dB) over hops of
    /// `step` samples, each frame the hop before and the hop (silence before the start): one
    /// value per whole hop.
    static std::vector<double> qmBroadbandValues(const std::vector<float>& mono, unsigned int step);
    /// qm-dsp's downbeat finder's own decimation of the whole hops of `step` samples by
    /// `factor`, as it buffers them for finding downbeats.
    static std::vector<float> qmDownBeatAudio(const std::vector<float>& mono, unsigned int step, unsigned int factor);
};

}  // namespace qbtools
