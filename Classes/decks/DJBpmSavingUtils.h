#pragma once
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

class DJUserDataLibrary;
class QBTrack;
class Turntable;

/// Every edit a user makes to a song's tempo and beat grid (halving and doubling, a tapped
/// tempo, the downbeat, shifting the grid, the straight grid, going back to the analysed
/// values), kept in step with the user store; a grid that must be found again is asked of
/// the analysis with "DJAnalysisNeedsUpdate". Also which tempo a track shows anywhere.
/// Class operations without state; main thread. Callers give the user store (the shared one).
class DJBpmSavingUtils {
public:
    DJBpmSavingUtils() = delete;

    /// Seconds within which a downbeat set by hand counts as lying on the beat grid.
    static constexpr double kOnBeatTolerance = 0.0185;
    /// Seconds one step of a grid shift moves the downbeat.
    static constexpr double kBeatShiftStep = 0.003;

    /// The deck's tempo times `factor` as its manual tempo, when that stays within a third to
    /// three times the analysed tempo.
    static void scaleBpmOfTurntableWithFactor(Turntable& deck, float factor, DJUserDataLibrary& library);
    /// Stores the manual tempo, or drops it when it is the analysed one.
    static void saveManualBpmForTurntable(Turntable& deck, DJUserDataLibrary& library);
    /// Drops the manual tempo when an analysed one is stored.
    static void restoreAnaylzedBpmOfTuntable(Turntable& deck, DJUserDataLibrary& library);

    /// The downbeat at the deck's current time, the grid kept where it can be.
    static void setDownBeatForTurntable(Turntable& deck, DJUserDataLibrary& library);
    /// The downbeat at `time`: only the downbeat index moves when `time` lies on the grid
    /// (or the deck plays, or the grid was optimised); otherwise, or when asked, a new grid.
    static void setDownBeatForTurntableWithDownBeatTime(Turntable& deck, float time, bool alwaysUpdateGrid,
                                                        DJUserDataLibrary& library);
    /// Asks for a new grid, starting at `downBeat` when given.
    static void updateBeatGridForTurntableWithDownBeat(Turntable& deck, std::optional<float> downBeat,
                                                       DJUserDataLibrary& library);
    /// A new grid at the analysed downbeat moved by the song's shift steps.
    static void setBeatShiftForTurntable(Turntable& deck, DJUserDataLibrary& library);
    static void shiftBeatsLeftForTurntable(Turntable& deck);
    static void shiftBeatsRightForTurntable(Turntable& deck);
    static void toggleStraightTempoBeatAnalysisForTurntable(Turntable& deck);
    static void revertManualBeatTimeOfTurntable(Turntable& deck, DJUserDataLibrary& library);
    /// Drops the manual downbeat; without one, the manual grid start (asking for a new grid).
    static void restoreAnalyzedDownBeatOfTuntable(Turntable& deck, DJUserDataLibrary& library);
    static bool canRestoreAnalyzedDownBeatOfTurntable(Turntable& deck);
    /// The analysed tempo differs from the one in use.
    static bool canRestoreBPM(Turntable& deck);
    /// The tempo differs from the analysed one, from twice it and from half it.
    static bool isBPMValueManuallyTappedOfTurntable(Turntable& deck);
    static bool analyzedBpmIsEqualToModelBpmOfTurntable(Turntable& deck);
    static float modelBpmForTurntable(Turntable& deck);

    /// The stored analysis' tempo of `track`, or none.
    static platform::Value analyzedBpmForTrack(QBTrack& track);
    /// The manual tempo saved for `track` (or its older "song.bpm"), or none.
    static platform::Value manualBpmForTrack(QBTrack& track, DJUserDataLibrary& library);
    /// The manual tempo, else the cached analysed one.
    static platform::Value bpmForTrack(QBTrack& track, DJUserDataLibrary& library);
    /// `bpmForTrack`, else the track's own "BPM".
    static platform::Value displayedBPMForTrack(QBTrack& track, DJUserDataLibrary& library);
    /// The displayed tempo as whole beats per minute, or none.
    static std::optional<std::string> displayedBPMValueForTrack(QBTrack& track, DJUserDataLibrary& library);

    /// Each resets one manual value of the deck's song and removes it from the entry of
    /// `songKey` (nothing there for an empty key).
    static void removeManualBpmForPersistentIDOnTurntable(const std::string& songKey, Turntable& deck, DJUserDataLibrary& library);
    static void removeManualFirstDownBeatForPersistentIDOnTurntable(const std::string& songKey, Turntable& deck,
                                                                    DJUserDataLibrary& library);
    static void removeManualGridStartPointForPersistentIDOnTurntable(const std::string& songKey, Turntable& deck,
                                                                     DJUserDataLibrary& library);
    static void removeManualBeatTimeForPersistentIDOnTurntable(const std::string& songKey, Turntable& deck,
                                                               DJUserDataLibrary& library);
};
