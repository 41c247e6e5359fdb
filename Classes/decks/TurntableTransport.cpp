/*
 * Decides at each moment what sets a deck's speed: the play state or something that has taken hold
 * of it. Scratching mode is the switch between the two. While it is on, starting and stopping
 * change the playing flag but not the speed; when it goes off, the speed is computed again from
 * the playing flag, the direction and the tempo. Ramps and spins turn it on and let an animation
 * write the deck's temporary speed. Their reports come back through animationDidEnd and
 * animationDidStop, which tell the two kinds apart by the animation's user data.
 */
#include "Classes/decks/TurntableTransport.h"

#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "Classes/core/DJAnimation.h"
#include "Classes/core/Effect.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"

#include "Platform/Foundation/Defaults.h"

#include <cmath>
#include <string>

namespace {

using platform::Value;

const std::string kAnimationType = "animationType";
const std::string kRampingAnimation = "rampingAnimation";
const std::string kSpinningAnimation = "spinningAnimation";
const std::string kShouldPauseTurntable = "shouldPauseTurntable";

bool isAnimationOfType(const QBAnimation& animation, const std::string& type)
{
    // An animation that isn't a DJAnimation matches no type, so the report handlers ignore it.
    const auto* djAnimation = dynamic_cast<const DJAnimation*>(&animation);
    return djAnimation && djAnimation->userData()[kAnimationType].toString() == type;
}

constexpr float kEndSeekMargin = 0.001f;   // seconds before the end for backwards play

}  // namespace

TurntableTransport::TurntableTransport(Turntable& deck) noexcept : m_deck(deck) {}

TurntableTransport::~TurntableTransport() = default;

// State --------------------------------------------------------------------------------------

template <class V>
void TurntableTransport::announce(const platform::Key& key, std::atomic<V>& field, V value)
{
    // The notice lives to the end of the function and so spans the store. The release store pairs
    // with the acquire loads of the getters that other threads may call.
    const platform::ChangeNotice notice(m_deck, key);
    field.store(value, std::memory_order_release);
}

bool TurntableTransport::songLoaded() const { return m_deck.song()->loadingSuccess(); }

void TurntableTransport::setIsPlaying(bool playing)
{
    Turntable& deck = m_deck;
    if (!songLoaded()) {
        // With no song loaded a stop still clears the temporary flag, but the playing state stays
        // as it is and isn't announced.
        if (!playing) deck.setPlayingIsTemporary(false);
        return;
    }
    announce(Turntable::kIsPlaying, m_isPlaying, playing);
    if (playing) {
        // In scratching mode the speed belongs to a hand or an animation, so only the flag changes
        // here; setScratchingMode(false) picks the matching speed up later.
        if (!scratchingMode()) setTemporarySpeed(reverse() ? -deck.masterSpeed() : deck.masterSpeed());
        deck.setIsTraditionalCueSettable(false);
    } else {
        if (!scratchingMode()) setTemporarySpeed(0.0f);
        deck.setPlayingIsTemporary(false);
    }
}

void TurntableTransport::setReverse(bool reverse)
{
    // The speed is negated below, so a repeated call with the same direction would turn it back
    // without this check.
    if (reverse == this->reverse()) return;
    announce(Turntable::kReverse, m_reverse, reverse);
    // Negating the present speed, not the tempo, keeps its size: 0.5 part of the way through a
    // ramp becomes -0.5.
    setTemporarySpeed(-temporarySpeed());
}

void TurntableTransport::setTemporarySpeed(float speed)
{
    announce(Turntable::kTemporarySpeed, m_temporarySpeed, speed);
    // Standing exactly at the end, backwards play needs a position it can start from.
    const float duration = m_deck.song()->duration();
    // A song of 180 s standing at 180 is moved to 179.999. With a duration of 0 the request is
    // negative and setStartPosition ignores it.
    if (speed < 0.0f && duration == m_deck.currentAudioTime()) setStartPosition(duration - kEndSeekMargin);
}

float TurntableTransport::speedForPlayState() const
{
    if (!isPlaying()) return 0.0f;
    return reverse() ? -m_deck.masterSpeed() : m_deck.masterSpeed();
}

void TurntableTransport::setScratchingMode(bool scratching)
{
    announce(Turntable::kScratchingMode, m_scratchingMode, scratching);
    if (scratching) {
        // The old ramp's stop report would otherwise switch off the mode that has just been
        // entered.
        stopRampWithoutLeavingScratching();
        dropSpinningAnimation();
    } else {
        // The speed comes from the playing flag as it is now, so a caller that also changes the
        // play state must do that before leaving the mode.
        setTemporarySpeed(speedForPlayState());
    }
}

void TurntableTransport::setScratchingModeConsistentPitch(bool scratching)
{
    setScratchingMode(scratching);
    m_consistentPitch = scratching;
}

bool TurntableTransport::isHandOnTurntable() const
{
    if (m_isHandOnTurntable) return true;
    // A delegate of another class, or none, counts as no hand.
    const platform::Ref<platform::Object> delegate = m_deck.scratchingRateDelegate();
    const auto* rate = dynamic_cast<const QBRateDelegate*>(delegate.get());
    return rate && rate->isScratching();
}

void TurntableTransport::setIsHandOnTurntable(bool hand)
{
    {
        // The inner scope closes the notice before the ramp is stopped, so the changes that follow
        // from the stop don't nest inside it.
        const platform::ChangeNotice notice(m_deck, Turntable::kIsHandOnTurntable);
        m_isHandOnTurntable = hand;
    }
    dropStartStopAnimation();
}

// Positions ----------------------------------------------------------------------------------

void TurntableTransport::setStartPosition(float seconds)
{
    const platform::Ref<Song> loaded = m_deck.song();
    const Song& song = *loaded;
    // Positions out of range are dropped, not clamped; 0 and the duration itself are accepted.
    if (seconds < 0.0f || seconds > song.duration()) return;
    announce(Turntable::kStartPosition, m_startPosition, seconds);
    const float now = song.currentTime();
    const bool insideNow = now >= song.loopStart() && now <= song.loopEnd();
    const bool insideNew = seconds >= song.loopStart() && seconds <= song.loopEnd();
    // Only a jump from inside the loop to outside ends it. With a loop from 10 to 18, going from
    // 12 to 30 switches looping off, while going from 5 to 30 leaves it on.
    if (m_deck.looping() && insideNow && !insideNew) m_deck.setLooping(false);
}

float TurntableTransport::adjustedStartPositionRespectingSongBounds(float seconds) const
{
    const float duration = m_deck.song()->duration();
    float margin = duration <= 3.0f ? 1.0f : 3.0f;
    // A song no longer than its margin gets none, or the limits would lie outside the song: 0.8 s
    // with a margin of 1 would give -0.2.
    if (margin >= duration) margin = 0.0f;
    // A negative speed counts as backwards even when the deck isn't reversed. In a song of 200 s,
    // 199 becomes 197 going forwards, and 1 becomes 3 going backwards.
    const bool forwards = temporarySpeed() >= 0.0f && !reverse();
    if (forwards && seconds > duration - margin) return duration - margin;
    if (!forwards && seconds < margin) return margin;
    return seconds;
}

float TurntableTransport::synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(float seconds) const
{
    const float duration = m_deck.song()->duration();
    if (duration < 10.0f) return seconds;
    const float now = m_deck.currentAudioTime();
    const float turn = Turntable::kVinylRevolutionSeconds;
    // Whole turns are added to the present time, rounded up, so the result lies at the target or
    // less than one turn after it. If a turn took 2 s, going from 10 to 13 would give 14, and from
    // 10 to 7 would give 8. The two limits below give up the angle to stay inside the song.
    float result = now + std::ceil((seconds - now) / turn) * turn;
    if (result >= duration) result = duration - 0.1f;
    if (result < 0.0f) result = 0.0f;
    return result;
}

void TurntableTransport::seekRespectingVinylAngle(float seconds)
{
    // The margin is applied first and the angle second, so rounding up may carry the position back
    // into the margin, though not past the end.
    setStartPosition(
        synchronizedNeedlePositionRespectingVinylAngleForAudioPosition(adjustedStartPositionRespectingSongBounds(seconds)));
}

// Ramps and spins ----------------------------------------------------------------------------

void TurntableTransport::rampPlaying(bool playing)
{
    const auto& defaults = platform::Defaults::standard();
    float seconds = 0.0f;
    // With the stop delay disabled the time stays 0 and the deck stops at once.
    if (playing) seconds = defaults.floatForKey("ZADevoridizStartDelay");
    else if (defaults.boolForKey("ZADevoridizStopDelayEnabled")) seconds = defaults.floatForKey("ZADevoridizStopDelay");
    rampPlaying(playing, seconds);
}

void TurntableTransport::rampPlaying(bool playing, float seconds)
{
    Turntable& deck = m_deck;
    if (!songLoaded()) return;
    // Scratching mode without a running ramp means that a hand or a spin holds the speed, so no
    // ramp may take it over. A running ramp explains the mode by itself and can be replaced.
    const bool skipRamp = (seconds < 3.0f && deck.song()->isProtected()) ||
                          ((scratchingMode() || isHandOnTurntable()) && !m_startStopAnimation);
    if (!skipRamp) {
        // The new ramp begins at the speed the old one had reached, so reversing a start halfway
        // makes no jump.
        const float start = temporarySpeed();
        stopRampWithoutLeavingScratching();

        const float currentTempo = deck.masterSpeed();
        const float end = playing ? (reverse() ? -currentTempo : currentTempo) : 0.0f;
        // A ramp that begins part of the way takes only the matching share of the time.
        double rampTime = 0.0;
        // With 2 s, a tempo of 1 and a present speed of 0.25, starting takes 2 * 0.75 = 1.5 s and
        // stopping takes 2 * 0.25 = 0.5 s.
        if (playing && end != 0.0f) rampTime = seconds * (std::fabs(end) - std::fabs(start)) / std::fabs(end);
        else if (!playing && currentTempo != 0.0f) rampTime = seconds * std::fabs(start) / std::fabs(currentTempo);

        if (seconds <= 0.0f || rampTime <= 0.0) {
            // The ramp stopped above has left the mode on, so it is switched off here;
            // setIsPlaying below then sets the speed directly.
            if (scratchingMode()) setScratchingMode(false);
        } else {
            // Must come before the new ramp is stored, because entering the mode stops the ramp
            // held in m_startStopAnimation.
            setScratchingMode(true);
            auto ramp = DJAnimation::animationWithDuration(rampTime);
            ramp->setDelegate(&deck);
            ramp->setUserData(Value(platform::ValueDictionary{{kAnimationType, Value(kRampingAnimation)}}));
            ramp->addObject(&deck, Turntable::kTemporarySpeed.name(), start, end);
            m_startStopAnimation = ramp;
            ramp->startAnimation();
        }
    }
    // During a ramp this changes the flag only, so a stopping deck reports that it isn't playing
    // while its speed still falls. The flag then gives the final speed when the ramp ends.
    setIsPlaying(playing);
}

platform::Ref<DJAnimation> TurntableTransport::startStopAnimation() const { return m_startStopAnimation; }

platform::Ref<DJAnimation> TurntableTransport::spinningAnimation() const { return m_spinningAnimation; }

void TurntableTransport::dropStartStopAnimation()
{
    // The local reference keeps the animation alive through stopAnimation, even if the report
    // clears the member.
    if (const platform::Ref<DJAnimation> ramp = std::exchange(m_startStopAnimation, nullptr)) {
        m_startStopAnimation = ramp;   // the stop report finds it and drops it
        ramp->stopAnimation();
        m_startStopAnimation = nullptr;
    }
}

void TurntableTransport::stopRampWithoutLeavingScratching()
{
    // Raised only around this call; animationDidStop reads it and then leaves scratching mode
    // alone.
    m_isAboutToRampAgain = true;
    dropStartStopAnimation();
    m_isAboutToRampAgain = false;
}

void TurntableTransport::dropSpinningAnimation()
{
    // The stop report of a spin doesn't touch scratching mode, so each caller decides:
    // stopSpinning leaves it, while a new spin keeps it.
    if (const platform::Ref<DJAnimation> spin = m_spinningAnimation) {
        spin->stopAnimation();
        m_spinningAnimation = nullptr;
    }
}

void TurntableTransport::spin(bool backwards, bool stopWhenDone)
{
    Turntable& deck = m_deck;
    if (!songLoaded()) return;
    dropSpinningAnimation();
    const auto reverb = deck.effect("reverb");
    const bool reverbStyle = reverb && reverb->isEnabled();
    const float magnitude = reverbStyle ? 4.0f : 5.5f;
    const float start = backwards ? -magnitude : magnitude;
    const bool comesToRest = stopWhenDone || !isPlaying();
    // At tempo 1, a backward spin on a playing deck runs from -5.5 to 1, or to -1 if the deck is
    // reversed.
    float end = comesToRest ? 0.0f : deck.masterSpeed();
    if (reverse()) end = -end;
    // Replaces the end of 0 and follows the spin's direction, not the deck's: a backward spin then
    // runs from -4 to -1.
    if (reverbStyle && comesToRest) end = backwards ? -1.0f : 1.0f;

    // Entered before the new spin is stored, since setScratchingMode(true) drops the spin held in
    // m_spinningAnimation.
    deck.setValueForKey(Value(true), Turntable::kScratchingMode);
    auto spin = DJAnimation::animationWithDuration(Turntable::kSpinDuration);
    spin->setDelegate(&deck);
    spin->setUserData(Value(platform::ValueDictionary{{kAnimationType, Value(kSpinningAnimation)},
                                                      {kShouldPauseTurntable, Value(stopWhenDone)}}));
    spin->addObject(&deck, Turntable::kTemporarySpeed.name(), start, end);
    m_spinningAnimation = spin;
    spin->startAnimation();
}

void TurntableTransport::stopSpinning()
{
    // Without a spin the mode may belong to a hand, so it is left alone.
    if (!m_spinningAnimation) return;
    dropSpinningAnimation();
    setScratchingMode(false);
}

void TurntableTransport::animationDidEnd(QBAnimation& animation)
{
    if (isAnimationOfType(animation, kRampingAnimation)) {
        // The playing flag was set when the ramp began, so leaving the mode lands on the tempo or
        // on 0.
        setScratchingMode(false);
        if (m_startStopAnimation.get() == &animation) m_startStopAnimation = nullptr;
    } else if (isAnimationOfType(animation, kSpinningAnimation)) {
        const platform::Ref<DJAnimation> spin = m_spinningAnimation;   // keeps it alive for the report
        // The pause comes before scratching mode is left; in the other order the speed would jump
        // back to the tempo first.
        if (static_cast<DJAnimation&>(animation).userData()[kShouldPauseTurntable].toBool())
            m_deck.setValueForKey(Value(false), Turntable::kIsPlaying);
        setScratchingMode(false);
        // Compared by identity, so a late report can't clear a newer spin.
        if (m_spinningAnimation.get() == &animation) m_spinningAnimation = nullptr;
    }
}

// A spin that is cut short neither pauses the deck nor leaves scratching mode, unlike one that
// runs to its end.
void TurntableTransport::animationDidStop(QBAnimation& animation)
{
    if (isAnimationOfType(animation, kRampingAnimation)) {
        if (!m_isAboutToRampAgain) setScratchingMode(false);
        if (m_startStopAnimation.get() == &animation) m_startStopAnimation = nullptr;
    } else if (isAnimationOfType(animation, kSpinningAnimation)) {
        if (m_spinningAnimation.get() == &animation) m_spinningAnimation = nullptr;
    }
}
