#pragma once
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The program's texts by key, from strings tables in a bundle: `<language>.lproj/<Table>.strings`,
/// each an XML property list whose dictionary maps keys to texts. A table missing from the
/// language's folder is taken from the "en" folder. A key no table holds stands for itself.
/// Tables are read once, on first use. Any thread but the render thread.
class PLATFORM_API LocalizedStrings {
public:
    /// The table a lookup without a table name uses.
    static constexpr std::string_view kDefaultTable = "Localizable";
    /// The language of the program's own texts, and the fallback of every other.
    static constexpr std::string_view kDefaultLanguage = "en";

    /// Texts of `bundle` in `language` ("en", "de", …: the name of the ".lproj" folder).
    explicit LocalizedStrings(Bundle bundle, std::string language = std::string(kDefaultLanguage));

    /// The texts of the main bundle in the default language.
    static LocalizedStrings& main();

    /// The language asked for first.
    const std::string& language() const noexcept { return _language; }

    /// The text for `key` in `table`; `key` itself when the table lacks it or the table is
    /// missing. The first lookup in a missing or unreadable table logs one "Warning: " line.
    std::string localizedString(std::string_view key, std::string_view table = kDefaultTable) const;
    /// Whether `table` exists and reads as a strings table. Logs nothing.
    bool hasTable(std::string_view table) const;

private:
    struct Table {
        std::optional<ValueDictionary> strings;  ///< none when missing or unreadable
        std::string fault;                       ///< why it is missing
        bool warned = false;
    };
    Table& table(std::string_view name) const;  // call with _lock held
    Table load(std::string_view name) const;

    Bundle _bundle;
    std::string _language;
    mutable std::mutex _lock;
    mutable std::map<std::string, Table, std::less<>> _tables;
};

}  // namespace platform
