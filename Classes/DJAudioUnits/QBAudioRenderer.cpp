#include "Classes/DJAudioUnits/QBAudioRenderer.h"

#include "Platform/Audio/RenderFlags.h"

#include <algorithm>
#include <utility>

const platform::ClassInfo& QBAudioRenderer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBAudioRenderer>("QBAudioRenderer", platform::Object::staticClassInfo());
    return info;
}

QBAudioRenderer::QBAudioRenderer(platform::Ref<platform::Object> mixer, std::uint32_t inputBusCount)
    : m_mixer(std::move(mixer)),
      m_inputBusCount(inputBusCount),
      m_inputRenderers(inputBusCount),
      m_inputCallbacks(inputBusCount, nullptr),
      m_inputIsSilence(inputBusCount, 0)
{
    m_inputBufferLists.reserve(inputBusCount);
    for (std::uint32_t bus = 0; bus < inputBusCount; ++bus) m_inputBufferLists.emplace_back(kBusChannels, kBusFrames);
}

bool QBAudioRenderer::setInputWithRenderCallbackOnBus(platform::Ref<platform::Object> input,
                                                      platform::RenderFunction function, std::uint32_t bus)
{
    if (bus >= m_inputBusCount) return false;
    {
        std::lock_guard guard(m_inputLock);
        std::swap(m_inputRenderers[bus], input);
        m_inputCallbacks[bus] = function;
    }
    return true;   // the previous input is let go here, outside the lock
}

platform::Object* QBAudioRenderer::inputOnBus(std::uint32_t bus) const
{
    if (bus >= m_inputBusCount) return nullptr;
    std::lock_guard guard(m_inputLock);
    return m_inputRenderers[bus].get();
}

void QBAudioRenderer::silenceAll(std::uint32_t frames) noexcept
{
    for (std::uint32_t bus = 0; bus < m_inputBusCount; ++bus) {
        platform::AudioBuffers& buffers = m_inputBufferLists[bus].buffers();
        buffers.setFrameCount(frames);
        buffers.zero();
        m_inputIsSilence[bus] = 1;
    }
}

void QBAudioRenderer::renderInputs(std::uint32_t frames, const platform::RenderTime& time) noexcept
{
    frames = std::min(frames, kBusFrames);
    std::unique_lock guard(m_inputLock, std::try_to_lock);
    if (!guard.owns_lock() || isBypassed()) {
        silenceAll(frames);
        return;
    }
    for (std::uint32_t bus = 0; bus < m_inputBusCount; ++bus) {
        platform::AudioBuffers& buffers = m_inputBufferLists[bus].buffers();
        buffers.setFrameCount(frames);
        const platform::RenderFunction function = m_inputCallbacks[bus];
        std::uint32_t flags = 0;
        // Borrowed: the render thread never owns, copies or drops an input reference.
        platform::Object* input = m_inputRenderers[bus].get();
        const bool rendered = function && function(input, flags, time, bus, frames, buffers).ok();
        if (!rendered) buffers.zero();
        m_inputIsSilence[bus] = !rendered || (flags & platform::RenderFlags::outputIsSilence) ? 1 : 0;
    }
}
