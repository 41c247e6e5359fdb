#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Timer;
}
class DJModel;

/// Sends MIDI beat clock to the controllers that want it: a Start (FA) on a beat of the
/// active deck, then Timing Clock bytes (F8) laid out over each beat as it plays, stamped
/// ahead from the deck's beat grid and speed, and a Stop (FC) when the deck stops or its
/// beats cannot be followed. A clock step runs 20 ms before each beat and schedules that
/// beat's ticks; the timing comes from the stamps, not from when the step runs. Main thread.
class QBMidiClockController : public platform::Object {
    QB_OBJECT(QBMidiClockController)
public:
    /// What a clock step reads of the active deck.
    struct Deck {
        /// Which deck it is (the step re-aligns when it changes); null for none.
        const void* identity = nullptr;
        bool isPlaying = false;
        /// The analysed beats, seconds, increasing.
        std::vector<double> beats;
        std::int64_t firstDownBeatIndex = 0;
        std::int32_t timeSignatureIndex = 4;
        double duration = 0;
        /// The play position, seconds.
        double currentTime = 0;
        double speed = 1;
    };
    using DeckSource = std::function<Deck()>;
    /// The destinations that take the clock now (the devices whose "midiClock" is on).
    using DestinationSource = std::function<std::vector<platform::Ref<platform::MidiEndpoint>>()>;

    /// A beat index that names no beat.
    static constexpr std::uint64_t kNoBeat = static_cast<std::uint64_t>(INT64_MAX);

    QBMidiClockController(DeckSource deck, DestinationSource destinations);
    ~QBMidiClockController() override;

    /// The program's clock: the shared model's active deck, following every deck's
    /// `isPlaying` and the mixer's `masterCrossfade`, and sending to the endpoint manager's
    /// online destinations whose device setting "midiClock" is 1 (software ports only once
    /// the user enabled them).
    static platform::Ref<QBMidiClockController> makeForApplication();
    /// The same over `model`, which must outlive the clock.
    static platform::Ref<QBMidiClockController> makeForModel(DJModel& model);

    /// Reads the active deck's playing state; when it changed, starts or stops the clock.
    void playingStateMayHaveChanged();
    /// One clock step.
    void doClock();

    /// The first beat after the play position, if less than 5 s ahead; else `kNoBeat`.
    std::uint64_t nextBeatIndex() const;
    /// The first downbeat after the play position within the song's duration; else `kNoBeat`.
    std::uint64_t nextDownBeatIndex() const;
    /// How far the planned start of the next beat lies from where beat `beatTime` really is.
    double beatClockOffset(double beatTime) const;
    /// Sends Start (FA) or Stop (FC) at `hostTime` unless that was the last one sent.
    void sendMidiStart(bool start, std::uint64_t hostTime);
    /// Sends `count` F8 bytes, the k-th at now + start + k × interval (nanoseconds).
    void sendMidiClockTicks(std::uint32_t count, std::uint64_t startNanoseconds, std::uint64_t intervalNanoseconds);

    /// Timing Clock bytes a beat: 24 / (index / 4) in whole numbers; 0 below an index of 4.
    static std::uint32_t ticksPerBeat(std::int32_t timeSignatureIndex) noexcept;
    bool startSent() const noexcept { return m_startSent; }

private:
    void send(std::span<const platform::MidiPacketView> packets);
    void stopPath();
    void scheduleStep(double seconds);
    void cancelSteps();
    double nowSeconds() const;

    DeckSource m_deckSource;
    DestinationSource m_destinations;
    Deck m_deck;
    const void* m_currentDeck = nullptr;
    double m_currentAudioTime = 0;
    std::uint64_t m_currentHostTime = 0;
    std::uint64_t m_nextBeatIndex = kNoBeat;
    /// Host time in seconds at which the next beat is planned to begin; none while stopped.
    std::optional<double> m_nextTickTime;
    bool m_playing = false;
    bool m_startSent = false;
    std::shared_ptr<platform::Timer> m_step;
    std::vector<platform::Observation> m_observations;
};
