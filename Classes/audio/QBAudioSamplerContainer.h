#pragma once
#include "Classes/audio/QBAbstractAudioSampler.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <string_view>
#include <vector>

class Sampler;

/// Posted by the sampler panel and the control model's sampler node when the sampler is
/// wanted, and by the panel when it goes.
inline constexpr std::string_view QBSamplerWillAppear = "QBSamplerWillAppear";
inline constexpr std::string_view QBSamplerWillDisappear = "QBSamplerWillDisappear";

/// The sampler's audio side as the audio controller sees it: the two banks' samplers, pad n
/// on bus n − 1 across them, joined to the graph while the sampler is wanted and left when the
/// panel has gone and no pad plays. The stored pad files are applied at the first
/// connection of the process. Owned by the audio controller; main thread.
class QBAudioSamplerContainer final : public platform::Object {
    QB_OBJECT(QBAudioSamplerContainer)
public:
    QBAudioSamplerContainer(std::vector<platform::Ref<QBAbstractAudioSampler>> samplers, Sampler& sampler);
    ~QBAudioSamplerContainer() override;

    const std::vector<platform::Ref<QBAbstractAudioSampler>>& audioSamplers() const noexcept { return m_audioSamplers; }
    /// Whether the first sampler is connected.
    bool samplerConnected() const;
    /// Connects every sampler, then applies the stored pad files once.
    void addSampler();
    /// Stops every pad, then disconnects every sampler.
    void removeSampler();
    /// Gives each pad whose stored file name ("DJSampleNameForPlayer<n>") is not empty that
    /// file; once for the container, which lives as long as the process's audio controller.
    void initSamplesOnPlayers();

    /// Sampler 1 or 2; none for any other number.
    QBAbstractAudioSampler* samplerNumber(std::uint64_t number) const;
    /// The sampler holding container bus `bus`, which becomes that sampler's own bus; none past the last.
    QBAbstractAudioSampler* samplerForBus(std::uint64_t& bus) const;
    /// The player of container bus `bus` (pad bus + 1); none when no sampler holds it.
    QBAudioFilePlayer* playerAtBus(std::uint64_t bus) const;

    /// The master volume, given to every sampler.
    void setVolume(float volume);
    /// One pad's volume; nothing for a bus no sampler holds.
    void setVolumeAtBus(float volume, std::uint64_t bus);

private:
    void handleSamplerDidAppear();
    void handleSamplerWillDisappear();

    std::vector<platform::Ref<QBAbstractAudioSampler>> m_audioSamplers;
    platform::Weak<Sampler> m_sampler;
    platform::NotificationCenter::Token m_appearObservation;
    platform::NotificationCenter::Token m_disappearObservation;
    bool m_samplesApplied = false;
};
