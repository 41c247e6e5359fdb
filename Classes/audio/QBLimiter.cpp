#include "Classes/audio/QBLimiter.h"

#include "Platform/Audio/RenderFlags.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <thread>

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

QBLimiter::~QBLimiter() { destroy(); }

bool QBLimiter::setupWithFormat(const platform::StreamFormat& format)
{
    if (!(format.sampleRate > 0.0)) return false;
    StereoPeakLimiter::Settings settings;
    settings.sampleRate = format.sampleRate;
    settings.thresholdDecibels = kThresholdDecibels;
    settings.attackSeconds = kAttackSeconds;
    settings.releaseSeconds = kReleaseSeconds;
    auto next = std::make_unique<Instances>(settings);
    next->pair[0].setLinked(!m_useSplitOutput);
    install(std::move(next));
    return true;
}

void QBLimiter::setRenderFormat(const platform::StreamFormat& format)
{
    if (!setupWithFormat(format)) destroy();
}

void QBLimiter::destroy() { install(nullptr); }

void QBLimiter::install(std::unique_ptr<Instances> next)
{
    Instances* previous = m_pCHandle.exchange(next.release(), std::memory_order_seq_cst);
    if (!previous) return;
    // The render thread announces what it holds before using it and checks that it is still
    // current, so once it no longer holds `previous` it never will again.
    while (m_inUse.load(std::memory_order_seq_cst) == previous) std::this_thread::yield();
    delete previous;
}

void QBLimiter::setUseSplitOutput(bool split)
{
    m_useSplitOutput = split;
    if (Instances* instances = m_pCHandle.load(std::memory_order_acquire)) instances->pair[0].setLinked(!split);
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

platform::Status QBLimiter::renderNotification(void* context, std::uint32_t& flags, const platform::RenderTime&,
                                               std::uint32_t, std::uint32_t frames, platform::AudioBuffers& io) noexcept
{
    if ((flags & platform::RenderFlags::postRender) != 0) static_cast<QBLimiter*>(context)->processBuffer(io, frames);
    return {};
}

std::int32_t QBLimiter::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames) noexcept
{
    if (!enabled()) return 0;
    Instances* instances = nullptr;
    do {
        instances = m_pCHandle.load(std::memory_order_seq_cst);
        m_inUse.store(instances, std::memory_order_seq_cst);
    } while (instances != m_pCHandle.load(std::memory_order_seq_cst));
    if (instances) {
        const std::uint32_t channels = multiChannelOutput() ? buffer.count() : std::min(2u, buffer.count());
        for (std::uint32_t first = 0; first + 1 < channels && first <= 2; first += 2)
            instances->pair[first / 2].process(buffer.channel(first), buffer.channel(first + 1), numFrames);
    }
    m_inUse.store(nullptr, std::memory_order_release);
    return 0;
}
