/*
 * Builds the file players behind a bank of sampler pads and carries their results back to the
 * model. The first call of players() makes one player per bus and subscribes to its notifications.
 * Position in m_players is the link between both sides: the player at index n serves pad n + 1. A
 * load or end-of-playback notice goes from player to index to pad, and the model is held weakly,
 * so each step copes with it being gone.
 */
#include "Classes/audio/QBAbstractAudioSampler.h"

#include "Classes/QBFilePlayer/QBAudioThreadManager.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"
#include "Classes/core/SamplerDeck.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <stdexcept>

const platform::ClassInfo& QBAbstractAudioSampler::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBAbstractAudioSampler>("QBAbstractAudioSampler",
                                                                                  platform::Object::staticClassInfo());
    return info;
}

// Makes no players yet: inputForBus is virtual, and a call from here would reach the base version,
// not the variant's.
QBAbstractAudioSampler::QBAbstractAudioSampler(const platform::StreamFormat& format, std::uint64_t numPlayers,
                                               std::uint64_t turntableNumber, Sampler& sampler)
    : m_numPlayers(numPlayers), m_turntableNumber(turntableNumber), m_renderFormat(format), m_sampler(&sampler)
{
}

QBAbstractAudioSampler::~QBAbstractAudioSampler() = default;

void QBAbstractAudioSampler::setRenderFormat(const platform::StreamFormat& format)
{
    m_renderFormat = format;
    // Walks m_players, not players(), so a format change does not force the players into being;
    // later ones take m_renderFormat when made.
    for (const auto& player : m_players) player->setRenderFormat(format);
}

const std::vector<platform::Ref<QBAudioFilePlayer>>& QBAbstractAudioSampler::players()
{
    if (!m_playersMade) initPlayers();
    return m_players;
}

void QBAbstractAudioSampler::initPlayers()
{
    // Set before the loop so that a players() call from a variant's inputForBus or didMakePlayers
    // returns the list instead of building it again.
    m_playersMade = true;
    for (std::uint32_t bus = 0; bus < m_numPlayers; ++bus) m_players.push_back(newPlayerAtBus(bus));
    didMakePlayers();
}

platform::Ref<QBAudioFilePlayer> QBAbstractAudioSampler::newPlayerAtBus(std::uint32_t bus)
{
    QBFilePlayerOptions options;
    options.isOptimizedForPlaybackOnly = true;
    auto player = platform::make<QBAudioFilePlayer>(inputForBus(bus), m_renderFormat,
                                                    QBAudioThreadManager::sharedReadThreadManager(), options);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers' tokens live in this object, so a strong capture could keep it alive through
    // its own observers.
    const platform::Weak<QBAbstractAudioSampler> self(this);
    m_observations.push_back(center.addObserver(DJPlayerDidFinishPlayback, player.get(), [self](const auto& notification) {
        if (const auto sampler = self.lock()) sampler->handlePlayerDidFinishPlayback(notification);
    }));
    m_observations.push_back(center.addObserver(DJPlayerDidFinishLoading, player.get(), [self](const auto& notification) {
        if (const auto sampler = self.lock()) sampler->handleLoadingFinished(notification);
    }));
    // Buses count from 0 and pads from 1, so bus 0 drives pad 1.
    if (const platform::Ref<SamplePlayer> pad = padNumber(bus + 1)) pad->setAudioTimeDelegate(player);
    return player;
}

QBAudioFilePlayer* QBAbstractAudioSampler::playerAtBus(std::uint64_t bus)
{
    // Checked before players() is called, so a bad index builds nothing. With 8 players, bus 7 is
    // the last one accepted.
    if (bus >= m_numPlayers) {
        platform::log("Warning: accessing invalid sample player %lu in %@", static_cast<unsigned long>(bus),
                      std::string(classInfo().name()));
        return nullptr;
    }
    return players()[bus].get();
}

void QBAbstractAudioSampler::setVolumeAtBus(float volume, std::uint64_t bus)
{
    if (QBAudioFilePlayer* player = playerAtBus(bus)) player->setVolume(volume);
}

platform::Ref<platform::Object> QBAbstractAudioSampler::modelSampler() const
{
    const platform::Ref<Sampler> sampler = m_sampler.lock();
    if (!sampler || m_turntableNumber == 0) return sampler;
    return sampler->turntableNumber(std::int32_t(m_turntableNumber));
}

platform::Ref<SamplePlayer> QBAbstractAudioSampler::padNumber(std::uint64_t number) const
{
    // The result is null once the model's sampler is gone or the bank is missing, so callers must
    // test it.
    const platform::Ref<Sampler> sampler = m_sampler.lock();
    if (!sampler) return nullptr;
    if (m_turntableNumber == 0) return sampler->playerNumber(std::int32_t(number));
    const platform::Ref<SamplerDeck> bank = sampler->turntableNumber(std::int32_t(m_turntableNumber));
    return bank ? bank->playerNumber(std::int32_t(number)) : nullptr;
}

platform::Ref<SamplePlayer> QBAbstractAudioSampler::modelPlayerForAudioPlayer(const QBAudioFilePlayer& player) const
{
    // The search compares addresses and makes no players. A match at index 2 gives pad 3.
    const auto found = std::find_if(m_players.begin(), m_players.end(), [&](const auto& p) { return p.get() == &player; });
    if (found == m_players.end()) return nullptr;
    return padNumber(std::uint64_t(found - m_players.begin()) + 1);
}

void QBAbstractAudioSampler::handleLoadingFinished(const platform::Notification& notification)
{
    const auto* player = dynamic_cast<const QBAudioFilePlayer*>(notification.object.get());
    const platform::Ref<SamplePlayer> pad = player ? modelPlayerForAudioPlayer(*player) : nullptr;
    if (!pad) return;
    // The duration goes in before the status, so code reacting to the new status can already read
    // it. A failed load passes here too.
    pad->setDuration(player->durationInSeconds());
    const bool loaded = QBFileLoadResult::fromUserInfo(notification.userInfo).loadingSuccess;
    pad->setLoadingStatus(loaded ? SamplePlayer::loaded : SamplePlayer::failed);
}

void QBAbstractAudioSampler::handlePlayerDidFinishPlayback(const platform::Notification& notification)
{
    const auto* player = dynamic_cast<const QBAudioFilePlayer*>(notification.object.get());
    const platform::Ref<SamplePlayer> pad = player ? modelPlayerForAudioPlayer(*player) : nullptr;
    if (!pad) return;
    // The pad is marked stopped before sampler->playing() is asked below, so the pad that just
    // ended does not hold up the removal.
    pad->setPlaying(false);
    pad->setStartPosition(0.0f);
    const platform::Ref<Sampler> sampler = m_sampler.lock();
    // The question goes to the whole sampler, even when this object covers one deck bank. The
    // request is used up once removeSampler() returns.
    if (m_shouldRemoveSamplerWhenPlaybackFinished && sampler && !sampler->playing()) {
        removeSampler();
        m_shouldRemoveSamplerWhenPlaybackFinished = false;
    }
}

QBAudioUnitInput QBAbstractAudioSampler::inputForBus(std::uint32_t) const { return {}; }

void QBAbstractAudioSampler::abstractOperation(const char* operation) const
{
    throw std::logic_error(platform::format("Abstract -[%@ %@] must be overridden in subclass",
                                            std::string(classInfo().name()), std::string(operation)));
}

// These are not pure virtuals, so a variant lacking one still compiles and throws std::logic_error
// at the call.
void QBAbstractAudioSampler::addSampler() { abstractOperation("addSampler"); }
void QBAbstractAudioSampler::removeSampler() { abstractOperation("removeSampler"); }
void QBAbstractAudioSampler::setVolume(float) { abstractOperation("setVolume:"); }
