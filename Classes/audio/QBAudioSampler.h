#pragma once
#include "Classes/DJAudioUnits/QBAudioRenderer.h"
#include "Classes/audio/QBAbstractAudioSampler.h"
#include "Classes/audio/QBAudioMixer.h"

/// The sampler bank on a software mixer: player i feeds input bus i of the renderer, which
/// pulls them while the sampler is connected and is bypassed while it is not; the volume is
/// the mixer's master volume. Nothing in the program builds it: the audio controller's banks
/// are mixer nodes of the graph. Owned by whoever renders the renderer; main thread.
class QBAudioSampler final : public QBAbstractAudioSampler {
    QB_OBJECT(QBAudioSampler)
public:
    /// Starts disconnected: the renderer bypassed.
    QBAudioSampler(const platform::StreamFormat& format, std::uint64_t numPlayers, std::uint64_t turntableNumber,
                   Sampler& sampler, platform::Ref<QBAudioMixer> mixer, platform::Ref<QBAudioRenderer> renderer);

    /// Clears the renderer's bypass.
    void addSampler() override;
    /// Sets the renderer's bypass.
    void removeSampler() override;
    /// The mixer's master volume.
    void setVolume(float volume) override;

    QBAudioMixer& mixer() const noexcept { return *m_mixer; }
    QBAudioRenderer& renderer() const noexcept { return *m_renderer; }

protected:
    /// Attaches each player to the renderer's bus of the same number.
    void didMakePlayers() override;

private:
    QB_REALTIME static platform::Status renderPlayer(void* context, std::uint32_t& flags, const platform::RenderTime& time,
                                                     std::uint32_t bus, std::uint32_t frames,
                                                     platform::AudioBuffers& io) noexcept;

    platform::Ref<QBAudioMixer> m_mixer;
    platform::Ref<QBAudioRenderer> m_renderer;
};
