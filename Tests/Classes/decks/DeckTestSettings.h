/*
 * Writes a set of values into the standard defaults for the lifetime of one object, whose own
 * dictionary decides which keys are removed at the end.
 */
#pragma once
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Value.h"

#include <string>

namespace qbtest {

/// Stores settings for one test and removes them afterwards. Test thread.
class SettingsScope {
public:
    explicit SettingsScope(platform::ValueDictionary values) : _values(std::move(values))
    {
        for (const auto& [key, value] : _values) platform::Defaults::standard().setObjectForKey(value, key);
    }
    ~SettingsScope()
    {
        for (const auto& [key, value] : _values) platform::Defaults::standard().removeObjectForKey(key);
    }
    void set(const std::string& key, const platform::Value& value)
    {
        // Recorded here as well, so that the destructor also removes keys added after
        // construction.
        _values[key] = value;
        platform::Defaults::standard().setObjectForKey(value, key);
    }

private:
    platform::ValueDictionary _values;
};

}  // namespace qbtest
