/*
 * Answers which beat, downbeat or onset of a deck's song fits a given time. The grid functions
 * make time lists from a beat grid, the array functions copy times out as vectors, and the closest
 * functions hand a list and the flag to QBSyncUtilities::nearestTimeInArray. The forms without a
 * time read the deck's current audio time and pass it on. Beat and downbeat lookups go through the
 * deck's song, so the deck must have a song with a grid.
 */
#include "Classes/decks/TurntableBeatNavigation.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/SongBeatGrid.h"
#include "Classes/decks/Turntable.h"

#include <memory>

namespace TurntableBeatNavigation {

QBSyncUtilities::TimeList beatsOfGrid(const SongBeatGrid& grid) noexcept
{
    return QBSyncUtilities::TimeList(grid.beats());
}

// With a first downbeat index of 2 and 4 beats per bar, the list holds the beats at indices 2, 6,
// 10 and so on.
QBSyncUtilities::TimeList downBeatsOfGrid(const SongBeatGrid& grid) noexcept
{
    return QBSyncUtilities::TimeList::everyNth(grid.beats(), grid.firstDownBeatIndex(), grid.timeSignatureIndex());
}

namespace {

std::vector<double> copied(QBSyncUtilities::TimeList list)
{
    std::vector<double> times;
    times.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) times.push_back(list[i]);
    return times;
}

std::shared_ptr<const SongBeatGrid> gridOf(const Turntable& deck) { return deck.song()->beatGrid(); }

}  // namespace

std::vector<double> downBeatsArray(const Turntable& deck) { return copied(downBeatsOfGrid(*gridOf(deck))); }

std::vector<double> beatsArray(const Turntable& deck) { return gridOf(deck)->beats(); }

std::vector<double> onsetsArray(const Turntable& deck)
{
    const platform::Value onsets = deck.song()->onsets();
    std::vector<double> times;
    if (!onsets.isArray()) return times;
    times.reserve(onsets.asArray().size());
    // Entries that are not numbers are skipped, so the result can be shorter than the stored
    // array.
    for (const platform::Value& onset : onsets.asArray())
        if (onset.isNumber()) times.push_back(onset.toDouble());
    return times;
}

double closestDownBeatForTime(const Turntable& deck, double time, Flag flag)
{
    // The local pointer holds the grid snapshot until the search over its beats has returned.
    const auto grid = gridOf(deck);
    return QBSyncUtilities::nearestTimeInArray(downBeatsOfGrid(*grid), flag, time);
}

double closestBeatForTime(const Turntable& deck, double time, Flag flag)
{
    const auto grid = gridOf(deck);
    return QBSyncUtilities::nearestTimeInArray(beatsOfGrid(*grid), flag, time);
}

double closestOnsetForTime(const Turntable& deck, double time, Flag flag)
{
    const std::vector<double> onsets = onsetsArray(deck);
    return QBSyncUtilities::nearestTimeInArray(QBSyncUtilities::TimeList(onsets), flag, time);
}

double closestDownBeat(Turntable& deck, Flag flag) { return closestDownBeatForTime(deck, deck.currentAudioTime(), flag); }
double closestBeat(Turntable& deck, Flag flag) { return closestBeatForTime(deck, deck.currentAudioTime(), flag); }
double closestOnset(Turntable& deck, Flag flag) { return closestOnsetForTime(deck, deck.currentAudioTime(), flag); }

}  // namespace TurntableBeatNavigation
