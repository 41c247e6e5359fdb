/*
 * Turns a deck's audible position and its beat navigation into frame counts at 44,100 per second,
 * and mirrors its play state in an atomic. Each position query locks the weak deck reference for
 * the length of the call and gives 0 once the deck is gone. The play state takes another path: an
 * observation writes the atomic, and isPlaying reads it without touching the deck.
 */
#include "Classes/model/QBRealTimeProcessingDelegate.h"

#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableBeatNavigation.h"

#include <cmath>

namespace {

using Flag = QBSyncUtilities::Flag;

constexpr double kLongestBar = 10.0;

}  // namespace

const platform::ClassInfo& QBRealTimeProcessingDelegate::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBRealTimeProcessingDelegate>(
        "QBRealTimeProcessingDelegate", RealTimeProcessingDelegate::staticClassInfo());
    return info;
}

QBRealTimeProcessingDelegate::QBRealTimeProcessingDelegate(Turntable& turntable)
    : m_turntable(&turntable), m_isPlaying(turntable.isPlaying())
{
    QB_ASSERT_MAIN_THREAD();
    m_isPlayingObservation = turntable.observe(platform::KeyPath(Turntable::kIsPlaying.name()), platform::Observe::newValue,
                                               [this](const platform::Change& change) {
                                                   // This release store pairs with the acquire load in
                                                   // isPlaying.
                                                   m_isPlaying.store(change.newValue.toBool(), std::memory_order_release);
                                               });
}

std::int64_t QBRealTimeProcessingDelegate::frameOffsetInCurrentBar() const noexcept
{
    const auto deck = m_turntable.lock();
    if (!deck) return 0;
    const double now = deck->currentAudioTime();
    const double x = now - TurntableBeatNavigation::closestDownBeatForTime(*deck, now, Flag::previousOrEqual);
    // A downbeat 1.5 s back gives 66,150 frames; a negative distance gives 0, as does one over 10
    // s.
    return x > kLongestBar || x < 0.0 ? 0 : std::int64_t(x * kFramesPerSecond);
}

std::int64_t QBRealTimeProcessingDelegate::framesUntilNextBeat() const noexcept
{
    const auto deck = m_turntable.lock();
    if (!deck) return 0;
    const double now = deck->currentAudioTime();
    const double x = std::abs(TurntableBeatNavigation::closestBeatForTime(*deck, now, Flag::next) - now);
    // A beat 0.25 s ahead gives 11,025 frames.
    return x < QBSyncUtilities::kFarthestAnswer ? std::int64_t(x * kFramesPerSecond) : 0;
}

QB_REALTIME bool QBRealTimeProcessingDelegate::isPlaying() const noexcept
{
    return m_isPlaying.load(std::memory_order_acquire);
}
