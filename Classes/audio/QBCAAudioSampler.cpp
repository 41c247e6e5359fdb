/*
 * Runs a bank of pads as a mixer node in the audio graph: the players feed the source mixer's
 * input buses, and connecting the bank joins that mixer's output 0 to one bus of the destination
 * node. Each change to the graph is followed by update(). The connected flag guards both
 * directions, so repeated calls leave the graph alone, and the whole bank can be moved to a new
 * graph with its players kept.
 */
#include "Classes/audio/QBCAAudioSampler.h"

#include "Classes/DJAudioUnits/DJAudioStatus.h"

#include "Platform/Audio/AudioProcessor.h"
#include "Platform/Audio/MixerParameter.h"

const platform::ClassInfo& QBCAAudioSampler::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBCAAudioSampler>("QBCAAudioSampler", QBAbstractAudioSampler::staticClassInfo());
    return info;
}

QBCAAudioSampler::QBCAAudioSampler(std::uint64_t numPlayers, std::uint64_t turntableNumber, Sampler& sampler,
                                   platform::Ref<DJGraph> graph, platform::Ref<DJNode> sourceMixer,
                                   platform::Ref<DJNode> destination, std::uint32_t destinationBus)
    : QBAbstractAudioSampler(platform::StreamFormat(), numPlayers, turntableNumber, sampler),
      m_graph(std::move(graph)),
      m_sourceMixer(std::move(sourceMixer)),
      m_destination(std::move(destination)),
      m_destinationBus(destinationBus)
{
}

QBAudioUnitInput QBCAAudioSampler::inputForBus(std::uint32_t bus) const
{
    // Without a graph or a mixer the player gets an empty input.
    if (!m_graph || !m_sourceMixer) return {};
    return {m_graph->graph(), m_sourceMixer->node(), bus};
}

void QBCAAudioSampler::didMakePlayers()
{
    // One update after all players are made covers the whole bank.
    if (m_graph) m_graph->update();
}

platform::AudioProcessor* QBCAAudioSampler::mixerAU() const { return m_sourceMixer ? m_sourceMixer->audioUnit() : nullptr; }

void QBCAAudioSampler::addSampler()
{
    // If a part is missing the bank stays marked as disconnected, so a later call can still
    // connect it.
    if (samplerConnected() || !m_graph || !m_sourceMixer || !m_destination) return;
    m_graph->connectSourceNodeAtBusToDestinationNodeAtBus(*m_sourceMixer, 0, *m_destination, m_destinationBus);
    m_graph->update();
    setSamplerConnected(true);
}

void QBCAAudioSampler::removeSampler()
{
    if (!samplerConnected()) return;
    if (m_graph && m_destination) {
        m_graph->disconnectInputFromDestinationNode(m_destinationBus, *m_destination);
        m_graph->update();
    }
    // Cleared even when there is no graph or destination left to disconnect from.
    setSamplerConnected(false);
}

void QBCAAudioSampler::setVolume(float volume)
{
    platform::AudioProcessor* mixer = mixerAU();
    // Without a mixer the volume is dropped, not kept for a later one.
    if (!mixer) return;
    std::int32_t err = 0;
    djRecordStatus(err, mixer->setParameter(platform::MixerParameter::volume, platform::AudioScope::output, 0, volume));
}

void QBCAAudioSampler::replaceSourceMixerAUAndDestinationAU(platform::Ref<DJGraph> graph,
                                                            platform::Ref<DJNode> sourceMixer,
                                                            platform::Ref<DJNode> destination)
{
    // Remembered now, because the flag is cleared below before it is needed.
    const bool connected = samplerConnected();
    m_graph = std::move(graph);
    m_sourceMixer = std::move(sourceMixer);
    m_destination = std::move(destination);
    // Existing players move to the new mixer; with either part missing they are left on their
    // present unit.
    if (m_graph && m_sourceMixer)
        for (const auto& player : madePlayers()) player->replaceAudioUnit(*m_graph->graph(), m_sourceMixer->node());
    if (m_graph) m_graph->update();
    // The old graph's connection went with it: connect anew to the new destination.
    setSamplerConnected(false);
    // Works only with the flag already cleared, since addSampler returns at once while it is set.
    if (connected) addSampler();
}
