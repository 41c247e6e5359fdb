#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The system clipboard as a list of items, each mapping type identifiers ("public.audio")
/// to bytes. With a GUI application object the items live on Qt's clipboard (as one property
/// list of their own type), so other windows of the program see them; without one, in this
/// process. Main thread.
class PLATFORM_API Pasteboard {
public:
    using Item = std::map<std::string, Data, std::less<>>;
    /// The type under which the items travel on the system clipboard.
    static constexpr std::string_view kItemsMimeType = "application/x-quib-pasteboard-items";

    /// The type of plain UTF-8 text.
    static constexpr std::string_view kPlainTextType = "public.utf8-plain-text";

    static Pasteboard& general();

    /// Replaces every item with `text`, which other programs paste as plain text.
    void setString(const std::string& text);
    /// The clipboard's plain text (another program's too), or an empty string.
    std::string string() const;

    /// Replaces every item.
    void setItems(std::vector<Item> items);
    std::vector<Item> items() const;
    /// The items' bytes of `type`, in order, skipping items without it.
    std::vector<Data> dataForType(std::string_view type) const;
    /// Whether some item has bytes of `type`.
    bool containsType(std::string_view type) const;

private:
    Pasteboard() = default;
    std::vector<Item> _items;  // without a GUI application
};

}  // namespace platform
