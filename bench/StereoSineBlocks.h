#pragma once
#include "Platform/Audio/AudioBuffers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quibbench {

/// A second of a 220 Hz sine cut into blocks and copied into two channel buffers before each
/// render call, as a deck's chain receives it; long enough that no effect settles into silence.
class StereoSineBlocks {
public:
    static constexpr double kSampleRateHz = 44100.0;

    explicit StereoSineBlocks(std::uint32_t blockFrames)
        : m_blockFrames(blockFrames), m_blocks(std::size_t(kSampleRateHz) / blockFrames),
          m_source(std::size_t(blockFrames) * m_blocks), m_left(blockFrames), m_right(blockFrames)
    {
        for (std::size_t i = 0; i < m_source.size(); ++i)
            m_source[i] = 0.4f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 220.0 * double(i) / kSampleRateHz));
        m_buffers.setCount(2);
        m_buffers[0] = {1, blockFrames * 4, m_left.data()};
        m_buffers[1] = {1, blockFrames * 4, m_right.data()};
    }

    /// Fills both channels with the next block and answers the buffers to render in place.
    platform::AudioBuffers& nextBlock()
    {
        const float* from = m_source.data() + (m_next++ % m_blocks) * m_blockFrames;
        std::copy(from, from + m_blockFrames, m_left.begin());
        std::copy(from, from + m_blockFrames, m_right.begin());
        return m_buffers;
    }

    /// Keeps the rendered samples alive for the optimiser.
    void keep()
    {
        benchmark::DoNotOptimize(m_left.data());
        benchmark::DoNotOptimize(m_right.data());
    }

    /// "xRealTime": seconds of audio rendered per second of CPU.
    void reportRealTimeFactor(benchmark::State& state) const
    {
        state.counters["xRealTime"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * m_blockFrames / kSampleRateHz, benchmark::Counter::kIsRate);
    }

private:
    std::uint32_t m_blockFrames;
    std::size_t m_blocks;
    std::vector<float> m_source;
    std::vector<float> m_left;
    std::vector<float> m_right;
    platform::AudioBuffers m_buffers;
    std::size_t m_next = 0;
};

}  // namespace quibbench
