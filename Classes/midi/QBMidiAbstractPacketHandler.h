#pragma once
#include "Platform/Foundation/Object.h"

#include <memory>

namespace platform {
class Timer;
}
class QBMidiDevice;

/// What a device's packet processor and packet sender share: a set-up deferred to the next
/// turn of the main run loop after `start` (so it runs once the code that made the handler
/// has finished), a tear-down, and the link to the device. Controller classes override
/// `setup` and `teardown`. Main thread.
class QBMidiAbstractPacketHandler : public platform::Object {
    QB_OBJECT(QBMidiAbstractPacketHandler)
public:
    ~QBMidiAbstractPacketHandler() override;

    QBMidiDevice* device() const noexcept { return m_device; }
    bool didPerformSetup() const noexcept { return m_didPerformSetup; }

    /// Arranges `performSetup` for the next turn of the main run loop.
    virtual void start();
    /// `setup`, then `didPerformSetup` YES.
    virtual void performSetup();
    /// `teardown`, then `didPerformSetup` NO.
    virtual void performTeardown();
    /// Cancels a set-up still to come; tears down one that ran. Safe to call twice.
    virtual void destroy();

protected:
    explicit QBMidiAbstractPacketHandler(QBMidiDevice* device) : m_device(device) {}
    virtual void setup() {}
    virtual void teardown() {}
    void clearDevice() noexcept { m_device = nullptr; }
    virtual void didPerformSetupChanged() {}

private:
    QBMidiDevice* m_device;
    bool m_didPerformSetup = false;
    std::shared_ptr<platform::Timer> m_pendingSetup;
};
