/*
 * Turns a run of taps into a tempo and a beat position for the deck's song. Each accepted tap
 * supplies two measurements: the clock time since the previous tap, kept as a rate, and the deck
 * position, kept as a beat time. From the second tap on, the BPM is recomputed first and the
 * representative beat is chosen against it, so that order matters. A last tap time of zero means
 * no sequence is running, and resetting returns to that state. The deck is locked at each use;
 * once it is gone, only the tapper's own values change.
 */
#include "Classes/decks/TurntableBPMTapper.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

double nowInSeconds()
{
    return std::chrono::duration<double>(platform::RunLoop::main().now().time_since_epoch()).count();
}

}  // namespace

const platform::ClassInfo& TurntableBPMTapper::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<TurntableBPMTapper>("TurntableBPMTapper", platform::Object::staticClassInfo())
            .property(kTap, platform::ValueKind::boolean, [](platform::Object&) { return platform::Value(true); },
                      [](platform::Object& o, const platform::Value& v) {
                          static_cast<TurntableBPMTapper&>(o).setTap(v.toFloat());
                      })
            .property(kCurrentBPM, &TurntableBPMTapper::currentBPM, &TurntableBPMTapper::setCurrentBPM)
            .readOnly(kTapCount, &TurntableBPMTapper::tapCount)
            .property(kCanApplyTaps, &TurntableBPMTapper::canApplyTaps, &TurntableBPMTapper::setCanApplyTaps);
    return info;
}

QB_REGISTER_CLASS(TurntableBPMTapper);

TurntableBPMTapper::TurntableBPMTapper(Turntable& deck) : m_deck(&deck) {}

void TurntableBPMTapper::setTap(float seconds)
{
    const double now = nowInSeconds();
    if (m_lastTime == 0.0) {
        m_beatTimes.push_back(seconds);
        setCanApplyTaps(false);
    } else if (now - m_lastTime > kMaximumTapInterval) {
        // Leaves the last time at 0, so the next tap takes the first branch above.
        reset();
        setCanApplyTaps(false);
        return;   // this tap is discarded; the next one starts a new sequence
    } else if (now == m_lastTime) {
        // A zero interval would divide by zero in the rate below.
        return;
    } else {
        if (m_rates.size() >= kMaximumRates) {
            // Both queues drop their oldest entry together, so there stays one more beat time than
            // rates: at most 21 against 20.
            m_rates.pop_front();
            if (!m_beatTimes.empty()) m_beatTimes.pop_front();
        }
        m_rates.push_back(1.0 / (now - m_lastTime));
        m_beatTimes.push_back(seconds);
        setCurrentBPM(calculatedCurrentBPM());
        setRepresentativeBeat();
        setCanApplyTaps(true);
    }
    m_lastTime = now;
    const platform::ChangeNotice notice(*this, kTapCount);
    ++m_tapCount;
}

void TurntableBPMTapper::setCurrentBPM(float bpm)
{
    {
        const platform::ChangeNotice notice(*this, kCurrentBPM);
        m_currentBPM = bpm;
    }
    const platform::Ref<Turntable> deck = m_deck.lock();
    if (!deck) return;
    const float speed = deck->masterSpeed();
    // Tapping 126 at speed 1.05 gives the song 120; a stopped speed of 0 skips the division.
    deck->song()->setManualBpm(speed != 0.0f ? bpm / speed : bpm);
}

float TurntableBPMTapper::calculatedCurrentBPM() const
{
    const std::size_t n = m_rates.size();
    if (n == 0) return 60.0f;
    float product = 1.0f;
    for (const double rate : m_rates) product = static_cast<float>(product * rate);
    if (n <= 2) return static_cast<float>(std::pow(product, 1.0 / static_cast<double>(n)) * 60.0);
    const auto [smallest, largest] = std::minmax_element(m_rates.begin(), m_rates.end());
    // Dividing the extremes out leaves n - 2 factors for the root: rates 2, 2 and 4 give 16, then
    // 4, then 2, hence 120 BPM.
    if (*largest != 0.0) product = static_cast<float>(product / *largest);
    if (*smallest != 0.0) product = static_cast<float>(product / *smallest);
    return static_cast<float>(std::pow(product, 1.0 / static_cast<double>(n - 2)) * 60.0);
}

void TurntableBPMTapper::setRepresentativeBeat()
{
    const platform::Ref<Turntable> deck = m_deck.lock();
    if (!deck) return;
    const platform::Ref<Song> song = deck->song();
    // Two rates take three taps, so the second tap already sets a BPM but still no beat.
    if (m_currentBPM == 0.0f || m_rates.size() < 2 || !deck->isPlaying()) {
        song->setManualBeatTime(-1.0f);
        return;
    }
    if (m_beatTimes.size() < 2) return;
    const double period = 60.0 / m_currentBPM;
    double bestDistance = std::numeric_limits<double>::infinity();
    float beat = m_beatTimes.front();
    for (std::size_t i = 1; i < m_beatTimes.size(); ++i) {
        const double distance = std::fabs(static_cast<double>(m_beatTimes[i] - m_beatTimes[i - 1]) - period);
        // The strict comparison keeps the earliest pair on a tie. At 120 BPM the period is 0.5, so
        // beats 10.0, 10.6 and 11.1 select 10.6, the start of the closest gap.
        if (distance < bestDistance) {
            bestDistance = distance;
            beat = m_beatTimes[i - 1];
        }
    }
    const float speed = deck->masterSpeed();
    song->setManualBeatTime(speed != 0.0f ? beat / speed : beat);
}

void TurntableBPMTapper::setCanApplyTaps(bool canApply)
{
    const platform::ChangeNotice notice(*this, kCanApplyTaps);
    m_canApplyTaps = canApply;
}

void TurntableBPMTapper::reset()
{
    m_rates.clear();
    m_beatTimes.clear();
    setCurrentBPM(0.0f);
    // With the rates empty and the BPM at 0, this writes -1 as the song's beat.
    setRepresentativeBeat();
    m_lastTime = 0.0;
    {
        const platform::ChangeNotice notice(*this, kTapCount);
        m_tapCount = 0;
    }
    setCanApplyTaps(false);
}

void TurntableBPMTapper::resetTaps()
{
    if (const platform::Ref<Turntable> deck = m_deck.lock()) {
        deck->song()->setManualBpm(0.0f);
        deck->song()->setManualBeatTime(-1.0f);
    }
    reset();
}
