#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace platform {

/// The reverb effect unit: a feedback delay network of eight lines (lengths between 44 and
/// 66 ms, mutually prime) mixed through a Householder matrix, each line's loop gain set from
/// the decay time and darkened by a one-pole low-pass at the damping frequency. The left input
/// feeds the even lines and the right the odd ones; the left output sums the even lines and the
/// right the odd ones, with alternating signs. The output mixes the dry input and the reverb by
/// the mix parameter. One input and one output element of one or two channels each (the same
/// count); it pulls its input through whatever feeds input 0 and, when the output list it is
/// given has no data pointers, points them at buffers of its own. Owned by its user; set up on
/// the main thread; rendered and reset on the render thread (reset is wait-free).
class PLATFORM_API ReverbProcessor final : public AudioProcessor {
public:
    /// Parameters (global scope, element 0).
    enum Parameter : std::uint32_t {
        kDryWetMix = 0,             ///< share of the reverb in the output, %, 0..100 (default 30)
        kDecayTime = 1,             ///< time the tail takes to fall by 60 dB, s, 0.2..10 (default 2.2)
        kHighFrequencyDamping = 2,  ///< corner of the loops' low-pass, Hz, 1000..20000 (default 6000)
    };
    static constexpr std::uint32_t kLineCount = 8;

    ReverbProcessor();

    Status setParameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float value) override;
    Status parameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float& value) const override;

    /// Empties the lines: the next render starts from silence. Wait-free; render thread too.
    Status reset() override;

protected:
    Status didInitialize() override;
    void willUninitialize() override;
    bool acceptsFormat(AudioScope scope, std::uint32_t element, const StreamFormat& format) const override;
    QB_REALTIME Status process(std::uint32_t& flags, const RenderTime& time, std::uint32_t bus, std::uint32_t frames,
                               AudioBuffers& io) noexcept override;

private:
    struct Line {
        std::vector<float> samples;
        std::uint32_t position = 0;
        float lowPass = 0.0f;
    };
    /// The render side's coefficients and the parameter values they were computed for (none at first).
    struct Coefficients {
        float decaySeconds = -1.0f;
        float dampingHz = -1.0f;
        float damping = 0.0f;
        std::array<float, kLineCount> loopGain{};
    };
    QB_REALTIME void run(const AudioBuffers& input, AudioBuffers& output, std::uint32_t frames) noexcept;

    std::atomic<float> _mixPercent{30.0f};
    std::atomic<float> _decaySeconds{2.2f};
    std::atomic<float> _dampingHz{6000.0f};
    std::array<Line, kLineCount> _lines;
    AudioBufferStorage _input;
    AudioBufferStorage _output;
    Coefficients _coefficients;
    double _sampleRate = 44100.0;
};

}  // namespace platform
