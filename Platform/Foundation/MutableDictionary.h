#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <mutex>
#include <string>
#include <string_view>

namespace platform {

/// A dictionary that is shared by reference and observable key by key: setting or removing
/// an entry announces that key. Key paths read its entries as keys; a missing key reads as
/// none without a warning. Thread-safe; notices go out on the changing thread.
class PLATFORM_API MutableDictionary final : public Object {
    QB_OBJECT(MutableDictionary)
public:
    MutableDictionary() = default;
    explicit MutableDictionary(ValueDictionary entries) : _entries(std::move(entries)) {}

    Value objectForKey(std::string_view key) const;
    /// Stores `value`; none removes the entry.
    void setObjectForKey(const Value& value, std::string_view key);
    void removeObjectForKey(std::string_view key);
    void removeAllObjects();
    std::size_t count() const;
    /// A copy of the entries as they are now.
    ValueDictionary dictionary() const;

    Value valueForKey(const Key& key) override { return objectForKey(key.name()); }
    void setValueForKey(const Value& value, const Key& key) override { setObjectForKey(value, key.name()); }
    std::string description() const override { return Value(dictionary()).description(); }

private:
    mutable std::mutex _lock;
    ValueDictionary _entries;
};

}  // namespace platform
