#pragma once
#include "Classes/decks/TurntableAudioTimeDelegate.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>

class Song;
class Turntable;

namespace qbtest {

/// A deck's audio side as the deck views ask it: a position, a slip position and whether the
/// deck slips, all set by the test. Main thread.
class SetDeckPosition : public platform::Object, public TurntableAudioTimeDelegate {
public:
    float currentAbsoluteTimeForTurntable(Turntable&) override { return position; }
    float currentSlipModeTimeForTurntable(Turntable&) override { return slipPosition; }
    bool isSlippingOnTurntable(Turntable&) override { return slipping; }
    float currentAudioRateForTurntable(Turntable&) override { return 1.0f; }
    void fillArrayForTurntable(Turntable&, float*, std::uint32_t, bool, bool) override {}

    float position = 0.0f;
    float slipPosition = 0.0f;
    bool slipping = false;
};

/// The waveform analysis of a synthetic track at 44,100 Hz, as the analysis stores it: its
/// levels follow `levelAt` (0 to 1 at a time in seconds) and its colours `hueAt` (0 to 1).
struct SyntheticWaveform {
    double duration = 10.0;
    std::function<double(double seconds)> levelAt = [](double) { return 0.8; };
    std::function<double(double seconds)> hueAt = [](double) { return 0.3; };

    /// The final "waveInfo" and "waveColorsInfo" results (bytes).
    platform::ValueDictionary finalWaveInfo() const;
    platform::ValueDictionary finalColorsInfo() const;
    /// The pieces a running analysis has delivered up to `fraction` of the track (floats), in
    /// the form the song's holders take them block by block; `run` names the analysis run.
    platform::ValueDictionary partialWaveInfo(double fraction, const std::string& run = "run-1") const;
    platform::ValueDictionary partialColorsInfo(double fraction, const std::string& run = "run-1") const;

    /// Gives `song` the final results (and its duration, loaded), ending a running analysis.
    void giveFinal(Song& song) const;
    /// Gives `song` a running analysis that has reached `fraction` (and its duration, loaded).
    void givePartial(Song& song, double fraction) const;

    /// Detail blocks, colours and overview values a second.
    static constexpr double kDetailRate = 44100.0 / 160.0;
    static constexpr double kColourRate = 44100.0 / 1024.0;
    double overviewRate() const;
};

}  // namespace qbtest
