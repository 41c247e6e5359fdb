/*
 * Builds the state with its output pointer aimed into its own array.
 */
#include "Classes/effects/engine/SBSvfState.h"

SBSvfState::SBSvfState(Output output, const SBSystemInfo& timing, float x) noexcept
    : m_damping(1.0f - x), m_output(output == Output::second ? &m_state[1] : &m_state[0]), m_timing(&timing)
{
}
