/*
 * Gives code that observes a deck one shared constant per path, so that the same dotted string
 * isn't spelled out, and possibly mistyped, at each place of use.
 */
#pragma once
#include "Platform/Foundation/KeyPath.h"

/// The paths into a deck's own parts that the deck, its description and its follower observe
/// or declare as dependencies, each split once.
struct TurntableKeyPaths {
    // The path is walked from the object being observed, here the deck: its effects, then the
    // entry "tempo", then that entry's value.
    static inline const platform::KeyPath kTempoCurrentValue{"effects.tempo.currentValue"};
    static inline const platform::KeyPath kPitchCurrentValue{"effects.pitch.currentValue"};
    static inline const platform::KeyPath kPitchIsEnabled{"effects.pitch.isEnabled"};
    static inline const platform::KeyPath kFilterCurrentValue{"effects.filter.currentValue"};
    static inline const platform::KeyPath kSongBpm{"song.bpm"};
    static inline const platform::KeyPath kSongKeyIndex{"song.keyIndex"};
    static inline const platform::KeyPath kSongLooping{"song.looping"};
    static inline const platform::KeyPath kSongLoadingSuccess{"song.loadingSuccess"};
    static inline const platform::KeyPath kSongNonTransparentLoopingMode{"song.nonTransparentLoopingMode"};
    static inline const platform::KeyPath kSongShowLoopRegionLiveUpdate{"song.showLoopRegionLiveUpdateInView"};
    static inline const platform::KeyPath kSongTrack{"song.track"};
    // A single step, on the deck itself; TurntableFollower observes it on the other decks.
    static inline const platform::KeyPath kDisplayBPM{"displayBPM"};
    static inline const platform::KeyPath kViewWaveSlip{"view.state.waveSlip"};
};
