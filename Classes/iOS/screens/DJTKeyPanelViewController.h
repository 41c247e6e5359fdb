#pragma once

#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>

/// The key panel of one deck, in the default view mode. So far it knows only its deck; the
/// panel's controls come with the screens. Main thread.
class DJTKeyPanelViewController : public platform::ViewController {
    QB_OBJECT(DJTKeyPanelViewController)
public:
    DJTKeyPanelViewController() = default;
    /// The panel of deck `turntableNumber` (1 or 2).
    explicit DJTKeyPanelViewController(std::int32_t turntableNumber) : m_turntableNumber(turntableNumber) {}

    std::int32_t turntableNumber() const noexcept { return m_turntableNumber; }

private:
    std::int32_t m_turntableNumber = 0;
};
