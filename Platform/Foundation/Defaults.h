#pragma once
#include "Platform/Foundation/CoalescedFileWriter.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

/// The settings store: a volatile registration domain of factory values, filled by one
/// registration call, under a persistent domain kept as a property list in
/// `Library/Preferences/`. Every key is observable; a set or a removal announces the key on
/// the thread that made it. Changes are written shortly after they are made (coalesced on a
/// writer thread, see CoalescedFileWriter) and at once by `synchronize`; a failed write keeps
/// every value in memory, is reported once and retried. An unreadable file is moved aside as
/// "<file>.unreadable-<n>" (the newest three are kept) and the store starts empty. Safe from
/// several threads.
class PLATFORM_API Defaults final : public Object {
    QB_OBJECT(Defaults)
public:
    /// The process's settings, stored as "<bundle identifier>.plist" in the container's
    /// preferences folder.
    static Defaults& standard();
    /// A store over the property list at `path` (tests use their own).
    explicit Defaults(std::string path);
    ~Defaults() override;

    /// Merges factory values into the registration domain; nothing is written.
    void registerDefaults(const ValueDictionary& factoryValues);

    /// The stored value, else the factory value, else none.
    Value objectForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const { return objectForKey(key).toBool(); }
    std::int64_t integerForKey(std::string_view key) const { return objectForKey(key).toInt64(); }
    float floatForKey(std::string_view key) const { return objectForKey(key).toFloat(); }
    double doubleForKey(std::string_view key) const { return objectForKey(key).toDouble(); }
    /// Texts as they are and numbers as their description; else empty.
    std::string stringForKey(std::string_view key) const;
    ValueArray arrayForKey(std::string_view key) const { return objectForKey(key).asArray(); }
    ValueDictionary dictionaryForKey(std::string_view key) const { return objectForKey(key).asDictionary(); }
    Data dataForKey(std::string_view key) const { return objectForKey(key).asData(); }

    /// Stores a value; none removes the key. A value with no property-list form is refused
    /// with a log line.
    void setObjectForKey(const Value& value, std::string_view key);
    void setBoolForKey(bool value, std::string_view key) { setObjectForKey(Value(value), key); }
    void setIntegerForKey(std::int64_t value, std::string_view key) { setObjectForKey(Value(value), key); }
    void setFloatForKey(float value, std::string_view key) { setObjectForKey(Value(value), key); }
    void setDoubleForKey(double value, std::string_view key) { setObjectForKey(Value(value), key); }
    /// Removes the stored value, so the factory value shows again.
    void removeObjectForKey(std::string_view key);
    /// Writes pending changes now; false when the file could not be written.
    bool synchronize();

    /// A Boolean setting read without taking the store's lock, for code that asks on every
    /// step of a long loop (a sort's comparisons). It follows every set, removal and
    /// registration of its key. A cheap handle; any thread.
    class BoolSetting {
    public:
        bool value() const noexcept { return _value->load(std::memory_order_acquire); }

    private:
        friend class Defaults;
        explicit BoolSetting(std::shared_ptr<const std::atomic<bool>> value) : _value(std::move(value)) {}
        std::shared_ptr<const std::atomic<bool>> _value;
    };
    /// The lock-free reading of `boolForKey(key)`.
    BoolSetting boolSetting(std::string_view key);

    /// Stored values over factory values.
    ValueDictionary dictionaryRepresentation() const;
    const std::string& path() const noexcept { return _path; }

    Value valueForKey(const Key& key) override { return objectForKey(key.name()); }
    void setValueForKey(const Value& value, const Key& key) override { setObjectForKey(value, key.name()); }

private:
    void load();
    Value objectForKeyLocked(std::string_view key) const;
    /// Brings the lock-free reading of `key`, if any, in step with the store.
    void refreshBoolSettingLocked(std::string_view key);
    /// The settings file as the store holds it now.
    Result<std::vector<FileContents>> contents() const;

    const std::string _path;
    mutable std::mutex _lock;
    ValueDictionary _registered;
    ValueDictionary _stored;
    std::map<std::string, std::shared_ptr<std::atomic<bool>>, std::less<>> _boolSettings;
    CoalescedFileWriter _file;  // last: its thread stops before what it reads goes
};

}  // namespace platform
