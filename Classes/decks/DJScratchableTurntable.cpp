/*
 * Passes scratching calls straight on to the deck it holds. It keeps no playback state of its own,
 * so a reading reflects the deck at the moment of the call and a change made elsewhere on the deck
 * shows here too.
 */
#include "Classes/decks/DJScratchableTurntable.h"

#include "Classes/decks/Turntable.h"

const platform::ClassInfo& DJScratchableTurntable::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJScratchableTurntable>("DJScratchableTurntable", platform::Object::staticClassInfo());
    return info;
}

// Taking a reference means there is always a deck, so the calls below need no null check.
DJScratchableTurntable::DJScratchableTurntable(Turntable& turntable) : m_turntable(&turntable) {}

double DJScratchableTurntable::currentTime() { return m_turntable->currentAudioTime(); }

// Same deck time as currentTime, returned as a float.
float DJScratchableTurntable::currentAbsoluteAudioTime() { return m_turntable->currentAudioTime(); }

// The deck's own speed, as opposed to the temporary one that scratching sets.
float DJScratchableTurntable::currentEndingSpeed() const { return m_turntable->turntableSpeed(); }

float DJScratchableTurntable::currentScratchingSpeed() const noexcept { return m_turntable->temporarySpeed(); }

// Writes the temporary speed that currentScratchingSpeed reads back.
void DJScratchableTurntable::setScratchingSpeed(float speed) { m_turntable->setTemporarySpeed(speed); }

void DJScratchableTurntable::setIsHandOnTurntable(bool hand) { m_turntable->setIsHandOnTurntable(hand); }

bool DJScratchableTurntable::isPlaying() const noexcept { return m_turntable->isPlaying(); }

bool DJScratchableTurntable::reverse() const noexcept { return m_turntable->reverse(); }

bool DJScratchableTurntable::looping() const noexcept { return m_turntable->looping(); }

void DJScratchableTurntable::setReverse(bool reverse) { m_turntable->setReverse(reverse); }

// Taken from the deck's song state, so it turns true only once loading has succeeded.
bool DJScratchableTurntable::songLoaded() const noexcept { return m_turntable->songState().loadingSuccess; }

void DJScratchableTurntable::setScratchingRateDelegate(platform::Ref<platform::Object> delegate)
{
    m_turntable->setScratchingRateDelegate(std::move(delegate));
}

bool DJScratchableTurntable::scratchAnimationMode() const noexcept { return m_turntable->scratchAnimationMode(); }

float DJScratchableTurntable::masterSpeed() const noexcept { return m_turntable->masterSpeed(); }

bool DJScratchableTurntable::preservesPitch() const noexcept { return m_turntable->preservesPitch(); }

// Asks the deck for any slip, not just for the mode that setSlipMode writes.
bool DJScratchableTurntable::deckSlip() const { return m_turntable->anySlip(); }

void DJScratchableTurntable::setSlipMode(bool slip) { m_turntable->setSlipMode(slip); }
