/*
 * Picks what each lane delivers by writing two masks, at most one of them set.
 */
#include "Classes/effects/engine/SBSvfBank.h"

void SBSvfBank::setOutput(std::size_t lane, Output output) noexcept
{
    if (lane >= kLanes) return;
    m_takesLow[lane] = output == Output::low ? -1 : 0;
    m_takesHigh[lane] = output == Output::high ? -1 : 0;
}
