/*
 * Presents several sampler banks as one run of pads and decides when they join and leave the audio
 * graph. An appear notification cancels any pending removal, connects the banks and, the first
 * time, loads the stored pad files; a disappear notification disconnects at once or, while pads
 * play, leaves it to the banks when playback ends. Calls that name a pad go through samplerForBus,
 * which turns a container bus into a bank and that bank's own bus. The Sampler model is held
 * weakly, so it is locked before each use.
 */
#include "Classes/audio/QBAudioSamplerContainer.h"

#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <string>

namespace {

constexpr std::uint64_t kPadCount = 12;

platform::Value playerValue(QBAudioFilePlayer* player)
{
    // A missing player becomes an empty Value, not an object value around a null reference.
    return player ? platform::Value(platform::Ref<platform::Object>(player)) : platform::Value();
}

}  // namespace

const platform::ClassInfo& QBAudioSamplerContainer::staticClassInfo()
{
    using T = QBAudioSamplerContainer;
    using platform::Value;
    static const auto info = [] {
        // The volume keys are write-only: their getters answer an empty Value, since the container
        // keeps no volume of its own.
        auto described = platform::ClassInfo::describe<T>("QBAudioSamplerContainer", platform::Object::staticClassInfo())
                             .property(platform::Key("volume"), platform::ValueKind::float32,
                                       [](platform::Object&) { return Value(); },
                                       [](platform::Object& o, const Value& v) { static_cast<T&>(o).setVolume(v.toFloat()); })
                             .readOnly("samplerConnected", &T::samplerConnected);
        // "player1" … "player12" and "volume1" … "volume12": pad n is bus n − 1.
        for (std::uint64_t pad = 1; pad <= kPadCount; ++pad) {
            // The pad number is captured by value because the accessors run long after the loop;
            // "player12" asks for bus 11.
            std::move(described).property(
                platform::Key("player" + std::to_string(pad)), platform::ValueKind::object,
                [pad](platform::Object& o) { return playerValue(static_cast<T&>(o).playerAtBus(pad - 1)); });
            std::move(described).property(
                platform::Key("volume" + std::to_string(pad)), platform::ValueKind::float32,
                [](platform::Object&) { return Value(); },
                [pad](platform::Object& o, const Value& v) { static_cast<T&>(o).setVolumeAtBus(v.toFloat(), pad - 1); });
        }
        return described;
    }();
    return info;
}

QBAudioSamplerContainer::QBAudioSamplerContainer(std::vector<platform::Ref<QBAbstractAudioSampler>> samplers,
                                                 Sampler& sampler)
    : m_audioSamplers(std::move(samplers)), m_sampler(&sampler)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The callbacks hold the container weakly; a strong reference would keep it alive for as long
    // as it observes.
    const platform::Weak<QBAudioSamplerContainer> self(this);
    m_appearObservation = center.addObserver(QBSamplerWillAppear, nullptr, [self](const platform::Notification&) {
        if (const auto container = self.lock()) container->handleSamplerDidAppear();
    });
    m_disappearObservation = center.addObserver(QBSamplerWillDisappear, nullptr, [self](const platform::Notification&) {
        if (const auto container = self.lock()) container->handleSamplerWillDisappear();
    });
}

QBAudioSamplerContainer::~QBAudioSamplerContainer() = default;

bool QBAudioSamplerContainer::samplerConnected() const
{
    // The emptiness test must come first: front() on an empty vector is undefined.
    return !m_audioSamplers.empty() && m_audioSamplers.front()->samplerConnected();
}

void QBAudioSamplerContainer::addSampler()
{
    for (const auto& sampler : m_audioSamplers) sampler->addSampler();
    initSamplesOnPlayers();
}

void QBAudioSamplerContainer::removeSampler()
{
    // Pads are stopped while their banks are still connected; if the model is gone, the banks are
    // simply disconnected.
    if (const auto sampler = m_sampler.lock(); sampler && sampler->playing()) sampler->setPlaying(false);
    for (const auto& sampler : m_audioSamplers) sampler->removeSampler();
}

void QBAudioSamplerContainer::initSamplesOnPlayers()
{
    if (m_samplesApplied) return;
    // Set before the lock on purpose of order: a model that is already gone cannot come back, so a
    // second attempt would gain nothing.
    m_samplesApplied = true;
    const auto sampler = m_sampler.lock();
    if (!sampler) return;
    for (std::int32_t number = 1; number <= std::int32_t(kPadCount); ++number) {
        const std::string path =
            platform::Defaults::standard().stringForKey(platform::format("DJSampleNameForPlayer%lu", number));
        if (!path.empty()) sampler->playerNumber(number)->setFilePath(path);
    }
}

QBAbstractAudioSampler* QBAudioSamplerContainer::samplerNumber(std::uint64_t number) const
{
    // The lower bound matters as much as the upper: 0 minus 1 would wrap round to the largest
    // unsigned index.
    return number >= 1 && number <= m_audioSamplers.size() ? m_audioSamplers[number - 1].get() : nullptr;
}

QBAbstractAudioSampler* QBAudioSamplerContainer::samplerForBus(std::uint64_t& bus) const
{
    // With two banks of six players, bus 7 fails 7 < 6, becomes 1 and lands on bus 1 of the second
    // bank. When no bank matches, `bus` has still been reduced (12 ends as 0), so it means nothing
    // beside a null result.
    for (const auto& sampler : m_audioSamplers) {
        if (bus < sampler->numPlayers()) return sampler.get();
        bus -= sampler->numPlayers();
    }
    return nullptr;
}

QBAudioFilePlayer* QBAudioSamplerContainer::playerAtBus(std::uint64_t bus) const
{
    QBAbstractAudioSampler* sampler = samplerForBus(bus);
    return sampler ? sampler->playerAtBus(bus) : nullptr;
}

void QBAudioSamplerContainer::setVolume(float volume)
{
    for (const auto& sampler : m_audioSamplers) sampler->setVolume(volume);
}

void QBAudioSamplerContainer::setVolumeAtBus(float volume, std::uint64_t bus)
{
    if (QBAbstractAudioSampler* sampler = samplerForBus(bus)) sampler->setVolumeAtBus(volume, bus);
}

void QBAudioSamplerContainer::handleSamplerDidAppear()
{
    // Withdraws a removal left waiting by an earlier disappearance; otherwise pads that finish
    // while the sampler is wanted again could still disconnect their banks.
    for (const auto& sampler : m_audioSamplers) sampler->setShouldRemoveSamplerWhenPlaybackFinished(false);
    addSampler();
}

void QBAudioSamplerContainer::handleSamplerWillDisappear()
{
    const auto sampler = m_sampler.lock();
    // With nothing playing, or no model left to play, there is no sound to wait for.
    if (!sampler || !sampler->playing()) {
        removeSampler();
        return;
    }
    for (const auto& audioSampler : m_audioSamplers) audioSampler->setShouldRemoveSamplerWhenPlaybackFinished(true);
}
