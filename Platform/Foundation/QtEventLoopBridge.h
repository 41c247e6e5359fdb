#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

/// Lets the main run loop live inside Qt's event loop: one Qt timer asks for the loop's next
/// turn, socket notifiers turn readable descriptors (the loop's wake-up descriptor and its read
/// sources) into turns; the outermost run is the application's exec(), deeper ones are nested
/// Qt event loops. Owned by the main run loop;
/// main thread only. It detaches itself when the Qt application object is destroyed.
class PLATFORM_API QtEventLoopBridge {
public:
    /// Whether a Qt application object exists and the calling thread is its thread.
    static bool applicationExists() noexcept;

    /// Attaches to the current application; `onTurn` runs for each turn Qt grants.
    QtEventLoopBridge(int wakeFd, std::function<void()> onTurn);
    ~QtEventLoopBridge();
    QtEventLoopBridge(const QtEventLoopBridge&) = delete;
    QtEventLoopBridge& operator=(const QtEventLoopBridge&) = delete;

    /// False once the application it was made for is gone.
    bool isAttached() const noexcept;
    /// Watches exactly `fds` (besides the wake-up descriptor) for reading.
    void watch(const std::vector<int>& fds);
    /// Asks for a turn after `delay` (zero: as soon as Qt gets to it); none cancels the request.
    void scheduleTurn(std::optional<Duration> delay);
    /// Runs Qt's loop (the application's exec() when none runs yet, else a nested loop) until
    /// exitNestedLoop() or the application quits.
    void runNestedLoop();
    /// Ends the innermost nested loop started by runNestedLoop().
    void exitNestedLoop();

private:
    struct Impl;
    static void detachActive();

    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
