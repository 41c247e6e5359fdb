/*
 * Converts a value tree to JSON by recursion: arrays and dictionaries convert their elements
 * through the same function, and leaves end it.
 */
#include "Platform/Services/detail/JsonValue.h"

namespace platform::detail {

nlohmann::json jsonFromValue(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::boolean: return value.toBool();
    case ValueKind::string: return value.asString();
    case ValueKind::array: {
        // Starts as an explicit array, so an empty one gives [] and not null.
        nlohmann::json list = nlohmann::json::array();
        for (const Value& element : value.asArray()) list.push_back(jsonFromValue(element));
        return list;
    }
    case ValueKind::dictionary: {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, element] : value.asDictionary()) object[key] = jsonFromValue(element);
        return object;
    }
    default:
        // Tested before the integer branch, so 2.5 keeps its fraction.
        if (value.isFloatingPoint()) return value.toDouble();
        if (value.isNumber()) return value.toInt64();
        if (value.isNone() || value.isNull()) return nullptr;
        return value.description();
    }
}

}  // namespace platform::detail
