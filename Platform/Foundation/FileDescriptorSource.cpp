/*
 * Passes readable events to a handler until cancelled, then tells the loop once through a hook.
 */
#include "Platform/Foundation/FileDescriptorSource.h"

namespace platform {

FileDescriptorSource::FileDescriptorSource(int fd, std::function<void()> onReadable)
    : _fd(fd), _onReadable(std::move(onReadable))
{
}

void FileDescriptorSource::cancel()
{
    if (_cancelled.exchange(true, std::memory_order_acq_rel))
        return;
    std::function<void()> hook;
    {
        const std::lock_guard guard(_hookLock);
        // Copied so that it runs without the lock; the hook may then call setCancelHook itself
        // without deadlock.
        hook = _cancelHook;
    }
    if (hook) hook();
}

void FileDescriptorSource::handleReadable()
{
    if (!isCancelled() && _onReadable) _onReadable();
}

void FileDescriptorSource::setCancelHook(std::function<void()> hook)
{
    const std::lock_guard guard(_hookLock);
    _cancelHook = std::move(hook);
}

}  // namespace platform
