#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

/// Reads keyed archives written in the platform's archive format (see ArchiveWriter). The
/// value classes (strings, numbers, data, dates, URLs, arrays, dictionaries, null) are always
/// read; any other class the archive names must be on the caller's allow-list and registered,
/// or the archive fails before any object is made. An entry referred to twice decodes as one
/// object. Malformed archives give an error, never a crash. Made only by `unarchive…` for the
/// length of one call, on the calling thread.
class PLATFORM_API ArchiveReader {
public:
    /// The archive's root object; an error when the root is a value, not an object.
    static Result<Ref<Object>> unarchiveObject(const Data& archive, const std::vector<std::string>& allowedClasses);
    /// The archive's root as a value (which may hold objects of allowed classes).
    static Result<Value> unarchiveValue(const Data& archive, const std::vector<std::string>& allowedClasses = {});

    // Called from Archivable::decode: each reads one key of the object being decoded. A key
    // that is absent gives the default; a key holding another kind fails the archive.
    /// Whether the object being decoded has `key`.
    bool containsKey(std::string_view key) const;
    /// A Boolean or number, read as a Boolean.
    bool decodeBool(std::string_view key);
    /// An integer; fails the archive when the stored integer does not fit.
    std::int32_t decodeInt32(std::string_view key);
    /// An integer; fails the archive when the stored integer does not fit.
    std::int64_t decodeInt64(std::string_view key);
    /// A number, read as a float.
    float decodeFloat(std::string_view key);
    /// A number, read as a double.
    double decodeDouble(std::string_view key);
    /// The string the key refers to.
    std::string decodeString(std::string_view key);
    /// The bytes the key refers to.
    Data decodeData(std::string_view key);
    /// The date the key refers to.
    Date decodeDate(std::string_view key);
    /// None for an absent key or the null reference.
    Value decodeValue(std::string_view key);
    /// Null for an absent key or the null reference; a value that is not an object fails.
    Ref<Object> decodeObject(std::string_view key);
    /// As decodeObject, and an object of another class fails the archive.
    template <class T>
    Ref<T> decodeObjectOfClass(std::string_view key)
    {
        Ref<Object> object = decodeObject(key);
        if (!object) return nullptr;
        Ref<T> typed = dynamicRefCast<T>(object);
        if (!typed) failWrongClass(key, *object);
        return typed;
    }
    /// Fails the whole archive with `error`; the first failure is the one reported.
    void fail(Error error);

    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    ~ArchiveReader();

private:
    ArchiveReader();
    void failWrongClass(std::string_view key, const Object& object);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
