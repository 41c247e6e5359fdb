/*
 * Reads and writes typed values in a string-keyed dictionary, and builds the dictionaries that
 * describe an effect. The getters share one lookup that copies the value out and then converts it;
 * the setters replace whatever the key held, whatever its type. Nothing is kept between calls: the
 * caller's dictionary is the only state.
 */
#include "Classes/core/DJDictionaryExtensions.h"

namespace {
// A missing key gives a default-constructed Value instead of an error, so the getters can't tell
// an absent key from a stored empty value. The lookup never inserts, which operator[] would do.
platform::Value entry(const platform::ValueDictionary& dictionary, std::string_view key)
{
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? platform::Value() : found->second;
}
}  // namespace

std::int32_t DJDictionaryExtensions::intForKey(const platform::ValueDictionary& dictionary, std::string_view key)
{
    return entry(dictionary, key).toInt();
}

void DJDictionaryExtensions::setIntForKey(platform::ValueDictionary& dictionary, std::int32_t value,
                                          std::string_view key)
{
    dictionary.insert_or_assign(std::string(key), platform::Value(value));
}

float DJDictionaryExtensions::floatForKey(const platform::ValueDictionary& dictionary, std::string_view key)
{
    return entry(dictionary, key).toFloat();
}

void DJDictionaryExtensions::setFloatForKey(platform::ValueDictionary& dictionary, float value, std::string_view key)
{
    dictionary.insert_or_assign(std::string(key), platform::Value(value));
}

bool DJDictionaryExtensions::boolForKey(const platform::ValueDictionary& dictionary, std::string_view key)
{
    return entry(dictionary, key).toBool();
}

void DJDictionaryExtensions::setBoolForKey(platform::ValueDictionary& dictionary, bool value, std::string_view key)
{
    dictionary.insert_or_assign(std::string(key), platform::Value(value));
}

void DJDictionaryExtensions::mapObserverKeyPathToModelKeyPath(platform::ValueDictionary& dictionary,
                                                              std::string_view observerKeyPath,
                                                              std::string_view modelKeyPath)
{
    // The model path is the key and the observer path the value, the reverse of the argument
    // order: observer "a" and model "b" store "b" → "a". Mapping a second observer path to the
    // same model path replaces the first.
    dictionary.insert_or_assign(std::string(modelKeyPath), platform::Value(observerKeyPath));
}

platform::ValueDictionary DJDictionaryExtensions::effectWithName(std::string_view name, float defaultValue,
                                                                 float minValue, float maxValue, float currentValue,
                                                                 bool isEnabled)
{
    // The numbers are stored as given: the current and default values are not clamped to the
    // minimum and maximum.
    return {{"name", platform::Value(name)},         {"defaultValue", defaultValue}, {"minValue", minValue},
            {"maxValue", maxValue},                  {"currentValue", currentValue}, {"isEnabled", isEnabled}};
}

platform::ValueDictionary DJDictionaryExtensions::effectWithName(std::string_view name, float defaultValue,
                                                                 float minValue, float maxValue, float currentValue,
                                                                 bool isEnabled, bool isLocked, float lockedValue)
{
    // Starts from the six shared keys and adds two. Dictionaries from the shorter overload lack
    // both lock keys, so a reader must cope with their absence.
    platform::ValueDictionary effect = effectWithName(name, defaultValue, minValue, maxValue, currentValue, isEnabled);
    effect.insert_or_assign("isLocked", platform::Value(isLocked));
    effect.insert_or_assign("lockedValue", platform::Value(lockedValue));
    return effect;
}
