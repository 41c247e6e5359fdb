/*
 * Runs the detection function over a stretch's context hops and then its own, keeping values for
 * the own hops alone, after the hops have been appended and the next stretch has copied its
 * context from the end.
 */
#include "Classes/tracks/DJDetectionStretch.h"

#include "Classes/tracks/DJBroadbandDetection.h"

#include <algorithm>
#include <cassert>

namespace {

// A bin counts where its power rose by more than this since the hop before.
constexpr double kDbRise = 3.0;

}  // namespace

DJDetectionStretch::DJDetectionStretch(std::uint32_t step, std::size_t firstHop, std::vector<float> samples)
    : m_step(step), m_firstHop(firstHop), m_contextHops(samples.size() / step), m_samples(std::move(samples))
{
    assert(m_samples.size() == m_contextHops * step);
    assert(m_contextHops == std::min(kContextHops, firstHop));
}

void DJDetectionStretch::append(const float* hop)
{
    m_samples.insert(m_samples.end(), hop, hop + m_step);
    ++m_hopCount;
}

void DJDetectionStretch::appendContextForNext(std::vector<float>& samples) const
{
    // Fewer hops than that exist only near the track's start: after a first stretch of one hop,
    // one hop is handed on, and the next stretch's firstHop of 1 expects just that.
    const std::size_t count = std::min(m_samples.size(), kContextHops * m_step);
    samples.insert(samples.end(), m_samples.end() - static_cast<std::ptrdiff_t>(count), m_samples.end());
}

void DJDetectionStretch::analyse()
{
    const std::size_t hops = m_contextHops + m_hopCount;
    m_detectionValues.clear();
    m_detectionValues.reserve(m_hopCount);

    DJBroadbandDetection detectionFunction(m_step * 2, m_step, kDbRise);
    std::vector<double> frame(m_step * 2, 0.0);  // the hop before and this one
    for (std::size_t hop = 0; hop < hops; ++hop) {
        const float* samples = m_samples.data() + hop * m_step;
        std::copy(frame.begin() + m_step, frame.end(), frame.begin());
        std::copy(samples, samples + m_step, frame.begin() + m_step);
        const double value = detectionFunction.process(frame.data());
        // Values of context hops are dropped: those hops only fill the frame, which starts out
        // silent, and the detector's memory of the spectrum before.
        if (hop >= m_contextHops)
            m_detectionValues.push_back(value);
    }
}
