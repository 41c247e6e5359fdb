#pragma once
#include <functional>
#include <source_location>

/// The browsing commands of a hardware controller, as every link of the library's chain of
/// screens answers them: the library view controller passes them to the current source's
/// container, the container to the More list or the root screen of its selected tab, and a
/// screen to the list it shows inside itself; the list on screen moves its highlighted row,
/// opens or loads it. A link passes a command on only to a receiver that adopts this
/// interface; the optional commands do nothing unless a link implements them. Main thread.
class VQPellucorExternalControl {
public:
    virtual ~VQPellucorExternalControl() = default;

    /// Moves the highlight one row down.
    virtual void externalControlDown() = 0;
    /// Moves the highlight one row up.
    virtual void externalControlUp() = 0;
    /// Leaves the current level: goes back, or closes the library.
    virtual void externalControlBack() = 0;
    /// Opens or loads the highlighted entry.
    virtual void externalControlSelect() = 0;
    /// Selects the next or the previous tab of the current source.
    virtual void externalControlNextTab() {}
    virtual void externalControlPreviousTab() {}
    /// Starts or stops the preview of the highlighted entry.
    virtual void externalControlTogglePreview() {}

    /// Runs one command of a list screen guarded: an exception raised inside is caught, logged
    /// as "<operation> [Line <n>] <exception>" and `recover` runs (the screen clears its
    /// highlight); nothing reaches the controller that sent the command.
    static void runGuarded(const std::function<void()>& step, const std::function<void()>& recover,
                           std::source_location where = std::source_location::current());
};
