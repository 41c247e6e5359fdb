#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <memory>

namespace platform {

/// The switch that keeps the screen awake (the idle timer disabled): held through the
/// desktop's screen saver (org.freedesktop.ScreenSaver Inhibit / UnInhibit), else through an
/// "idle" inhibitor of logind, else only in this process after one log line. The switch reads
/// as set at once; the inhibition follows on the bus without blocking. Main thread.
class PLATFORM_API DisplaySleepInhibitor {
public:
    /// What holds the screen awake now.
    enum class Holder : std::uint8_t { nothing, screenSaver, logind, thisProcess };

    static DisplaySleepInhibitor& shared();
    DisplaySleepInhibitor();
    ~DisplaySleepInhibitor();
    DisplaySleepInhibitor(const DisplaySleepInhibitor&) = delete;
    DisplaySleepInhibitor& operator=(const DisplaySleepInhibitor&) = delete;

    bool isIdleTimerDisabled() const noexcept;
    /// Asks for the inhibition (true) or releases it (false); repeating a state does nothing.
    void setIdleTimerDisabled(bool disabled);
    Holder holder() const noexcept;

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
};

}  // namespace platform
