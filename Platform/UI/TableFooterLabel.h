#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Label.h"

#include <optional>
#include <string>

namespace platform {

class TableView;

/// A line of text under a table's last row, scrolling with the rows: it stands at the end of
/// the content, and the table's bottom inset makes room for it. Call `place` after every
/// reload. Main thread.
class PLATFORM_API TableFooterLabel : public Label {
    QB_OBJECT(TableFooterLabel)
public:
    explicit TableFooterLabel(double height = 50.0);

    double height() const noexcept { return _height; }
    /// Shows `text` under `table`'s rows, or takes the footer away for none.
    void place(TableView& table, const std::optional<std::string>& text);

private:
    double _height;
};

}  // namespace platform
