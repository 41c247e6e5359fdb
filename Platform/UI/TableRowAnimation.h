#pragma once
#include "Platform/Foundation/Change.h"
#include "Platform/Foundation/Export.h"
#include "Platform/UI/IndexPath.h"

#include <vector>

namespace platform {

class TableView;

/// Reloads a table whose rows of one section were inserted and deleted, and animates the
/// change as a batch update does: new rows fade in, rows that moved slide from where they
/// stood to where they stand now. The table's rows all have its row height; `inserted`
/// are rows of the new list, `deleted` rows of the old one. Main thread.
class PLATFORM_API TableRowAnimation {
public:
    static constexpr double kDuration = 0.3;

    TableRowAnimation() = delete;

    static void reloadSection(TableView& table, std::int64_t section, const std::vector<std::int64_t>& inserted,
                              const std::vector<std::int64_t>& deleted);
    /// Shows a change of the list behind the section: an insertion at `rows` (of the new list)
    /// or a removal at `rows` (of the old one) animates as `reloadSection` does; any other kind
    /// of change, or one without rows, reloads the table.
    static void applyChange(TableView& table, std::int64_t section, ChangeKind kind, const std::vector<std::int64_t>& rows);
    /// The same for a change whose indexes are the section's rows.
    static void applyChange(TableView& table, std::int64_t section, const Change& change);
    /// The row a row of the new list had in the old one, or -1 for an inserted row.
    static std::int64_t oldRowOf(std::int64_t row, const std::vector<std::int64_t>& inserted, const std::vector<std::int64_t>& deleted);
};

}  // namespace platform
