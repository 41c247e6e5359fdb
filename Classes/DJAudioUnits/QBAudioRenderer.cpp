/*
 * Feeds a mixer's buses by pulling their inputs into scratch buffers allocated at construction.
 * The main thread keeps owning references in m_inputRenderers and publishes borrowed pointers
 * through the m_feeds snapshot, which the render thread reads for a whole pass. Each pass leaves a
 * buffer and a silence mark per bus for the mixer to read afterwards.
 */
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
      m_feeds(std::vector<Feed>(inputBusCount)),
      m_inputIsSilence(inputBusCount, 0)
{
    // All bus storage is made here because a render pass must not allocate.
    m_inputBufferLists.reserve(inputBusCount);
    for (std::uint32_t bus = 0; bus < inputBusCount; ++bus) m_inputBufferLists.emplace_back(kBusChannels, kBusFrames);
}

bool QBAudioRenderer::setInputWithRenderCallbackOnBus(platform::Ref<platform::Object> input,
                                                      platform::RenderFunction function, std::uint32_t bus)
{
    if (bus >= m_inputBusCount) return false;
    // Publishing comes before the swap: until the update returns, a pass may still be using the
    // old object, which m_inputRenderers must keep alive. The swap then leaves the old reference
    // in the parameter `input`, dropped on return.
    m_feeds.update([&](std::vector<Feed>& feeds) {
        feeds[bus] = Feed{input.get(), function};
        return true;
    });
    // The render thread has let go of the previous input: it is released here.
    std::swap(m_inputRenderers[bus], input);
    return true;
}

platform::Object* QBAudioRenderer::inputOnBus(std::uint32_t bus) const
{
    if (bus >= m_inputBusCount) return nullptr;
    return m_inputRenderers[bus].get();
}

QB_REALTIME void QBAudioRenderer::silenceAll(std::uint32_t frames) noexcept
{
    for (std::uint32_t bus = 0; bus < m_inputBusCount; ++bus) {
        platform::AudioBuffers& buffers = m_inputBufferLists[bus].buffers();
        buffers.setFrameCount(frames);
        buffers.zero();
        m_inputIsSilence[bus] = 1;
    }
}

QB_REALTIME void QBAudioRenderer::renderInputs(std::uint32_t frames, const platform::RenderTime& time) noexcept
{
    // A request for 5,000 frames is cut to 4,096, the size of the bus buffers.
    frames = std::min(frames, kBusFrames);
    if (isBypassed()) {
        silenceAll(frames);
        return;
    }
    // One reading spans the loop, so all buses of a pass come from the same set of feeds.
    const platform::rt::RenderSnapshot<std::vector<Feed>>::Reading feeds(m_feeds);
    for (std::uint32_t bus = 0; bus < m_inputBusCount; ++bus) {
        platform::AudioBuffers& buffers = m_inputBufferLists[bus].buffers();
        buffers.setFrameCount(frames);
        const platform::RenderFunction function = (*feeds)[bus].function;
        std::uint32_t flags = 0;
        // Borrowed: the render thread never owns, copies or drops an input reference.
        platform::Object* input = (*feeds)[bus].input;
        const bool rendered = function && function(input, flags, time, bus, frames, buffers).ok();
        if (!rendered) buffers.zero();
        // The `||` binds before the `?:`. A bus that rendered but raised outputIsSilence is marked
        // 1 with its buffer left as the input wrote it; an unfed or failed bus is zeroed and
        // marked 1.
        m_inputIsSilence[bus] = !rendered || (flags & platform::RenderFlags::outputIsSilence) ? 1 : 0;
    }
}
