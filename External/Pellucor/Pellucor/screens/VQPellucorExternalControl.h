#pragma once
#include "Pellucor/screens/VQPellucorExternalControlRowItem.h"

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <vector>

/// The browsing commands of a hardware controller, as every link of the library's chain of
/// screens answers them: the library view controller passes them to the current source's
/// container, the container to the More list or the root screen of its selected tab, and a
/// screen to the list it shows inside itself; the list on screen moves its highlighted row,
/// opens or loads it. A link passes a command on only to a receiver that adopts this
/// interface; the optional commands do nothing unless a link implements them, and the optional
/// questions answer none from a receiver that does not (none of the library's screens answers
/// them: a controller with a display of its own may). Main thread.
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
    /// Makes the next or the previous active source current (the host does so itself).
    virtual void externalControlNextSource() {}
    virtual void externalControlPreviousSource() {}
    /// Moves the controller's focus to the grid, to the source, or from one to the other.
    virtual void externalControlFocusGrid() {}
    virtual void externalControlFocusSource() {}
    virtual void externalControlToggleFocus() {}
    /// Starts or stops the preview of the highlighted entry.
    virtual void externalControlTogglePreview() {}

    /// A run of rows: `length` rows from `location` on.
    struct RowRange {
        std::int64_t location = 0;
        std::int64_t length = 0;
    };
    /// Whether the controller's focus is here; none when the receiver does not tell.
    virtual std::optional<bool> externalControlHasFocus() { return std::nullopt; }
    /// The rows of `range` as the controller shows them; none when the receiver does not tell.
    virtual std::optional<std::vector<platform::Ref<VQPellucorExternalControlRowItem>>> externalControlRowItemsInRange(RowRange range)
    {
        return std::nullopt;
    }
    /// How many rows the list has; none when the receiver does not tell.
    virtual std::optional<std::int64_t> externalControlNumberOfRows() { return std::nullopt; }
    /// The row the controller acts on; none when the receiver does not tell.
    virtual std::optional<std::int64_t> externalControlSelectedRow() { return std::nullopt; }

    /// Runs one command of a list screen guarded: an exception raised inside is caught, logged
    /// as "<operation> [Line <n>] <exception>" and `recover` runs (the screen clears its
    /// highlight); nothing reaches the controller that sent the command.
    static void runGuarded(const std::function<void()>& step, const std::function<void()>& recover,
                           std::source_location where = std::source_location::current());
};
