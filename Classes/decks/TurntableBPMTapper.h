#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"

#include <cstdint>
#include <deque>

class Turntable;

/// The tap-tempo counter of a deck: the user taps along with the music; the tapper derives a
/// BPM from the intervals and a representative beat from the tapped positions and writes them
/// into the deck's song as the user's values. Reads the time of each tap from the main run
/// loop's clock. Made by its deck on first use and owned by it; main thread.
class TurntableBPMTapper : public platform::Object {
    QB_OBJECT(TurntableBPMTapper)
public:
    static inline const platform::Key kTap{"tap"};
    static inline const platform::Key kCurrentBPM{"currentBPM"};
    static inline const platform::Key kTapCount{"tapCount"};
    static inline const platform::Key kCanApplyTaps{"canApplyTaps"};

    /// A pause longer than this ends a sequence, seconds.
    static constexpr double kMaximumTapInterval = 2.5;
    /// The rates kept.
    static constexpr std::size_t kMaximumRates = 20;

    /// A tapper for `deck` (held weakly).
    explicit TurntableBPMTapper(Turntable& deck);

    /// Always true.
    bool tap() const noexcept { return true; }
    /// One tap at deck position `seconds`.
    void setTap(float seconds);
    float currentBPM() const noexcept { return m_currentBPM; }
    /// Stores the BPM and gives the song its BPM at normal speed.
    void setCurrentBPM(float bpm);
    /// The BPM of the rates: 60 without any, else their geometric mean (without the largest
    /// and the smallest from three on) × 60.
    float calculatedCurrentBPM() const;
    /// Gives the song the tapped beat closest to the BPM's period, or −1 when there is none.
    void setRepresentativeBeat();
    std::int32_t tapCount() const noexcept { return m_tapCount; }
    bool canApplyTaps() const noexcept { return m_canApplyTaps; }
    void setCanApplyTaps(bool canApply);
    /// Ends the sequence and clears the song's tapped BPM.
    void reset();
    /// Clears the song's tapped BPM and beat, then `reset`.
    void resetTaps();
    /// Seconds of the run loop's clock of the previous tap; 0 when no sequence runs.
    double lastTime() const noexcept { return m_lastTime; }

private:
    platform::Weak<Turntable> m_deck;
    float m_currentBPM = 0.0f;
    double m_lastTime = 0.0;
    std::deque<double> m_rates;       // 1 ÷ seconds between consecutive taps
    std::deque<float> m_beatTimes;    // deck position of each tap, seconds
    std::int32_t m_tapCount = 0;
    bool m_canApplyTaps = false;
};
