#pragma once
#include "Classes/DJAudioUnits/DJGraph.h"
#include "Classes/DJAudioUnits/DJNode.h"
#include "Classes/audio/QBAbstractAudioSampler.h"

/// The sampler bank the audio controller builds: its players feed the input buses of a
/// multichannel mixer node, whose output joins one input bus of the matrix mixer while the
/// sampler is connected. Owned by the sampler container; main thread.
class QBCAAudioSampler final : public QBAbstractAudioSampler {
    QB_OBJECT(QBCAAudioSampler)
public:
    QBCAAudioSampler(std::uint64_t numPlayers, std::uint64_t turntableNumber, Sampler& sampler,
                     platform::Ref<DJGraph> graph, platform::Ref<DJNode> sourceMixer, platform::Ref<DJNode> destination,
                     std::uint32_t destinationBus);

    /// Connects the mixer's output to the destination bus and updates the graph; nothing
    /// when connected.
    void addSampler() override;
    /// Disconnects the destination bus and updates; nothing when not connected.
    void removeSampler() override;
    /// The mixer's output volume.
    void setVolume(float volume) override;
    /// After a graph rebuild: the new graph's nodes; the players move to the new mixer, and a
    /// connected sampler connects to the new destination.
    void replaceSourceMixerAUAndDestinationAU(platform::Ref<DJGraph> graph, platform::Ref<DJNode> sourceMixer,
                                              platform::Ref<DJNode> destination);
    /// The mixer's unit; none when its node could not be made.
    platform::AudioProcessor* mixerAU() const;
    std::uint32_t destinationBus() const noexcept { return m_destinationBus; }

protected:
    QBAudioUnitInput inputForBus(std::uint32_t bus) const override;
    void didMakePlayers() override;

private:
    platform::Ref<DJGraph> m_graph;
    platform::Ref<DJNode> m_sourceMixer;
    platform::Ref<DJNode> m_destination;
    const std::uint32_t m_destinationBus;
};
