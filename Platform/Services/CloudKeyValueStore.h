#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"

#include <mutex>
#include <string>
#include <string_view>

namespace platform {

/// The stand-in for a cloud key-value store: a local store of values by key that syncs with
/// nothing (`synchronize` reports that no sync happened). Changes "from elsewhere" are made by
/// `applyExternalChange`, which posts the external-change notification as a real store would.
/// Shared process-wide; safe from several threads.
class PLATFORM_API CloudKeyValueStore final : public Object {
    QB_OBJECT(CloudKeyValueStore)
public:
    /// Posted with this store as sender when values changed elsewhere.
    static constexpr std::string_view kDidChangeExternallyNotification = "CloudKeyValueStoreDidChangeExternally";
    /// User-info key of the change reason (an integer, see `ChangeReason`).
    static constexpr std::string_view kChangeReasonKey = "changeReason";
    /// User-info key of the array of changed keys.
    static constexpr std::string_view kChangedKeysKey = "changedKeys";
    /// Why values changed elsewhere.
    enum ChangeReason : std::int32_t { serverChange = 0, initialSyncChange = 1, quotaViolationChange = 2, accountChange = 3 };

    static CloudKeyValueStore& defaultStore();

    /// The stored value, or none.
    Value objectForKey(std::string_view key) const;
    void setObjectForKey(const Value& value, std::string_view key);
    void removeObjectForKey(std::string_view key);
    /// There is no service to sync with: always false.
    bool synchronize() { return false; }

    /// Stores `values` (none removes a key) as if another device had written them, then posts
    /// the external-change notification with `reason` and the changed keys.
    void applyExternalChange(const ValueDictionary& values, ChangeReason reason);

    Value valueForKey(const Key& key) override { return objectForKey(key.name()); }
    void setValueForKey(const Value& value, const Key& key) override { setObjectForKey(value, key.name()); }

private:
    mutable std::mutex _lock;
    ValueDictionary _values;
};

}  // namespace platform
