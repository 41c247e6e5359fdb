/*
 * Plays a bank of sample pads by forwarding render pulls to the players. Once the players exist,
 * each is attached to the renderer bus of its own index with the static renderPlayer as the
 * callback, and a pull on that bus goes on to the player's own callback. Connecting and
 * disconnecting here change just the bypass and the connected flag, so the players stay attached
 * throughout.
 */
#include "Classes/audio/QBAudioSampler.h"

#include "Platform/Foundation/Log.h"

const platform::ClassInfo& QBAudioSampler::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBAudioSampler>("QBAudioSampler", QBAbstractAudioSampler::staticClassInfo());
    return info;
}

QBAudioSampler::QBAudioSampler(const platform::StreamFormat& format, std::uint64_t numPlayers,
                               std::uint64_t turntableNumber, Sampler& sampler, platform::Ref<QBAudioMixer> mixer,
                               platform::Ref<QBAudioRenderer> renderer)
    : QBAbstractAudioSampler(format, numPlayers, turntableNumber, sampler),
      m_mixer(std::move(mixer)),
      m_renderer(std::move(renderer))
{
    QB_ASSERT(m_mixer && m_renderer);
    m_renderer->setBypass(true);
}

void QBAudioSampler::didMakePlayers()
{
    const auto& made = madePlayers();
    // A refused bus is logged and the loop goes on, so one failure does not keep later players
    // from being attached.
    for (std::uint32_t bus = 0; bus < made.size(); ++bus)
        if (!m_renderer->setInputWithRenderCallbackOnBus(made[bus], &QBAudioSampler::renderPlayer, bus))
            platform::log("Warning: sample player %u has no bus on the renderer of %u", bus, m_renderer->inputBusCount());
}

QB_REALTIME platform::Status QBAudioSampler::renderPlayer(void* context, std::uint32_t& flags, const platform::RenderTime& time,
                                              std::uint32_t bus, std::uint32_t frames, platform::AudioBuffers& io) noexcept
{
    // The renderer hands back the object it keeps for the bus: one of this sampler's players.
    auto& player = static_cast<QBAudioFilePlayer&>(*static_cast<platform::Object*>(context));
    // Flags, time, bus, frame count and buffers pass through as they came, and the player's status
    // becomes the status of the pull.
    const platform::RenderCallback callback = player.renderCallback();
    return callback.function(callback.context, flags, time, bus, frames, io);
}

void QBAudioSampler::addSampler()
{
    m_renderer->setBypass(false);
    setSamplerConnected(true);
}

void QBAudioSampler::removeSampler()
{
    m_renderer->setBypass(true);
    setSamplerConnected(false);
}

void QBAudioSampler::setVolume(float volume) { m_mixer->setMasterVolume(volume); }
