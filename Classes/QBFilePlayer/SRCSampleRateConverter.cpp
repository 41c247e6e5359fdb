/*
 * Converts stereo audio between two whole-number rates, pulling input from a delegate and running
 * each channel through its own resampler. The factory checks the request, and the constructor
 * derives the grid steps and sizes the buffers that later calls rely on. Each conversion then asks
 * the delegate for its mode. Offline calls continue from the state the resamplers hold, while
 * real-time calls clear that state, move the delegate to a grid point, convert a larger block and
 * copy out the part wanted. Both paths meet in one pull step, which turns missing input into
 * silence.
 */
#include "Classes/QBFilePlayer/SRCSampleRateConverter.h"

#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr std::int32_t kMinQuality = 1;
constexpr std::int32_t kMaxQuality = 120;

// Accepts 44100.0 but not 44100.5, because the grid steps come from an integer gcd. The negated
// comparison also turns away NaN, for which every ordinary comparison is false, and the upper
// limit turns away infinity before the cast.
std::optional<std::uint32_t> wholeRate(double rate) noexcept
{
    if (!(rate >= 1.0) || rate > 1e7 || rate != std::floor(rate)) return std::nullopt;
    return std::uint32_t(rate);
}

}  // namespace

std::unique_ptr<SRCSampleRateConverter> SRCSampleRateConverter::make(const platform::StreamFormat& inputFormat,
                                                                     const platform::StreamFormat& outputFormat,
                                                                     std::uint32_t maxFramesToConvert,
                                                                     QBAudioInputDataDelegate& delegate,
                                                                     std::int32_t quality)
{
    const auto input = wholeRate(inputFormat.sampleRate);
    const auto output = wholeRate(outputFormat.sampleRate);
    if (!input || !output || maxFramesToConvert == 0 || quality < kMinQuality || quality > kMaxQuality) {
        platform::log("ERROR creating sample rate converter: %f Hz to %f Hz, quality %d", inputFormat.sampleRate,
                      outputFormat.sampleRate, quality);
        return nullptr;
    }
    return std::make_unique<SRCSampleRateConverter>(*input, *output, maxFramesToConvert, delegate);
}

SRCSampleRateConverter::SRCSampleRateConverter(std::uint32_t inputRate, std::uint32_t outputRate,
                                               std::uint32_t maxFramesToConvert, QBAudioInputDataDelegate& delegate)
    : m_inputSampleRate(inputRate), m_outputSampleRate(outputRate), m_maxFrames(maxFramesToConvert), m_delegate(delegate)
{
    // Dividing by the gcd gives the shortest distance at which both rates meet on whole frames.
    // For 44100 Hz to 48000 Hz the gcd is 300, so 147 input frames span exactly 160 output frames.
    const std::uint32_t g = std::gcd(inputRate, outputRate);
    m_inputStep = inputRate / g;
    m_outputStep = outputRate / g;
    // Rounds the ratio up in 64 bits: 48000 Hz to 44100 Hz gives 92099 / 44100 = 2, and 44100 Hz
    // to 48000 Hz gives 1.
    const auto ceilRatio = std::uint32_t((std::uint64_t(inputRate) + outputRate - 1) / outputRate);
    // Room for the largest real-time block (the call, the warm-up and a grid step either side)
    // as well as for the usual two calls' worth.
    const std::uint32_t warmUp = inputRate == outputRate ? 0 : 2 * VarispeedResampler::kLookaheadFrames;
    const std::uint64_t largestBlock = std::uint64_t(maxFramesToConvert) + warmUp + 3ull * m_outputStep;
    const std::uint64_t largestInput =
        largestBlock * inputRate / outputRate + 2ull * VarispeedResampler::kLookaheadFrames + 2;
    iMaxNumInputSamples = std::uint32_t(std::max<std::uint64_t>(2ull * maxFramesToConvert * ceilRatio, largestInput));
    m_pullAudioBufferList = platform::AudioBufferStorage(2, iMaxNumInputSamples);
    if (inputRate != outputRate) {
        pResampleInstance0.emplace(iMaxNumInputSamples);
        pResampleInstance1.emplace(iMaxNumInputSamples);
        // The warm-up: what one grid step takes beyond its own input.
        const std::uint32_t i0 = pResampleInstance0->inputFramesNeeded(m_outputStep, inputRate, outputRate);
        // The comparison keeps the unsigned subtraction from wrapping. If a step of 147 frames
        // needed 163, the excess of 16 would be doubled to 32 spoiled frames.
        m_nrOfResamplingFramesError = i0 > m_inputStep ? 2 * (i0 - m_inputStep) : 0;
    }
    // The extra frames matter at the file's start, where convertRealTime zeroes the whole spoiled
    // length whatever the block's size. At equal rates that length stays 0.
    for (auto& channel : m_outAudioBuffer) channel.assign(std::size_t(largestBlock) + m_nrOfResamplingFramesError, 0.0f);
}

void SRCSampleRateConverter::reset()
{
    if (pResampleInstance0) pResampleInstance0->reset();
    if (pResampleInstance1) pResampleInstance1->reset();
}

// With resamplers present the answer may depend on the input they already hold, so ask after any
// reset and directly before the pull it is meant for.
std::uint32_t SRCSampleRateConverter::inputFramesNeeded(std::uint32_t outputFrames) const noexcept
{
    if (!pResampleInstance0) return outputFrames;
    return pResampleInstance0->inputFramesNeeded(outputFrames, m_inputSampleRate, m_outputSampleRate);
}

SRCSampleRateConverter::Block SRCSampleRateConverter::realTimeBlock(std::int64_t current, std::uint32_t frames) const noexcept
{
    const std::int64_t step = m_outputStep;
    // Starts early enough for the spoiled frames to fall before the call, but never below frame 0.
    // With a step of 160, 32 spoiled frames and a call for 512 frames at 1000, this gives 968,
    // which rounds down to a start of 960.
    const std::int64_t from = std::max<std::int64_t>(current - m_nrOfResamplingFramesError, 0);
    const std::int64_t start = from / step * step;
    const std::int64_t last = current + frames;
    // Continuing that example, the call ends at 1512 and the block at 1600, so it is 640 frames
    // long. A call ending exactly on 1600 would run on to 1760.
    const std::int64_t end = (last / step + 1) * step;   // the first grid point above the call's end
    return {start, std::uint32_t(end - start)};
}

bool SRCSampleRateConverter::pullAndResample(std::uint32_t inputFrames, float* left, float* right,
                                             std::uint32_t outputFrames)
{
    if (inputFrames == 0 || inputFrames > iMaxNumInputSamples) {
        platform::log("ERROR numInputFrames: %u", inputFrames);
        return false;
    }
    platform::AudioBuffers pulled = m_pullAudioBufferList.sized(inputFrames);
    std::uint32_t given = inputFrames;
    // A delegate that fails counts as having given nothing, so the caller gets silence and a true
    // result. The count is then capped, since the delegate can change it, and the unfilled tail is
    // zeroed so that no samples of an earlier pull remain.
    if (!m_delegate.provideAudioInputIntoBuffer(pulled, given)) given = 0;
    given = std::min(given, inputFrames);
    if (given < inputFrames) DJAudioBufferZeroFromFrame(pulled, given);
    if (!pResampleInstance0) {
        // At equal rates inputFramesNeeded returns the output count itself, so the pulled buffer
        // holds as many frames as are copied here.
        std::copy_n(pulled.channel(0), outputFrames, left);
        std::copy_n(pulled.channel(1), outputFrames, right);
        return true;
    }
    pResampleInstance0->process(pulled.channel(0), inputFrames, left, outputFrames, m_inputSampleRate, m_outputSampleRate);
    pResampleInstance1->process(pulled.channel(1), inputFrames, right, outputFrames, m_inputSampleRate, m_outputSampleRate);
    return true;
}

bool SRCSampleRateConverter::convertIntoBuffer(platform::AudioBuffers& buffer, std::uint32_t& numFrames)
{
    if (buffer.count() < 2 || numFrames > m_maxFrames || buffer[0].sampleCount() < numFrames ||
        buffer[1].sampleCount() < numFrames) {
        platform::log("ERROR numInputFrames: %u", numFrames);
        return false;
    }
    // The mode is asked for on every call, so it may change between two calls without rebuilding
    // the converter.
    return m_delegate.isOfflineAudio() ? convertOffline(buffer, numFrames) : convertRealTime(buffer, numFrames);
}

bool SRCSampleRateConverter::convertOffline(platform::AudioBuffers& buffer, std::uint32_t numFrames)
{
    return pullAndResample(inputFramesNeeded(numFrames), buffer.channel(0), buffer.channel(1), numFrames);
}

bool SRCSampleRateConverter::convertRealTime(platform::AudioBuffers& buffer, std::uint32_t numFrames)
{
    const std::int64_t current = std::max<std::int64_t>(m_delegate.currentFrame(), 0);
    const Block block = realTimeBlock(current, numFrames);
    reset();   // the block starts afresh on the grid
    // The division is exact because the start is a multiple of the output step: 960 / 160 × 147 =
    // input frame 882.
    const std::int64_t inputStart = block.start / m_outputStep * m_inputStep;
    if (!m_delegate.setCurrentFrameUsingInputSampleRate(inputStart, true)) {
        platform::log("ERROR could ot set current frame");
        return false;
    }
    float* left = m_outAudioBuffer[0].data();
    float* right = m_outAudioBuffer[1].data();
    if (!pullAndResample(inputFramesNeeded(block.frames), left, right, block.frames)) return false;
    if (current < std::int64_t(m_nrOfResamplingFramesError)) {
        // The file's very start has no warm-up before it.
        std::fill_n(left, m_nrOfResamplingFramesError, 0.0f);
        std::fill_n(right, m_nrOfResamplingFramesError, 0.0f);
    }
    // Skips the warm-up and the rounding to the grid; in the example above, 1000 - 960 = 40
    // frames.
    const std::size_t offset = std::size_t(current - block.start);
    std::copy_n(left + offset, numFrames, buffer.channel(0));
    std::copy_n(right + offset, numFrames, buffer.channel(1));
    // The pull covered the whole block, so the position is set to the end of the call itself, this
    // time in output frames. The next real-time call takes its start from there.
    if (!m_delegate.setCurrentFrameUsingInputSampleRate(current + numFrames, false)) {
        platform::log("ERROR could not set current frame");
        return false;
    }
    return true;
}
