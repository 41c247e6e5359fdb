#pragma once

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

/// Typed access to settings-like dictionaries, and the dictionary form of a control value
/// (an effect description) that models keep instead of full control objects; its keys are
/// those of the control value, so key-value code reads both forms alike. Class operations
/// only; the dictionary owner's thread.
class DJDictionaryExtensions {
public:
    DJDictionaryExtensions() = delete;

    /// The value for `key` as a 32-bit integer; 0 when absent.
    static std::int32_t intForKey(const platform::ValueDictionary& dictionary, std::string_view key);
    static void setIntForKey(platform::ValueDictionary& dictionary, std::int32_t value, std::string_view key);
    /// The value for `key` as a float; 0 when absent.
    static float floatForKey(const platform::ValueDictionary& dictionary, std::string_view key);
    static void setFloatForKey(platform::ValueDictionary& dictionary, float value, std::string_view key);
    /// The value for `key` as a Boolean; false when absent.
    static bool boolForKey(const platform::ValueDictionary& dictionary, std::string_view key);
    static void setBoolForKey(platform::ValueDictionary& dictionary, bool value, std::string_view key);
    /// Stores `observerKeyPath` under `modelKeyPath`.
    static void mapObserverKeyPathToModelKeyPath(platform::ValueDictionary& dictionary,
                                                 std::string_view observerKeyPath, std::string_view modelKeyPath);

    /// An effect description: "name", "defaultValue", "minValue", "maxValue", "currentValue"
    /// (floats) and "isEnabled".
    static platform::ValueDictionary effectWithName(std::string_view name, float defaultValue, float minValue,
                                                    float maxValue, float currentValue, bool isEnabled);
    /// The same with "isLocked" and "lockedValue".
    static platform::ValueDictionary effectWithName(std::string_view name, float defaultValue, float minValue,
                                                    float maxValue, float currentValue, bool isEnabled, bool isLocked,
                                                    float lockedValue);
};
