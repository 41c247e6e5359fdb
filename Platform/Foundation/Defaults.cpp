/*
 * Keeps settings in two dictionaries, stored values over factory values, and saves only the stored
 * ones as an XML property list. A set or removal updates the dictionary and any cached Boolean
 * under _lock, then notes the change with _file, which calls contents() for the bytes to write.
 * The dictionary is written as one document, so a single value without a property-list form would
 * block every save; values are therefore tested both when set and when loaded.
 */
#include "Platform/Foundation/Defaults.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kKeptUnreadableCopies = 3;
/// The largest settings file that is read, in bytes: far more than settings ever hold.
constexpr std::uint64_t kMaximumFileBytes = 8u << 20;

/// Why `value` cannot be stored in the settings file, or empty when it can.
std::string unwritableReason(const Value& value)
{
    // The test is a full trial write whose bytes are thrown away, so its cost grows with the
    // value.
    const Result<Data> written = PropertyList::write(value, PropertyList::Format::xml);
    return written ? std::string() : written.error().description();
}

/// Moves an unreadable settings file aside, so that what may still be recovered from it is
/// never overwritten.
void keepUnreadableFile(const std::string& path)
{
    const Result<std::string> aside = FileManager::keepAside(path, kKeptUnreadableCopies);
    if (!aside) {
        log("Error: could not keep the unreadable settings aside: %@", aside.error().description());
        return;
    }
    log("The unreadable settings are kept as %@", *aside);
}

}  // namespace

const ClassInfo& Defaults::staticClassInfo()
{
    static const ClassInfo info = ClassInfo::describe<Defaults>("Defaults", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Defaults);

Defaults& Defaults::standard()
{
    // Made once and kept for the life of the process: settings are read until the very end.
    static Defaults* shared = [] {
        // This object is never deleted, so the flush in the destructor does not run for it; a
        // caller that needs the last changes on disk calls synchronize.
        return new Defaults(paths::join(ApplicationContainer::preferencesFolder(), "com.corvandine.quib.plist"));
    }();
    return *shared;
}

Defaults::Defaults(std::string path)
    : _path(std::move(path)), _file("the settings", CoalescedFileWriter::ContentsThread::writer, [this] { return contents(); })
{
    load();
}

// Flushes while every member is still alive, since the writer's own destructor drops what is
// pending.
Defaults::~Defaults() { _file.flush(); }

// Called only by the constructor, before any change is noted, so it fills _stored without taking
// _lock.
void Defaults::load()
{
    FileManager::removeStaleTemporaryFiles(paths::deletingLastComponent(_path));
    if (!FileManager::exists(_path)) return;
    Result<Value> read = PropertyList::readFile(_path, kMaximumFileBytes);
    if (!read || !read->isDictionary()) {
        log("Error: could not read the settings at %@: %@", _path, read ? std::string("not a dictionary") : read.error().description());
        keepUnreadableFile(_path);
        return;
    }
    // The whole dictionary is tried first, so a good file costs one trial write, and the entries
    // are tested singly only when that fails. Dropping an entry notes no change: the file keeps it
    // until the next save.
    _stored = read->asDictionary();
    // Whatever was read must be writable again, or no later change would ever be saved.
    if (unwritableReason(Value(_stored)).empty()) return;
    for (auto entry = _stored.begin(); entry != _stored.end();) {
        if (const std::string reason = unwritableReason(entry->second); !reason.empty()) {
            log("Error: the setting \"%@\" read from %@ cannot be stored again and is dropped: %@", entry->first, _path, reason);
            entry = _stored.erase(entry);
        } else {
            ++entry;
        }
    }
}

void Defaults::registerDefaults(const ValueDictionary& factoryValues)
{
    std::lock_guard guard(_lock);
    for (const auto& [key, value] : factoryValues) {
        _registered.insert_or_assign(key, value);
        // A new factory value shows through where nothing is stored, so the cached Boolean may
        // change here too.
        refreshBoolSettingLocked(key);
    }
}

Value Defaults::objectForKey(std::string_view key) const
{
    std::lock_guard guard(_lock);
    return objectForKeyLocked(key);
}

// The caller holds _lock. The mutex is not recursive, so code already inside it must use this and
// not objectForKey.
Value Defaults::objectForKeyLocked(std::string_view key) const
{
    if (const auto stored = _stored.find(key); stored != _stored.end()) return stored->second;
    if (const auto registered = _registered.find(key); registered != _registered.end()) return registered->second;
    return Value();
}

std::string Defaults::stringForKey(std::string_view key) const
{
    const Value value = objectForKey(key);
    return value.isString() || value.isNumber() ? value.toString() : std::string();
}

void Defaults::setObjectForKey(const Value& value, std::string_view key)
{
    if (value.isNone()) {
        removeObjectForKey(key);
        return;
    }
    if (const std::string reason = unwritableReason(value); !reason.empty()) {
        log("Error: the settings cannot store %@ for the key \"%@\": %@", value, std::string(key), reason);
        return;
    }
    const Key observedKey(key);
    {
        // Declared before the guard and so destroyed after it: whatever the notice does at its end
        // runs with _lock released, and can read the store without a deadlock.
        const ChangeNotice notice(*this, observedKey);
        std::lock_guard guard(_lock);
        _stored.insert_or_assign(std::string(key), value);
        refreshBoolSettingLocked(key);
    }
    _file.noteChange();
}

void Defaults::removeObjectForKey(std::string_view key)
{
    const Key observedKey(key);
    {
        const ChangeNotice notice(*this, observedKey);
        std::lock_guard guard(_lock);
        const auto found = _stored.find(key);
        // An absent key leaves before noteChange, so it causes no write.
        if (found == _stored.end()) return;
        _stored.erase(found);
        refreshBoolSettingLocked(key);
    }
    _file.noteChange();
}

// All handles for a key share one atomic, created with the current value on the first request and
// kept in the map for later refreshes.
Defaults::BoolSetting Defaults::boolSetting(std::string_view key)
{
    std::lock_guard guard(_lock);
    auto found = _boolSettings.find(key);
    if (found == _boolSettings.end())
        found = _boolSettings.emplace(std::string(key), std::make_shared<std::atomic<bool>>(objectForKeyLocked(key).toBool())).first;
    return BoolSetting(found->second);
}

// The caller holds _lock and has already changed the dictionaries. With true registered and false
// stored, removing the stored value makes this publish true.
void Defaults::refreshBoolSettingLocked(std::string_view key)
{
    if (const auto found = _boolSettings.find(key); found != _boolSettings.end())
        found->second->store(objectForKeyLocked(key).toBool(), std::memory_order_release);
}

ValueDictionary Defaults::dictionaryRepresentation() const
{
    std::lock_guard guard(_lock);
    ValueDictionary merged = _registered;
    for (const auto& [key, value] : _stored) merged.insert_or_assign(key, value);
    return merged;
}

bool Defaults::synchronize() { return _file.flush(); }

Result<std::vector<FileContents>> Defaults::contents() const
{
    ValueDictionary snapshot;
    {
        std::lock_guard guard(_lock);
        // Only the copy is made under the lock, so readers and setters do not wait while the XML
        // is produced.
        snapshot = _stored;
    }
    Result<Data> bytes = PropertyList::write(Value(std::move(snapshot)), PropertyList::Format::xml);
    if (!bytes) return bytes.error();
    return std::vector<FileContents>{{_path, std::move(*bytes)}};
}

}  // namespace platform
