#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Key.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Value.h"

namespace platform {

/// Key-value coding over any value: objects answer through their properties, dictionaries
/// by entry, arrays element by element (none becomes the null object), and texts, URLs and
/// numbers through the keys the program's key paths use ("lastPathComponent",
/// "stringByResolvingSymlinksInPath", "intValue", …).
PLATFORM_API Value valueForKeyOfValue(const Value& target, const Key& key);

/// Follows a key path from `target`, applying the collection operators "@count", "@sum",
/// "@avg", "@min" and "@max" to arrays on the way.
PLATFORM_API Value valueForKeyPathOfValue(const Value& target, const KeyPath& path);

/// Sets through a key path: on an object, or on every element of an array on the way.
PLATFORM_API void setValueForKeyPathOfValue(const Value& target, const Value& value, const KeyPath& path);

}  // namespace platform
