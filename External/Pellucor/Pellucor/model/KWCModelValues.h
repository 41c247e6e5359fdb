#pragma once
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <vector>

/// Boxing of the media model's typed values for access by name. Any thread.

/// An error as a dictionary of "domain", "code" and "description"; none for no error.
inline platform::Value errorValue(const std::optional<platform::Error>& error)
{
    if (!error) return {};
    return platform::Value(platform::ValueDictionary{{"domain", platform::Value(error->domain())},
                                                     {"code", platform::Value(error->code())},
                                                     {"description", platform::Value(error->description())}});
}

/// A list of counted objects as an array value; none for no list.
template <class T>
platform::Value arrayValue(const std::optional<std::vector<platform::Ref<T>>>& list)
{
    if (!list) return {};
    platform::ValueArray array;
    array.reserve(list->size());
    for (const platform::Ref<T>& element : *list) array.emplace_back(element);
    return platform::Value(std::move(array));
}
