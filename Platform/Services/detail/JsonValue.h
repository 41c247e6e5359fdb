#pragma once
#include "Platform/Foundation/Value.h"

#include <nlohmann/json.hpp>

namespace platform::detail {

/// `value` as JSON: numbers, strings, Booleans, arrays and dictionaries as themselves, none as
/// null, anything else as its description.
nlohmann::json jsonFromValue(const Value& value);

}  // namespace platform::detail
