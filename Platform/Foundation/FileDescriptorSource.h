#pragma once
#include "Platform/Foundation/Export.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace platform {

class RunLoop;

/// Watches one file descriptor for reading on a run loop; made by RunLoop::addReadSource().
/// The loop calls the handler on its thread while the descriptor is readable (so the handler
/// should read), until cancel(). The descriptor stays its owner's: cancel first, then close.
/// Shared by its creator and the loop.
class PLATFORM_API FileDescriptorSource {
public:
    FileDescriptorSource(int fd, std::function<void()> onReadable);
    FileDescriptorSource(const FileDescriptorSource&) = delete;
    FileDescriptorSource& operator=(const FileDescriptorSource&) = delete;

    int fd() const noexcept { return _fd; }
    /// Stops the calls; the handler is not called again once this returns on the loop's
    /// thread. Any thread; safe inside the handler.
    void cancel();
    /// Any thread.
    bool isCancelled() const noexcept { return _cancelled.load(std::memory_order_acquire); }

private:
    friend class RunLoop;

    /// Calls the handler unless cancelled. The loop's thread.
    void handleReadable();
    /// Tells the loop a source was cancelled (set and cleared by the loop).
    void setCancelHook(std::function<void()> hook);

    const int _fd;
    std::function<void()> _onReadable;
    std::atomic<bool> _cancelled{false};
    std::mutex _hookLock;
    std::function<void()> _cancelHook;
};

}  // namespace platform
