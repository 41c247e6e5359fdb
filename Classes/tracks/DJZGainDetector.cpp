#include "Classes/tracks/DJZGainDetector.h"

#include "Classes/tracks/DJEBUR128LoudnessMeter.h"
#include "Platform/Foundation/Log.h"

#include <cfloat>
#include <cmath>

namespace {

// What a meter reports for digital silence: the power floor of single precision.
const float kSilenceLoudness = static_cast<float>(10.0 * std::log10(static_cast<double>(FLT_MIN)) - 0.691);

std::unique_ptr<QBProcessing> makeDetector(const QBProcessingSetup& setup)
{
    return std::make_unique<DJZGainDetector>(setup);
}

}  // namespace

// The loudness of what the file holds: the analysis stream's band ends at 11 kHz, and a track
// with much above that would measure up to a few tenths of a unit too quiet there.
const QBProcessingClass DJZGainDetector::kClass{"DJZGainDetector", "newGainInfo", 1, &makeDetector, nullptr, nullptr,
                                                true};

DJZGainDetector::DJZGainDetector(const QBProcessingSetup& setup, DJLoudnessMeter::Factory meterFactory)
    : m_sampleRate(setup.format.sampleRate > 0.0 ? setup.format.sampleRate : 22050.0)
{
    if (!meterFactory)
        meterFactory = &DJEBUR128LoudnessMeter::create;
    if (static_cast<double>(setup.totalFrameCount) <= m_sampleRate / 10.0) {
        platform::log("gain not enough frames");
        m_errorOccured = true;
    } else {
        std::int32_t error = 0;
        m_meter = meterFactory(static_cast<std::int32_t>(m_sampleRate), static_cast<std::int32_t>(setup.format.channelCount),
                               setup.totalFrameCount, static_cast<std::int32_t>(setup.maxFramesPerSlice), error);
        if (error != 0 || !m_meter) {
            m_meter.reset();
            m_errorOccured = true;
        }
    }
}

DJZGainDetector::~DJZGainDetector() = default;

// Every block of the track reaches the meter. Measuring only every other ten seconds, as a
// phone would to save time, gives the loudness of half of it, and the first six minutes alone
// those of a long track's start: intros, breakdowns and quiet endings put either up to two
// thirds of a unit away from the track's own, more than the automatic gain may be off.
platform::ValueDictionary DJZGainDetector::processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                                  std::uint32_t numFrames)
{
    if (m_meter && buffer.count() == 1 && buffer[0].channelCount > 1) {
        // The file's own frames come interleaved, as the meter takes them.
        m_meter->processInterleaved(buffer.channel(0), static_cast<std::int32_t>(numFrames));
        m_measuredFrames += numFrames;
    } else if (m_meter) {
        const float* channels[platform::AudioBuffers::kMaxBuffers] = {};
        for (std::uint32_t c = 0; c < buffer.count(); ++c)
            channels[c] = buffer.channel(c);
        m_meter->process(channels, static_cast<std::int32_t>(numFrames));
        m_measuredFrames += numFrames;
    }
    return {};
}

bool DJZGainDetector::finishProcessing()
{
    if (!m_meter)
        return false;
    m_programmeLoudness = m_meter->programmeLoudness();
    m_loudnessRange = m_meter->loudnessRange();
    // Silence measures as minus infinity (or the meter's floor): no gain can be derived.
    if (!std::isfinite(m_programmeLoudness) || m_programmeLoudness == kInvalidLoudness ||
        m_programmeLoudness == kSilenceLoudness) {
        m_errorOccured = true;
        platform::log("Gain invalid LUFS");
        if (!std::isfinite(m_programmeLoudness))
            m_programmeLoudness = kInvalidLoudness;
    }
    if (!std::isfinite(m_loudnessRange))
        m_loudnessRange = 0.0f;
    return !m_errorOccured;
}

platform::ValueDictionary DJZGainDetector::analyzeInfo() const
{
    platform::ValueDictionary info{{"AutoTitleGain", m_programmeLoudness},
                                   {"AutoTitleGainLoudnessRange", m_loudnessRange}};
    if (m_errorOccured)
        info["errorOccured"] = true;
    return info;
}
