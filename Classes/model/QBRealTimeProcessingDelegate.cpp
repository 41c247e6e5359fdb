#include "Classes/model/QBRealTimeProcessingDelegate.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/SongBeatGrid.h"
#include "Classes/decks/Turntable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSameTime = 0.01;
constexpr double kNearBeat = 5.0;
constexpr double kLongestBar = 10.0;
constexpr std::int32_t kBeatsPerBar = 4;

std::shared_ptr<const SongBeatGrid> gridOf(const Turntable& deck)
{
    const platform::Ref<Song> song = deck.song();
    return song ? song->beatGrid() : nullptr;
}

// Beats per bar of a grid: its signature when it names one, else four.
std::int64_t beatsPerBar(const SongBeatGrid& grid) noexcept
{
    const std::int32_t signature = grid.timeSignatureIndex();
    return signature >= 2 && signature <= 16 ? signature : kBeatsPerBar;
}

}  // namespace

const platform::ClassInfo& QBRealTimeProcessingDelegate::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBRealTimeProcessingDelegate>(
        "QBRealTimeProcessingDelegate", RealTimeProcessingDelegate::staticClassInfo());
    return info;
}

QBRealTimeProcessingDelegate::QBRealTimeProcessingDelegate(Turntable& turntable) : m_turntable(&turntable) {}

double QBRealTimeProcessingDelegate::closestDownBeatPreviousOrEqual(const Turntable& deck, double time) noexcept
{
    const auto grid = gridOf(deck);
    if (!grid) return time;
    const std::vector<double>& beats = grid->beats();
    const std::int64_t first = grid->firstDownBeatIndex();
    const std::int64_t bar = beatsPerBar(*grid);
    const auto atOrBefore = std::int64_t(std::upper_bound(beats.begin(), beats.end(), time + kSameTime) - beats.begin()) - 1;
    if (atOrBefore < first || first < 0) return time;
    const std::int64_t downBeat = first + (atOrBefore - first) / bar * bar;
    const double found = beats[std::size_t(downBeat)];
    return time - found > kNearBeat ? time : found;
}

double QBRealTimeProcessingDelegate::closestBeatNext(const Turntable& deck, double time) noexcept
{
    const auto grid = gridOf(deck);
    if (!grid) return time;
    const std::vector<double>& beats = grid->beats();
    const auto next = std::upper_bound(beats.begin(), beats.end(), time + kSameTime);
    if (next == beats.end() || *next - time > kNearBeat) return time;
    return *next;
}

std::int64_t QBRealTimeProcessingDelegate::frameOffsetInCurrentBar() const noexcept
{
    const auto deck = m_turntable.lock();
    if (!deck) return 0;
    const double now = deck->currentAudioTime();
    const double x = now - closestDownBeatPreviousOrEqual(*deck, now);
    return x > kLongestBar || x < 0.0 ? 0 : std::int64_t(x * kFramesPerSecond);
}

std::int64_t QBRealTimeProcessingDelegate::framesUntilNextBeat() const noexcept
{
    const auto deck = m_turntable.lock();
    if (!deck) return 0;
    const double now = deck->currentAudioTime();
    const double x = std::abs(closestBeatNext(*deck, now) - now);
    return x < kNearBeat ? std::int64_t(x * kFramesPerSecond) : 0;
}

bool QBRealTimeProcessingDelegate::isPlaying() const noexcept
{
    const auto deck = m_turntable.lock();
    return deck && deck->isPlaying();
}
