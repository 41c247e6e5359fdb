#pragma once
#include "Platform/UI/ViewController.h"

#include <cstdint>

/// The base of a deck's view controllers: which deck (1 or 2) and which deck view mode (0
/// landscape decks, 1 tools under a landscape waveform, 2 portrait decks, 3 tools under a
/// portrait waveform, 4 the controller layout) it stands for. Main thread.
class DJTAbstractDeckToolViewController : public platform::ViewController {
    QB_OBJECT(DJTAbstractDeckToolViewController)
public:
    DJTAbstractDeckToolViewController() = default;
    DJTAbstractDeckToolViewController(std::int32_t turntableNumber, std::int32_t viewMode)
        : m_turntableNumber(turntableNumber), m_viewMode(viewMode)
    {
    }

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }
    std::int32_t viewMode() const noexcept { return m_viewMode; }

private:
    std::int32_t m_turntableNumber = 1;
    std::int32_t m_viewMode = 0;
};
