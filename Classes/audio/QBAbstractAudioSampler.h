#pragma once
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"

#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <vector>

class Sampler;
class SamplePlayer;

/// One bank of sampler pads on the audio side: a file player per pad, each on its own input
/// bus of the unit the variant gives, made on first use and kept. Reports each load's result
/// and each end of playback into the model's pad; a sampler told to go when playback finishes
/// leaves the graph once no pad plays. Variants supply how it joins and leaves the graph and
/// its volume. Owned by the sampler container; main thread.
class QBAbstractAudioSampler : public platform::Object {
    QB_OBJECT(QBAbstractAudioSampler)
public:
    /// Players on `numPlayers` buses for deck bank `turntableNumber` (0: all of `sampler`'s pads).
    QBAbstractAudioSampler(const platform::StreamFormat& format, std::uint64_t numPlayers, std::uint64_t turntableNumber,
                           Sampler& sampler);
    ~QBAbstractAudioSampler() override;

    const platform::StreamFormat& renderFormat() const noexcept { return m_renderFormat; }
    /// Also hands the format to every player made so far.
    void setRenderFormat(const platform::StreamFormat& format);

    /// The players, made on first use.
    const std::vector<platform::Ref<QBAudioFilePlayer>>& players();
    /// The player of bus `bus`; none, with a warning, past the last bus.
    QBAudioFilePlayer* playerAtBus(std::uint64_t bus);
    /// A player's own volume.
    void setVolumeAtBus(float volume, std::uint64_t bus);

    /// The model's sampler, or its deck bank.
    platform::Ref<platform::Object> modelSampler() const;
    /// The model pad `player` plays; none for a player of another sampler.
    platform::Ref<SamplePlayer> modelPlayerForAudioPlayer(const QBAudioFilePlayer& player) const;

    std::uint64_t numPlayers() const noexcept { return m_numPlayers; }
    std::uint64_t turntableNumber() const noexcept { return m_turntableNumber; }
    bool samplerConnected() const noexcept { return m_samplerConnected; }
    bool shouldRemoveSamplerWhenPlaybackFinished() const noexcept { return m_shouldRemoveSamplerWhenPlaybackFinished; }
    void setShouldRemoveSamplerWhenPlaybackFinished(bool remove) { m_shouldRemoveSamplerWhenPlaybackFinished = remove; }

    /// Joins the graph; the base throws, a variant supplies it.
    virtual void addSampler();
    virtual void removeSampler();
    virtual void setVolume(float volume);

protected:
    /// The graph input bus `bus`'s player feeds; none in the base.
    virtual QBAudioUnitInput inputForBus(std::uint32_t bus) const;
    /// Called once the players exist (their inputs wait for the graph's next update).
    virtual void didMakePlayers() {}
    void setSamplerConnected(bool connected) noexcept { m_samplerConnected = connected; }
    /// The players made so far (none before first use).
    const std::vector<platform::Ref<QBAudioFilePlayer>>& madePlayers() const noexcept { return m_players; }

private:
    void initPlayers();
    platform::Ref<QBAudioFilePlayer> newPlayerAtBus(std::uint32_t bus);
    /// Pad `number` of the model's sampler or bank; none (logged by the model) when there is none.
    platform::Ref<SamplePlayer> padNumber(std::uint64_t number) const;
    void handleLoadingFinished(const platform::Notification& notification);
    void handlePlayerDidFinishPlayback(const platform::Notification& notification);
    [[noreturn]] void abstractOperation(const char* operation) const;

    std::vector<platform::Ref<QBAudioFilePlayer>> m_players;
    std::vector<platform::NotificationCenter::Token> m_observations;
    bool m_playersMade = false;
    bool m_samplerConnected = false;
    bool m_shouldRemoveSamplerWhenPlaybackFinished = false;
    const std::uint64_t m_numPlayers;
    const std::uint64_t m_turntableNumber;
    platform::StreamFormat m_renderFormat;
    platform::Weak<Sampler> m_sampler;
};
