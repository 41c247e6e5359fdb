/*
 * Limits rendered audio in place from a render notification attached to an audio unit. Setup
 * builds a fresh pair of stereo limiters off to the side and swaps it in whole, while each render
 * cycle borrows the current pair, so configuration and rendering share only that pointer and a few
 * flags. The notification reaches the processing step after the unit has rendered, and with no
 * pair installed the buffers pass through untouched.
 */
#include "Classes/audio/QBLimiter.h"

#include "Platform/Audio/RenderFlags.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

const platform::ClassInfo& QBLimiter::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBLimiter>("QBLimiter", platform::Object::staticClassInfo())
                                 .property(kEnabled, &QBLimiter::enabled, &QBLimiter::setEnabled)
                                 .property(kMultiChannelOutput, &QBLimiter::multiChannelOutput,
                                           &QBLimiter::setMultiChannelOutput)
                                 .property(kUseSplitOutput, &QBLimiter::useSplitOutput, &QBLimiter::setUseSplitOutput);
    return info;
}

platform::Ref<QBLimiter> QBLimiter::limiterWithFormat(const platform::StreamFormat& format, std::uint32_t)
{
    auto limiter = platform::make<QBLimiter>();
    if (!limiter->setupWithFormat(format)) return {};
    return limiter;
}

QBLimiter::QBLimiter() = default;

QBLimiter::~QBLimiter() { destroy(); }   // waits for a render cycle that may still hold the limiters

bool QBLimiter::setupWithFormat(const platform::StreamFormat& format)
{
    // Written as a negated comparison so that a NaN rate is rejected along with zero and negative
    // ones.
    if (!(format.sampleRate > 0.0)) return false;
    StereoPeakLimiter::Settings settings;
    settings.sampleRate = format.sampleRate;
    settings.thresholdDecibels = kThresholdDecibels;
    settings.attackSeconds = kAttackSeconds;
    settings.releaseSeconds = kReleaseSeconds;
    auto next = std::make_unique<Instances>(settings);
    // Linking is set before the swap, so the render thread never meets a new main pair with the
    // wrong mode.
    next->pair[0].setLinked(!m_useSplitOutput);
    m_instances.replace(std::move(next));
    return true;
}

void QBLimiter::setRenderFormat(const platform::StreamFormat& format)
{
    // A format without a usable rate drops the old pair, whose time constants were computed for
    // another rate.
    if (!setupWithFormat(format)) destroy();
}

void QBLimiter::destroy() { m_instances.replace(nullptr); }

void QBLimiter::setUseSplitOutput(bool split)
{
    m_useSplitOutput = split;
    // Without a pair the choice is only stored, and the next setup applies it.
    if (Instances* instances = m_instances.current()) instances->pair[0].setLinked(!split);
}

bool QBLimiter::addToAudioUnit(platform::AudioProcessor* unit)
{
    if (!unit) return false;
    const platform::Status status = unit->addRenderNotification({&QBLimiter::renderNotification, this});
    platform::logStatus(status);
    return status.ok();
}

bool QBLimiter::removeFromAudioUnit(platform::AudioProcessor* unit)
{
    if (!unit) return false;
    const platform::Status status = unit->removeRenderNotification({&QBLimiter::renderNotification, this});
    platform::logStatus(status);
    return status.ok();
}

QB_REALTIME platform::Status QBLimiter::renderNotification(void* context, std::uint32_t& flags, const platform::RenderTime&,
                                               std::uint32_t, std::uint32_t frames, platform::AudioBuffers& io) noexcept
{
    // The notification also arrives before rendering, when the buffers do not yet hold this
    // cycle's output.
    if ((flags & platform::RenderFlags::postRender) != 0) static_cast<QBLimiter*>(context)->processBuffer(io, frames);
    return {};
}

QB_REALTIME std::int32_t QBLimiter::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames) noexcept
{
    if (!enabled()) return 0;
    // Inside the cycle the instances stay alive: a new format's replace frees them only after it.
    const platform::rt::RenderEpoch::Cycle cycle(m_renderCycles);
    if (Instances* instances = m_instances.borrow()) {
        const std::uint32_t channels = multiChannelOutput() ? buffer.count() : std::min(2u, buffer.count());
        // Only whole pairs are processed: one channel gives none, three give just 0–1, and six
        // stop after 2–3 because there are two limiters.
        for (std::uint32_t first = 0; first + 1 < channels && first <= 2; first += 2)
            instances->pair[first / 2].process(buffer.channel(first), buffer.channel(first + 1), numFrames);
    }
    return 0;
}
