/*
 * Adds a part to the tempo-listener list and takes it out again through the stored list pointer,
 * so the list must outlive every part that joined; one that never joined has a null pointer.
 */
#include "Classes/effects/engine/SBBPMChangeInterface.h"

#include "Classes/effects/engine/SBSystemInfo.h"

#include <algorithm>

SBBPMChangeInterface::~SBBPMChangeInterface()
{
    if (!m_listeners) return;
    const auto found = std::find(m_listeners->begin(), m_listeners->end(), this);
    if (found != m_listeners->end()) m_listeners->erase(found);
}

void SBBPMChangeInterface::listenForTempo(SBSystemInfo& timing)
{
    m_listeners = &timing.tempoListeners();
    m_listeners->push_back(this);
}
