#pragma once
#include "Classes/decks/QBSyncUtilities.h"

#include <vector>

class Song;
class SongBeatGrid;
class Turntable;

/// The beat, downbeat and onset questions of a deck, answered from its song at a given time
/// or at the deck's playing position (seconds of track time). Each answer is the time itself
/// when the list has no element that fits or the element lies more than 5 s away. Main thread;
/// the grid forms take a grid snapshot, which render code may hold and ask without allocating.
namespace TurntableBeatNavigation {

using Flag = QBSyncUtilities::Flag;

/// The beats of `grid` in use.
QBSyncUtilities::TimeList beatsOfGrid(const SongBeatGrid& grid) noexcept;
/// Every bar's first beat of `grid`: each n-th beat from its first downbeat, n its beats per bar.
QBSyncUtilities::TimeList downBeatsOfGrid(const SongBeatGrid& grid) noexcept;

/// The song's downbeats, as a new list.
std::vector<double> downBeatsArray(const Turntable& deck);
/// The song's beats in use.
std::vector<double> beatsArray(const Turntable& deck);
/// The song's onset times (none without a beat analysis).
std::vector<double> onsetsArray(const Turntable& deck);

double closestDownBeatForTime(const Turntable& deck, double time, Flag flag);
double closestBeatForTime(const Turntable& deck, double time, Flag flag);
double closestOnsetForTime(const Turntable& deck, double time, Flag flag);

/// At the deck's playing position.
double closestDownBeat(Turntable& deck, Flag flag = Flag::nearest);
double closestBeat(Turntable& deck, Flag flag = Flag::nearest);
double closestOnset(Turntable& deck, Flag flag = Flag::nearest);

}  // namespace TurntableBeatNavigation
