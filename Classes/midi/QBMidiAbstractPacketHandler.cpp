/*
 * Runs a handler's set-up from a zero-delay, one-shot timer and pairs it with a tear-down.
 * `m_pendingSetup` marks a set-up still to come and `m_didPerformSetup` one that has run, and
 * `destroy` uses the two to decide what to undo.
 */
#include "Classes/midi/QBMidiAbstractPacketHandler.h"

#include "Platform/Foundation/Timer.h"

const platform::ClassInfo& QBMidiAbstractPacketHandler::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiAbstractPacketHandler>("QBMidiAbstractPacketHandler",
                                                                                          platform::Object::staticClassInfo());
    return info;
}

QBMidiAbstractPacketHandler::~QBMidiAbstractPacketHandler()
{
    if (m_pendingSetup) m_pendingSetup->invalidate();
}

void QBMidiAbstractPacketHandler::start()
{
    // A second `start` replaces the waiting timer, so the set-up is not run twice.
    if (m_pendingSetup) m_pendingSetup->invalidate();
    m_pendingSetup = platform::Timer::schedule<QBMidiAbstractPacketHandler>(*this, platform::Duration::zero(), platform::Repeats::no,
                                                                             [](QBMidiAbstractPacketHandler& handler, platform::Timer&) {
                                                                                 // Cleared before the set-up runs, so a `start`
                                                                                 // called from within `setup` keeps its new timer.
                                                                                 handler.m_pendingSetup.reset();
                                                                                 handler.performSetup();
                                                                             });
}

void QBMidiAbstractPacketHandler::performSetup()
{
    setup();
    // The flag changes only after the hook returns: `setup` still sees false, and `teardown` still
    // sees true.
    m_didPerformSetup = true;
    didPerformSetupChanged();
}

void QBMidiAbstractPacketHandler::performTeardown()
{
    teardown();
    m_didPerformSetup = false;
    didPerformSetupChanged();
}

void QBMidiAbstractPacketHandler::destroy()
{
    if (m_pendingSetup) {
        m_pendingSetup->invalidate();
        m_pendingSetup.reset();
    }
    if (m_didPerformSetup) performTeardown();
}
