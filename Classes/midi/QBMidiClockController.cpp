/*
 * Turns the beats of the active deck into a stream of time-stamped MIDI clock messages. A change
 * of the playing state starts or cancels a chain of steps; each step takes a fresh snapshot of the
 * deck, picks the beat to lay out, sends its ticks and schedules the next step shortly before the
 * following beat. The planned start of that following beat is remembered, and comparing it with
 * the deck's real position shows whether the stream still fits or must be aligned again. When no
 * usable beat is found, the stream stops and the step is retried at a short interval.
 */
#include "Classes/midi/QBMidiClockController.h"

#include "Classes/decks/Song.h"
#include "Classes/midi/QBMidiSoftwarePortSettings.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/MIDI/MidiDevicePropertyStore.h"
#include "Platform/MIDI/MidiEndpointManager.h"
#include "Platform/MIDI/MidiHostTime.h"

#include <cmath>

namespace {

constexpr std::uint8_t kMidiStart = 0xFA;
constexpr std::uint8_t kMidiStop = 0xFC;
constexpr std::uint8_t kMidiTimingClock = 0xF8;
// A beat whose planned start is off by more than this re-aligns the clock.
constexpr double kAlignmentTolerance = 0.01;
// A beat farther ahead than this is not waited for.
constexpr double kLongestWaitForBeat = 5.0;
// Steps run this long before the beat they lay out.
constexpr double kStepLead = 0.02;
constexpr double kRetryInterval = 0.2;

}  // namespace

const platform::ClassInfo& QBMidiClockController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiClockController>("QBMidiClockController", platform::Object::staticClassInfo());
    return info;
}

QBMidiClockController::QBMidiClockController(DeckSource deck, DestinationSource destinations)
    : m_deckSource(std::move(deck)), m_destinations(std::move(destinations))
{
}

// A pending step would call into this object, so it is cancelled before the members go away.
QBMidiClockController::~QBMidiClockController()
{
    cancelSteps();
}

platform::Ref<QBMidiClockController> QBMidiClockController::makeForApplication()
{
    return makeForModel(DJModel::sharedDJModel());
}

platform::Ref<QBMidiClockController> QBMidiClockController::makeForModel(DJModel& model)
{
    // Without an active deck this gives the default snapshot, which is not playing. A deck without
    // a song gives no beats, so a step stops the stream and keeps retrying until a song with beats
    // is there.
    const auto deckSource = [&model] {
        Deck deck;
        const platform::Ref<Turntable> turntable = model.activeTurntable();
        if (!turntable) return deck;
        deck.identity = turntable.get();
        deck.isPlaying = turntable->isPlaying();
        deck.speed = turntable->turntableSpeed();
        if (const platform::Ref<Song> song = turntable->song()) {
            for (const platform::Value& beat : song->normalizedBeats()) deck.beats.push_back(beat.toDouble());
            deck.firstDownBeatIndex = song->normalizedFirstDownBeatIndex();
            deck.timeSignatureIndex = song->timeSignatureIndex();
            deck.duration = song->duration();
            deck.currentTime = song->currentTime();
        }
        return deck;
    };
    // Runs anew for each batch sent, so a device that goes online or has its setting changed is
    // taken into account from the next batch on.
    const auto destinations = [] {
        std::vector<platform::Ref<platform::MidiEndpoint>> clocked;
        platform::MidiDevicePropertyStore& settings = platform::MidiDevicePropertyStore::sharedStore();
        const QBMidiSoftwarePortSettings ports;
        for (const auto& destination : platform::MidiEndpointManager::sharedManager().destinations())
            if (destination->isOnline() && ports.mayDrive(*destination) && settings.integerPropertyForKey(*destination, "midiClock") == 1)
                clocked.push_back(destination);
        return clocked;
    };
    auto clock = platform::make<QBMidiClockController>(deckSource, destinations);
    // The callbacks hold a plain pointer: a counted reference stored in the clock's own
    // observations would keep the clock alive for good.
    QBMidiClockController* self = clock.get();
    for (const char* path : {"turntable1.isPlaying", "turntable2.isPlaying", "mixer.masterCrossfade"})
        clock->m_observations.push_back(model.observe(platform::KeyPath(path), platform::Observe::newValue,
                                                      [self](const platform::Change&) { self->playingStateMayHaveChanged(); }));
    // Reads the state once at the start, so a deck that already plays gets its clock without
    // waiting for a change.
    clock->playingStateMayHaveChanged();
    return clock;
}

// Both divisions drop the remainder: index 4 gives 24 / 1 = 24 ticks, 8 gives 24 / 2 = 12, 12
// gives 24 / 3 = 8, and 3 gives 0 because 3 / 4 is 0, which also avoids dividing by zero.
std::uint32_t QBMidiClockController::ticksPerBeat(std::int32_t timeSignatureIndex) noexcept
{
    const std::int32_t quarters = timeSignatureIndex / 4;
    return quarters <= 0 ? 0 : static_cast<std::uint32_t>(24 / quarters);
}

double QBMidiClockController::nowSeconds() const
{
    return static_cast<double>(QBMidiHostTimeNow()) / QBMidiHostTicksPerSecond();
}

void QBMidiClockController::playingStateMayHaveChanged()
{
    const bool playing = m_deckSource().isPlaying;
    // A switch from one playing deck to another ends here, as the flag stays true; the next step
    // notices the new deck by its identity.
    if (playing == m_playing) return;
    m_playing = playing;
    // Forgetting the plan makes the next start look for a downbeat instead of trying to continue
    // the old stream.
    m_nextBeatIndex = kNoBeat;
    m_nextTickTime.reset();
    cancelSteps();
    if (playing) doClock();
    else sendMidiStart(false, QBMidiHostTimeNow());
}

std::uint64_t QBMidiClockController::nextBeatIndex() const
{
    const auto& beats = m_deck.beats;
    for (std::size_t i = 0; i < beats.size(); ++i)
        if (beats[i] > m_currentAudioTime) return beats[i] - m_currentAudioTime < kLongestWaitForBeat ? i : kNoBeat;
    return kNoBeat;
}

std::uint64_t QBMidiClockController::nextDownBeatIndex() const
{
    const auto& beats = m_deck.beats;
    const std::int64_t step = m_deck.timeSignatureIndex;
    // A step below 1 would keep the loop from advancing, and a first index outside the list would
    // read past its ends.
    if (step < 1 || m_deck.firstDownBeatIndex < 0 || m_deck.firstDownBeatIndex >= static_cast<std::int64_t>(beats.size())) return kNoBeat;
    // With a first downbeat of 2 and a step of 4 the candidates are 2, 6, 10 and so on; a position
    // between beats 6 and 7 gives 10.
    for (std::int64_t i = m_deck.firstDownBeatIndex; i < static_cast<std::int64_t>(beats.size()); i += step) {
        const double ahead = beats[static_cast<std::size_t>(i)] - m_currentAudioTime;
        if (ahead > 0 && ahead < m_deck.duration) return static_cast<std::uint64_t>(i);
    }
    return kNoBeat;
}

double QBMidiClockController::beatClockOffset(double beatTime) const
{
    const double untilPlanned = m_nextTickTime ? *m_nextTickTime - nowSeconds() : 0;
    // The deck plays its beats at its speed: deck seconds are real seconds divided by it.
    return untilPlanned - (beatTime - m_currentAudioTime) / m_deck.speed;
}

void QBMidiClockController::doClock()
{
    m_deck = m_deckSource();
    const bool sameDeck = m_deck.identity == m_currentDeck;
    // Beat indexes belong to one song's grid, so an index from another deck means nothing here.
    // The planned time stays, which lets the new deck join the running stream if one of its beats
    // fits.
    if (!sameDeck) m_nextBeatIndex = kNoBeat;
    m_currentDeck = m_deck.identity;
    // A deck that stands still or runs backwards has no beat length to lay ticks over.
    if (!m_playing || m_deck.beats.empty() || !(m_deck.speed > 0)) {
        stopPath();
        return;
    }
    // The host time and the play position form one pair: the stamps below are offsets from this
    // moment, so both are taken once and kept for the whole step.
    m_currentHostTime = QBMidiHostTimeNow();
    m_currentAudioTime = m_deck.currentTime;
    const std::vector<double>& beats = m_deck.beats;

    std::uint64_t beat = kNoBeat;
    bool aligned = false;
    // The usual case: the beat after the last one laid out is still where it was planned. The
    // bound also rules out kNoBeat.
    if (sameDeck && m_nextBeatIndex < beats.size()) {
        const double offset = beatClockOffset(beats[m_nextBeatIndex]);
        if (std::fabs(offset) <= kAlignmentTolerance) {
            beat = m_nextBeatIndex;
            aligned = true;
        } else {
            platform::log("Next beat %lu is %f off", static_cast<unsigned long>(m_nextBeatIndex), offset);
        }
    }
    if (!aligned) {
        // A stream is running but its expected beat does not fit, for example after a jump. If the
        // nearest coming beat falls on the planned time, the ticks go on unbroken; otherwise the
        // stream is laid on a downbeat.
        if (m_nextTickTime) {
            beat = nextBeatIndex();
            const double offset = beat == kNoBeat ? 0 : beatClockOffset(beats[beat]);
            if (beat == kNoBeat || std::fabs(offset) > kAlignmentTolerance) {
                platform::log("Cannot find aligned beat (offset = %f)... using next downbeat", offset);
                beat = nextDownBeatIndex();
            } else {
                platform::log("Found aligned beat (offset = %f)", offset);
            }
        } else {
            // Nothing is planned yet, so the stream begins on a downbeat.
            beat = nextDownBeatIndex();
        }
        platform::log("Calculated new start beat: %lu (timeSignatureIndex = %d)", static_cast<unsigned long>(beat == kNoBeat ? 0 : beat),
                      m_deck.timeSignatureIndex);
    }
    // The last beat of the grid cannot be used, as its length is measured to the beat after it.
    if (beat == kNoBeat || beat + 1 >= beats.size()) {
        platform::log("Error: no valid next beat found");
        stopPath();
        return;
    }
    const double beatTime = beats[beat];
    const double untilBeat = beatTime - m_currentAudioTime;
    // A downbeat may be found much farther ahead than 5 s. Then the step gives up for now, and the
    // retries find it again once the deck has come close enough.
    if (!(untilBeat > 0 && untilBeat <= kLongestWaitForBeat)) {
        platform::log("Error: invalid time until next beat: %f", untilBeat);
        stopPath();
        return;
    }
    // The new beat falls before the end of the ticks already laid out, so a Stop goes out, which
    // lets the Start below be sent again. A beat later than planned leaves a gap in the ticks and
    // the earlier Start in force. At a first start nothing is planned, the offset is negative and
    // this does not apply.
    if (const double offset = beatClockOffset(beatTime); offset > kAlignmentTolerance) {
        platform::log("Intermediate MIDI stop (offset = %f)", offset);
        sendMidiStart(false, QBMidiHostTimeNow());
    }

    // At position 10.0 and speed 1.25, with beats at 10.5 and 11.0, the beat is 0.4 s away and 0.4
    // s long. 24 ticks then lie about 16.7 ms apart, and the next step runs after 0.4 + 0.4 - 0.02
    // = 0.78 s.
    const double realUntilBeat = untilBeat / m_deck.speed;
    const double beatLength = (beats[beat + 1] - beatTime) / m_deck.speed;
    const std::uint32_t ticks = ticksPerBeat(m_deck.timeSignatureIndex);
    const auto startNanoseconds = static_cast<std::uint64_t>(realUntilBeat * 1e9);
    const auto intervalNanoseconds = ticks == 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(beatLength / ticks * 1e9);
    // Start carries the same time stamp as the first tick of the beat and is sent before it.
    if (!m_startSent) sendMidiStart(true, m_currentHostTime + QBMidiHostTimeFromNanoseconds(startNanoseconds));
    sendMidiClockTicks(ticks, startNanoseconds, intervalNanoseconds);
    m_nextBeatIndex = beat + 1;
    m_nextTickTime = static_cast<double>(m_currentHostTime) / QBMidiHostTicksPerSecond() + realUntilBeat + beatLength;
    scheduleStep(realUntilBeat + beatLength - kStepLead);
}

// Clears the plan, so a later step begins again on a downbeat, and keeps the chain of steps alive:
// the deck may get a song, a forward speed or a usable beat without its playing state changing.
void QBMidiClockController::stopPath()
{
    if (m_startSent) sendMidiStart(false, QBMidiHostTimeNow());
    m_nextBeatIndex = kNoBeat;
    m_nextTickTime.reset();
    scheduleStep(kRetryInterval);
}

void QBMidiClockController::sendMidiStart(bool start, std::uint64_t hostTime)
{
    // Keeps Start and Stop strictly alternating, so callers may ask for a Stop without knowing
    // whether a Start went out.
    if (start == m_startSent) return;
    platform::log("start: %d", start ? 1 : 0);
    const std::uint8_t byte = start ? kMidiStart : kMidiStop;
    const platform::MidiPacketView packet{hostTime, std::span(&byte, 1)};
    send(std::span(&packet, 1));
    m_startSent = start;
}

void QBMidiClockController::sendMidiClockTicks(std::uint32_t count, std::uint64_t startNanoseconds, std::uint64_t intervalNanoseconds)
{
    // The packets view this one byte instead of holding a copy, so it has to outlive them.
    static constexpr std::uint8_t kTick = kMidiTimingClock;
    std::vector<platform::MidiPacketView> packets;
    packets.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k)
        packets.push_back({m_currentHostTime + QBMidiHostTimeFromNanoseconds(startNanoseconds + k * intervalNanoseconds), std::span(&kTick, 1)});
    send(packets);
}

void QBMidiClockController::send(std::span<const platform::MidiPacketView> packets)
{
    // A beat with 0 ticks sends nothing, yet its step still plans the next beat.
    if (packets.empty()) return;
    // A destination that fails is logged and the others still get the packets.
    for (const auto& destination : m_destinations())
        if (const platform::Status status = destination->send(packets); !status.ok())
            platform::log("Error sending MIDI clock to %@: %@", destination->displayName(), status.description());
}

void QBMidiClockController::scheduleStep(double seconds)
{
    // At most one step is pending: a second chain would send the ticks of a beat twice. A delay
    // that comes out negative, as with very short beats, counts as 0.
    cancelSteps();
    m_step = platform::Timer::schedule(*this, platform::secondsToDuration(std::max(seconds, 0.0)), platform::Repeats::no,
                                       std::function<void(QBMidiClockController&, platform::Timer&)>(
                                           [](QBMidiClockController& clock, platform::Timer&) { clock.doClock(); }));
}

void QBMidiClockController::cancelSteps()
{
    if (m_step) m_step->invalidate();
    m_step.reset();
}
