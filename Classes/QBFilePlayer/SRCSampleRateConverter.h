#pragma once
#include "Classes/QBFilePlayer/QBAudioInputDataDelegate.h"
#include "Classes/QBFilePlayer/QBSampleRateConversion.h"
#include "Classes/dsp/VarispeedResampler.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/StreamFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

/// A stereo sample-rate converter over two single-channel varispeed resamplers, pulling its
/// input from a delegate. Each call runs in the mode the delegate asks for: offline, streaming
/// straight on from the last call; or real-time, restarting on the grid where input and
/// output frames coincide (output frame k × output step is input frame k × input step), so a
/// block at any position comes out the same after a seek, without drift. Equal rates copy the
/// input through. Every buffer is sized at creation; a call allocates nothing. Owned by its
/// reader; one thread at a time.
class SRCSampleRateConverter final : public QBSampleRateConversion {
public:
    static constexpr std::int32_t kDefaultQuality = 3;

    /// A converter from `inputFormat`'s rate to `outputFormat`'s for calls of at most
    /// `maxFramesToConvert` frames; null (after a log line) for a rate that is not a positive
    /// whole number, a quality outside 1–120 or no frames.
    static std::unique_ptr<SRCSampleRateConverter> make(const platform::StreamFormat& inputFormat,
                                                        const platform::StreamFormat& outputFormat,
                                                        std::uint32_t maxFramesToConvert,
                                                        QBAudioInputDataDelegate& delegate,
                                                        std::int32_t quality = kDefaultQuality);
    SRCSampleRateConverter(std::uint32_t inputRate, std::uint32_t outputRate, std::uint32_t maxFramesToConvert,
                           QBAudioInputDataDelegate& delegate);

    /// Fills exactly `numFrames` frames (at most the maximum) of a two-channel buffer; false,
    /// after a log line, when the input cannot be positioned or sized.
    bool convertIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames) override;
    float resamplingRateRatio() const override { return float(double(m_outputSampleRate) / double(m_inputSampleRate)); }
    /// Forgets the input held for offline streaming.
    void reset() override;

    /// Input and output frames from one grid point to the next.
    std::uint32_t inputStep() const noexcept { return m_inputStep; }
    std::uint32_t outputStep() const noexcept { return m_outputStep; }
    /// Output frames after a restart that the resamplers' warm-up spoils.
    std::uint32_t spoiledStart() const noexcept { return m_nrOfResamplingFramesError; }
    /// The real-time block for a call of `frames` at output frame `current`: its first output
    /// frame and its length, both on the grid.
    struct Block {
        std::int64_t start = 0;
        std::uint32_t frames = 0;
    };
    Block realTimeBlock(std::int64_t current, std::uint32_t frames) const noexcept;

private:
    bool convertOffline(platform::AudioBuffers& buffer, std::uint32_t numFrames);
    bool convertRealTime(platform::AudioBuffers& buffer, std::uint32_t numFrames);
    /// Pulls `inputFrames` frames and resamples them into `outputFrames` frames at `left` and
    /// `right`; false after a log line when the count is 0 or too large.
    bool pullAndResample(std::uint32_t inputFrames, float* left, float* right, std::uint32_t outputFrames);
    std::uint32_t inputFramesNeeded(std::uint32_t outputFrames) const noexcept;

    std::optional<VarispeedResampler> pResampleInstance0;   // none at equal rates
    std::optional<VarispeedResampler> pResampleInstance1;
    std::uint32_t m_inputSampleRate;
    std::uint32_t m_outputSampleRate;
    std::uint32_t m_maxFrames;
    QBAudioInputDataDelegate& m_delegate;
    std::uint32_t iMaxNumInputSamples = 0;
    std::uint32_t m_inputStep = 1;
    std::uint32_t m_outputStep = 1;
    std::uint32_t m_nrOfResamplingFramesError = 0;
    platform::AudioBufferStorage m_pullAudioBufferList;
    std::vector<float> m_outAudioBuffer[2];
};
