/*
 * Looks texts up in tables that are loaded on demand and then kept in a map under one lock. A
 * lookup goes through table(), which calls load() the first time a name is asked for and stores
 * the outcome, failures included. Log lines are written only after the lock is released.
 */
#include "Platform/Foundation/LocalizedStrings.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

#include <utility>

namespace platform {

LocalizedStrings::LocalizedStrings(Bundle bundle, std::string language)
    : _bundle(std::move(bundle)), _language(std::move(language))
{
}

LocalizedStrings& LocalizedStrings::main()
{
    static LocalizedStrings strings(Bundle::main());
    return strings;
}

LocalizedStrings::Table LocalizedStrings::load(std::string_view name) const
{
    std::optional<std::string> path = _bundle.pathForExactResource(name, "strings", _language + ".lproj");
    // The fallback works by table, not by key: a table found in the language's folder is used
    // alone, even if it is unreadable or lacks the key.
    if (!path && _language != kDefaultLanguage)
        path = _bundle.pathForExactResource(name, "strings", std::string(kDefaultLanguage) + ".lproj");
    Table loaded;
    if (!path) {
        loaded.fault = "Warning: missing strings table '" + std::string(name) + "'";
        return loaded;
    }
    Result<Value> read = PropertyList::readFile(*path);
    if (!read) {
        loaded.fault = "Warning: unreadable strings table '" + std::string(name) + "': " + read.error().description();
    } else if (!read->isDictionary()) {
        loaded.fault = "Warning: strings table '" + std::string(name) + "' is not a dictionary";
    } else {
        loaded.strings = read->asDictionary();
    }
    return loaded;
}

LocalizedStrings::Table& LocalizedStrings::table(std::string_view name) const
{
    auto found = _tables.find(name);
    // A failed load is stored as well, so the file is not tried again. References into a std::map
    // survive later insertions, so the result stays valid.
    if (found == _tables.end()) found = _tables.emplace(std::string(name), load(name)).first;
    return found->second;
}

std::string LocalizedStrings::localizedString(std::string_view key, std::string_view tableName) const
{
    std::string warning;
    std::string text(key);
    {
        const std::lock_guard guard(_lock);
        Table& found = table(tableName);
        if (!found.strings) {
            // exchange returns the old flag: false the first time, which copies the fault, and
            // true afterwards, which leaves the warning empty.
            if (!std::exchange(found.warned, true)) warning = found.fault;
        } else if (auto entry = found.strings->find(key); entry != found.strings->end() && entry->second.isString()) {
            text = entry->second.asString();
        }
    }
    if (!warning.empty()) logLine(warning);  // outside the lock: a log sink may look texts up
    return text;
}

bool LocalizedStrings::hasTable(std::string_view tableName) const
{
    const std::lock_guard guard(_lock);
    // This may load the table but leaves `warned` alone, so a later lookup in a missing table
    // still logs its warning.
    return table(tableName).strings.has_value();
}

}  // namespace platform
