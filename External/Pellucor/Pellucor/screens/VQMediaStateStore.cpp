/*
 * Keeps a screen's state as one data value in the standard user defaults. Storing serialises the
 * archive before touching the defaults, and reading checks the value's kind before parsing it.
 * Neither passes an error to the caller: a failure ends in a log line and, when reading, an empty
 * archive.
 */
#include "Pellucor/screens/VQMediaStateStore.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

std::string VQMediaStateStore::derivedKey(std::string_view className, const std::string& title)
{
    // Two screens of one class with equal titles get the same key, so the later store replaces the
    // earlier.
    return std::string(className) + " - " + (title.empty() ? "(null)" : title);
}

void VQMediaStateStore::store(const std::string& key, std::string_view owner, const platform::StateArchive& archive, bool keep)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    if (!keep) {
        defaults.removeObjectForKey(key);
        return;
    }
    platform::Result<platform::Data> bytes = archive.archived();
    if (!bytes) {
        platform::log("%@: the saved state of %@ was not written: %@", std::string(owner), key, bytes.error().description());
        return;
    }
    defaults.setObjectForKey(platform::Value(std::move(*bytes)), key);
}

platform::StateArchive VQMediaStateStore::stored(const std::string& key, std::string_view owner)
{
    const platform::Value value = platform::Defaults::standard().objectForKey(key);
    if (value.isNoneOrNull()) return {};
    // A value of another kind becomes an error here, so it takes the same log-and-ignore path as
    // unreadable bytes.
    platform::Result<platform::StateArchive> read = value.kind() == platform::ValueKind::data
                                                        ? platform::StateArchive::read(value.asData())
                                                        : platform::Result<platform::StateArchive>(platform::Error("not an archive"));
    if (read) return std::move(*read);
    platform::log("%@: the saved state under %@ does not read and is ignored: %@", std::string(owner), key, read.error().description());
    return {};
}
