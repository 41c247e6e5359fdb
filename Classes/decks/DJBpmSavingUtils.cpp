/*
 * Edits, stores and reverts the user's corrections to a song's tempo and beat grid, and picks the
 * BPM to show for a track. Manual values live on the deck's song and, under the track's title ID,
 * in the user data library; the remove methods clear both places. Changes that need a new beat
 * grid are first put on the song and then announced by a notification carrying the manual values.
 * The lookups at the end work from stored data for a track and need no deck.
 */
#include "Classes/decks/DJBpmSavingUtils.h"

#include "Classes/core/QBTrack.h"
#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/decks/QBSyncUtilities.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/tracks/DJCachedDataLibrary.h"
#include "Classes/tracks/DJProcessingDataManager.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr std::string_view kNeedsUpdateNotification = "DJAnalysisNeedsUpdate";

/// The stored beat-grid result the song uses.
platform::ValueDictionary beatGridResult(const Song& song)
{
    // Without a processor the result is an empty dictionary, so callers can look up keys without a
    // null check. It is returned by value, so indexing it with `[]` cannot add keys to the stored
    // result.
    const platform::Ref<SongProcessor> holder = song.processor(Song::kBeatGridInfo);
    return holder ? holder->processedAnalyzeInfo() : platform::ValueDictionary();
}

bool resultHas(const Song& song, std::string_view key)
{
    // Tests that the key is present, whatever its value; a stored 0 or false counts.
    return beatGridResult(song).count(key) != 0;
}

std::vector<double> beatTimes(const Song& song)
{
    std::vector<double> times;
    for (const platform::Value& beat : song.beats())
        times.push_back(beat.toDouble());
    return times;
}

std::string titleIDOf(Turntable& deck)
{
    const platform::Ref<QBTrack> track = deck.songTrack();
    // An empty ID stands for no track; the remove methods then reset the song and skip the
    // library.
    return track ? track->titleID() : std::string();
}

void postNeedsUpdate(Turntable& deck, platform::ValueDictionary userInfo)
{
    platform::NotificationCenter::defaultCenter().post(kNeedsUpdateNotification, &deck, std::move(userInfo));
}

}  // namespace

void DJBpmSavingUtils::removeManualBpmForPersistentIDOnTurntable(const std::string& songKey, Turntable& deck,
                                                                 DJUserDataLibrary& library)
{
    // 0 means no manual BPM. The song is reset before the key is tested, so this happens even when
    // there is no library entry to clear.
    deck.song()->setManualBpm(0.0f);
    if (songKey.empty())
        return;
    library.removeKeyOfSongKey("song.manualBpm", songKey);
    // `manualBpmForTrack` falls back to the legacy key, so leaving it behind would bring an old
    // manual BPM back.
    library.removeKeyOfSongKey(std::string(DJUserDataLibrary::kLegacyBpmKeyPath), songKey);
}

void DJBpmSavingUtils::removeManualFirstDownBeatForPersistentIDOnTurntable(const std::string& songKey, Turntable& deck,
                                                                           DJUserDataLibrary& library)
{
    // -1 means no manual index, as 0 is a valid beat.
    deck.song()->setManualFirstDownBeatIndex(-1);
    if (!songKey.empty())
        library.removeKeyOfSongKey("song.manualFirstDownBeatIndex", songKey);
}

void DJBpmSavingUtils::removeManualGridStartPointForPersistentIDOnTurntable(const std::string& songKey, Turntable& deck,
                                                                            DJUserDataLibrary& library)
{
    // Here -1 stands for no manual start, because 0 is a possible time in the track.
    deck.song()->setManualGridStartPoint(-1.0f);
    if (!songKey.empty())
        library.removeKeyOfSongKey("song.manualGridStartPoint", songKey);
}

void DJBpmSavingUtils::removeManualBeatTimeForPersistentIDOnTurntable(const std::string& songKey, Turntable& deck,
                                                                      DJUserDataLibrary& library)
{
    deck.song()->setManualBeatTime(-1.0f);
    if (!songKey.empty())
        library.removeKeyOfSongKey("song.manualBeatTime", songKey);
}

void DJBpmSavingUtils::scaleBpmOfTurntableWithFactor(Turntable& deck, float factor, DJUserDataLibrary& library)
{
    const platform::Ref<Song> song = deck.song();
    const float scaled = song->bpm() * factor;
    const float analysed = song->autoBPMValue();
    // The result must stay between a third and three times the analysed BPM. With 120 analysed, 40
    // to 360 is accepted, so doubling 240 to 480 changes nothing. The negated form also refuses
    // NaN.
    if (!(scaled >= analysed / 3.0f && scaled <= analysed * 3.0f))
        return;
    song->setManualBpm(scaled);
    saveManualBpmForTurntable(deck, library);
}

void DJBpmSavingUtils::saveManualBpmForTurntable(Turntable& deck, DJUserDataLibrary& library)
{
    if (!(deck.song()->manualBpm() > 0.0f))
        return;
    // A BPM equal to the stored analysis is no correction, so the manual entry is removed rather
    // than saved; the track then goes back to following its analysis.
    if (analyzedBpmIsEqualToModelBpmOfTurntable(deck))
        removeManualBpmForPersistentIDOnTurntable(titleIDOf(deck), deck, library);
    else
        library.saveKeyPathsOfTurntable({"song.manualBpm"}, deck);
}

void DJBpmSavingUtils::restoreAnaylzedBpmOfTuntable(Turntable& deck, DJUserDataLibrary& library)
{
    const platform::Ref<QBTrack> track = deck.songTrack();
    // The manual BPM is dropped only when a stored analysed one exists to take its place.
    if (track && !analyzedBpmForTrack(*track).isNone())
        removeManualBpmForPersistentIDOnTurntable(track->titleID(), deck, library);
}

void DJBpmSavingUtils::setDownBeatForTurntable(Turntable& deck, DJUserDataLibrary& library)
{
    setDownBeatForTurntableWithDownBeatTime(deck, deck.currentAudioTime(), false, library);
}

void DJBpmSavingUtils::setDownBeatForTurntableWithDownBeatTime(Turntable& deck, float time, bool alwaysUpdateGrid,
                                                               DJUserDataLibrary& library)
{
    const platform::Ref<Song> song = deck.song();
    const std::vector<double> beats = beatTimes(*song);
    // A negative index means that no beat was found, and nothing is changed then.
    const std::int64_t nearest =
        QBSyncUtilities::indexOfNearestTimeInArray(QBSyncUtilities::TimeList(beats), QBSyncUtilities::Flag::nearest, time);
    if (nearest < 0)
        return;
    const bool offTheGrid = std::abs(time - beats[static_cast<std::size_t>(nearest)]) >= kOnBeatTolerance;
    // There are two ways to place the down beat. The grid is rebuilt around `time` when the caller
    // insists, or when the time lies off the grid, the deck is stopped and the result is not
    // marked optimized. Otherwise the grid stays and the nearest existing beat becomes the down
    // beat.
    if (alwaysUpdateGrid || (offTheGrid && !deck.isPlaying() && !beatGridResult(*song)["isOptimized"].toBool())) {
        updateBeatGridForTurntableWithDownBeat(deck, time, library);
        return;
    }
    const std::int32_t signature = song->timeSignatureIndex();
    // The index is reduced to its place within a repeating group: 16 beats for signatures 4 and 8,
    // otherwise the signature itself. Nearest beat 37 becomes 5 with signature 4 and 1 with
    // signature 3. Signature 0 keeps 37 and avoids a division by zero.
    const std::int64_t bar = signature == 4 || signature == 8 ? 16 : signature;
    const std::int64_t index = bar == 0 ? nearest : nearest % bar;
    // Choosing the beat the analysis already chose clears the manual index instead of storing a
    // copy of it.
    song->setManualFirstDownBeatIndex(index == song->autoFirstDownBeatIndex() ? -1 : index);
}

void DJBpmSavingUtils::updateBeatGridForTurntableWithDownBeat(Turntable& deck, std::optional<float> downBeat,
                                                              DJUserDataLibrary& library)
{
    const platform::Ref<Song> song = deck.song();
    platform::ValueDictionary userInfo;
    if (downBeat)
        userInfo["manualGridStart"] = *downBeat;
    if (song->manualBpm() > 0.0f)
        userInfo["manualBPM"] = song->manualBpm();
    // The manual index counts beats in the present grid and could point at a different beat once
    // the grid is updated, so it is removed from the song and the library.
    if (song->manualFirstDownBeatIndex() != -1)
        removeManualFirstDownBeatForPersistentIDOnTurntable(titleIDOf(deck), deck, library);
    if (downBeat)
        song->setManualGridStartPoint(*downBeat);
    // Posted last, so that receivers find the song already holding the new start point. Without a
    // `downBeat` the start point stays as it was and the message carries at most the manual BPM.
    postNeedsUpdate(deck, std::move(userInfo));
}

void DJBpmSavingUtils::setBeatShiftForTurntable(Turntable& deck, DJUserDataLibrary& library)
{
    const platform::Ref<Song> song = deck.song();
    const std::vector<double> beats = beatTimes(*song);
    const std::int64_t first = song->autoFirstDownBeatIndex();
    const float bpm = song->bpm();
    // Without a grid or a tempo there is no bar to step by.
    if (beats.empty() || first < 0 || static_cast<std::size_t>(first) >= beats.size() || !(bpm > 0.0f))
        return;
    // Shifts are counted from the analysed down beat, not from an earlier manual one, so applying
    // the same count twice gives the same time.
    double time = beats[static_cast<std::size_t>(first)] + static_cast<double>(song->nrOfBeatShift()) * kBeatShiftStep;
    // The limit is one beat past the last one, and `bar` is four beats long. At 120 BPM a beat
    // lasts 0.5 s and a bar 2 s, so a time of -0.3 moves to 1.7. With the last beat at 200 the
    // limit is 200.5, and 201 moves back to 199. Whole bars keep the position within the bar.
    const double end = beats.back() + 60.0 / bpm;
    const double bar = 240.0 / bpm;
    while (time < 0.0 && time <= end)
        time += bar;
    while (time > end && time >= 0.0)
        time -= bar;
    // Passing true asks for a new grid even while the deck plays or the time falls on an existing
    // beat.
    setDownBeatForTurntableWithDownBeatTime(deck, static_cast<float>(time), true, library);
}

void DJBpmSavingUtils::shiftBeatsLeftForTurntable(Turntable& deck)
{
    // Changes just the counter; `setBeatShiftForTurntable` turns it into a time and requests the
    // new grid.
    deck.song()->setNrOfBeatShift(deck.song()->nrOfBeatShift() - 1);
}

void DJBpmSavingUtils::shiftBeatsRightForTurntable(Turntable& deck)
{
    deck.song()->setNrOfBeatShift(deck.song()->nrOfBeatShift() + 1);
}

void DJBpmSavingUtils::toggleStraightTempoBeatAnalysisForTurntable(Turntable& deck)
{
    deck.song()->setUseStraightBeatInfo(!deck.song()->useStraightBeatInfo());
}

void DJBpmSavingUtils::revertManualBeatTimeOfTurntable(Turntable& deck, DJUserDataLibrary& library)
{
    // Looks at the stored result rather than the song's own value, so a manual beat time that the
    // result does not contain is left alone.
    if (resultHas(*deck.song(), "manualBeatTime"))
        removeManualBeatTimeForPersistentIDOnTurntable(titleIDOf(deck), deck, library);
}

void DJBpmSavingUtils::restoreAnalyzedDownBeatOfTuntable(Turntable& deck, DJUserDataLibrary& library)
{
    const platform::Ref<Song> song = deck.song();
    // Undoes one correction per call, the index first. If a manual grid start is present as well,
    // a second call removes it.
    if (song->manualFirstDownBeatIndex() != -1) {
        removeManualFirstDownBeatForPersistentIDOnTurntable(titleIDOf(deck), deck, library);
        return;
    }
    if (resultHas(*song, "manualGridStart")) {
        removeManualGridStartPointForPersistentIDOnTurntable(titleIDOf(deck), deck, library);
        // Removing the index leaves the grid as it is, but a grid built from a manual start has to
        // be made again. The empty message carries no manual values.
        postNeedsUpdate(deck, {});
    }
}

bool DJBpmSavingUtils::canRestoreAnalyzedDownBeatOfTurntable(Turntable& deck)
{
    const platform::Ref<Song> song = deck.song();
    const std::int64_t manual = song->manualFirstDownBeatIndex();
    // A manual index equal to the analysed one is no edit: with 2 analysed, 5 can be restored and
    // 2 cannot. While the beat grid is being processed the answer is false in either case.
    const bool edited = (manual != -1 && manual != song->autoFirstDownBeatIndex()) || resultHas(*song, "manualGridStart");
    const platform::Ref<SongProcessor> holder = song->processor(Song::kBeatGridInfo);
    return edited && !(holder && holder->isProcessing());
}

bool DJBpmSavingUtils::canRestoreBPM(Turntable& deck)
{
    const platform::Ref<Song> song = deck.song();
    const platform::Value analysed = beatGridResult(*song)["analyzedBPM"];
    // Compares the BPM recorded in the result with the one the song now uses as its automatic
    // value. Without a recorded number there is nothing to restore.
    return analysed.isNumber() && analysed.toFloat() != song->autoBPMValue();
}

bool DJBpmSavingUtils::isBPMValueManuallyTappedOfTurntable(Turntable& deck)
{
    const platform::Ref<Song> song = deck.song();
    const float bpm = song->bpm();
    const float analysed = song->autoBPMValue();
    // Half and double tempo count as the analysed BPM. With 120 analysed, 60, 120 and 240 are not
    // tapped, while 121 is; the comparison is exact.
    return bpm != analysed && bpm != analysed * 2.0f && bpm != analysed * 0.5f;
}

bool DJBpmSavingUtils::analyzedBpmIsEqualToModelBpmOfTurntable(Turntable& deck)
{
    const platform::Ref<QBTrack> track = deck.songTrack();
    if (!track)
        return false;
    const platform::Value analysed = analyzedBpmForTrack(*track);
    // False without a track or a stored number, so `saveManualBpmForTurntable` then saves the
    // manual value.
    return analysed.isNumber() && analysed.toFloat() == deck.song()->bpm();
}

float DJBpmSavingUtils::modelBpmForTurntable(Turntable& deck)
{
    return deck.song()->bpm();
}

platform::Value DJBpmSavingUtils::analyzedBpmForTrack(QBTrack& track)
{
    // Reads the saved processing results, so the track need not be loaded on a deck. None is
    // returned when nothing was saved or the beat grid is absent.
    const auto stored = DJProcessingDataManager::checkForSavedProcessingResultForTrack(&track);
    if (!stored)
        return {};
    const auto grid = stored->find(Song::kBeatGridInfo);
    return grid == stored->end() ? platform::Value() : grid->second["bpm"];
}

platform::Value DJBpmSavingUtils::manualBpmForTrack(QBTrack& track, DJUserDataLibrary& library)
{
    const platform::Value entry = library.objectForTrack(track);
    const platform::Value manual = entry["song.manualBpm"];
    // The current key wins; the legacy one is read for entries that lack it.
    return manual.isNone() ? entry[DJUserDataLibrary::kLegacyBpmKeyPath] : manual;
}

platform::Value DJBpmSavingUtils::bpmForTrack(QBTrack& track, DJUserDataLibrary& library)
{
    const platform::Value manual = manualBpmForTrack(track, library);
    // The user's BPM takes precedence over the cached one.
    return manual.isNone() ? DJCachedDataLibrary::sharedCachedDataLibrary().bpmForTrack(track) : manual;
}

platform::Value DJBpmSavingUtils::displayedBPMForTrack(QBTrack& track, DJUserDataLibrary& library)
{
    const platform::Value bpm = bpmForTrack(track, library);
    // The track's own "BPM" attribute is the last resort, after the manual and the cached value.
    return bpm.isNone() ? track.objectForKey("BPM") : bpm;
}

std::optional<std::string> DJBpmSavingUtils::displayedBPMValueForTrack(QBTrack& track, DJUserDataLibrary& library)
{
    const platform::Value bpm = displayedBPMForTrack(track, library);
    // A missing or non-numeric value gives no text, so callers can tell it from a BPM of 0.
    if (!bpm.isNumber())
        return std::nullopt;
    char text[32];
    // Rounds to a whole number for display: 127.6 becomes "128". The buffer size bounds the
    // output.
    std::snprintf(text, sizeof text, "%.0f", bpm.toDouble());
    return std::string(text);
}
