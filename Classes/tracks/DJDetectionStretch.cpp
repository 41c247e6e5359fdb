#include "Classes/tracks/DJDetectionStretch.h"

#include <aubio/aubio.h>
#include <qm-dsp/dsp/onsets/DetectionFunction.h>

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>

namespace {

struct AubioOnsetDeleter {
    void operator()(aubio_onset_t* onset) const { del_aubio_onset(onset); }
};
struct FvecDeleter {
    void operator()(fvec_t* vector) const { del_fvec(vector); }
};

DFConfig detectionConfig(std::uint32_t step)
{
    DFConfig config{};
    config.stepSize = step;
    config.frameLength = step * 2;
    config.DFType = DF_BROADBAND;
    config.dbRise = 3.0;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1.0;
    config.whiteningFloor = -1.0;
    return config;
}

}  // namespace

DJDetectionStretch::DJDetectionStretch(std::uint32_t step, std::int32_t sampleRate, std::size_t firstHop,
                                       std::vector<float> samples)
    : m_step(step), m_sampleRate(sampleRate), m_firstHop(firstHop), m_contextHops(samples.size() / step),
      m_samples(std::move(samples))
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
    const std::size_t count = std::min(m_samples.size(), kContextHops * m_step);
    samples.insert(samples.end(), m_samples.end() - static_cast<std::ptrdiff_t>(count), m_samples.end());
}

void DJDetectionStretch::analyse()
{
    const std::size_t hops = m_contextHops + m_hopCount;
    m_detectionValues.clear();
    m_detectionValues.reserve(m_hopCount);
    m_onsets.clear();

    DetectionFunction detectionFunction(detectionConfig(m_step));
    std::vector<double> frame(m_step * 2, 0.0);  // the hop before and this one
    std::unique_ptr<aubio_onset_t, AubioOnsetDeleter> detector(
        new_aubio_onset("energy", m_step * 4, m_step, static_cast<uint_t>(m_sampleRate)));
    std::unique_ptr<fvec_t, FvecDeleter> input(new_fvec(m_step));
    std::unique_ptr<fvec_t, FvecDeleter> output(new_fvec(1));
    // The detector counts frames from the first sample it hears: the context's.
    const auto streamStart = static_cast<std::int64_t>((m_firstHop - m_contextHops) * m_step);
    if (detector) {
        m_minimumGap = aubio_onset_get_minioi(detector.get());
        if (streamStart > 0)
            aubio_onset_set_minioi(detector.get(), 0);
    }

    for (std::size_t hop = 0; hop < hops; ++hop) {
        const float* samples = m_samples.data() + hop * m_step;
        const bool own = hop >= m_contextHops;
        std::copy(frame.begin() + m_step, frame.end(), frame.begin());
        std::copy(samples, samples + m_step, frame.begin() + m_step);
        const double value = detectionFunction.processTimeDomain(frame.data());
        if (own)
            m_detectionValues.push_back(value);
        if (!detector)
            continue;
        std::copy(samples, samples + m_step, input->data);
        aubio_onset_do(detector.get(), input.get(), output.get());
        if (own && output->data[0] != 0.0f) {
            const std::int64_t position = streamStart + static_cast<std::int64_t>(aubio_onset_get_last(detector.get()));
            m_onsets.push_back({static_cast<std::int32_t>(std::min<std::int64_t>(position, std::numeric_limits<std::int32_t>::max())),
                                aubio_onset_get_descriptor(detector.get())});
        }
    }
}

void DJDetectionStretch::appendOnsetsTo(std::vector<DJBeatTrackingKit::OnsetRecord>& onsets) const
{
    for (const DJBeatTrackingKit::OnsetRecord& onset : m_onsets) {
        if (!onsets.empty() && static_cast<std::int64_t>(onsets.back().position) + m_minimumGap >= onset.position)
            continue;
        onsets.push_back(onset);
    }
}
