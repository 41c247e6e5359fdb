#pragma once
#include <array>

class SBSystemInfo;

/// The state of a two-pole filter that an effect embeds and runs inline: five state values, a
/// damping coefficient and the state value that is the filter's output. Thread of the owning
/// effect.
struct SBSvfState {
    enum class Output : int { first = 0, second = 1 };

    /// Damping 1 - x, all state 0, the output at the first or the second state value.
    SBSvfState(Output output, const SBSystemInfo& timing, float x) noexcept;
    SBSvfState(const SBSvfState&) = delete;
    SBSvfState& operator=(const SBSvfState&) = delete;

    double output() const noexcept { return *m_output; }

    std::array<double, 5> m_state{};
    double m_damping;
    const double* m_output;
    const SBSystemInfo* m_timing;
};
