#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A screen's saved state: keyed values written into, or read from, one keyed archive (the
/// platform's format, its root a dictionary of the keys). A key that is absent reads as none,
/// 0 or false. Values are property-list values; objects of other classes are read only when the
/// reader allows their class. Main thread.
class PLATFORM_API StateArchive {
public:
    StateArchive() = default;
    /// The state an archive holds; an error for bytes that are not a keyed archive of a
    /// dictionary, or that name a class not in `allowedClasses`.
    static Result<StateArchive> read(const Data& archive, const std::vector<std::string>& allowedClasses = {});
    /// The archive of the keys written; an error when a value cannot be archived.
    Result<Data> archived() const;

    void encodeBool(std::string_view key, bool value) { _values[std::string(key)] = Value(value); }
    void encodeInt64(std::string_view key, std::int64_t value) { _values[std::string(key)] = Value(value); }
    void encodeDouble(std::string_view key, double value) { _values[std::string(key)] = Value(value); }
    void encodeValue(std::string_view key, const Value& value) { _values[std::string(key)] = value; }

    bool containsKey(std::string_view key) const { return _values.find(key) != _values.end(); }
    bool decodeBool(std::string_view key) const { return decodeValue(key).toBool(); }
    std::int64_t decodeInt64(std::string_view key) const { return decodeValue(key).toInt64(); }
    double decodeDouble(std::string_view key) const { return decodeValue(key).toDouble(); }
    Value decodeValue(std::string_view key) const;

    const ValueDictionary& values() const noexcept { return _values; }

private:
    ValueDictionary _values;
};

}  // namespace platform
