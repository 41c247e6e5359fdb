#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class Object;

/// Writes keyed archives: the platform's archive format, a property list whose "$objects"
/// table holds every value and object once and whose entries refer to each other by UID.
/// Strings, numbers and data are stored in the table as they are; dates, URLs, arrays,
/// dictionaries and null as the platform's value classes; other objects as dictionaries of
/// their keys, written by their Archivable::encode. An object reached twice is stored once.
/// Made only by `archive` for the length of one call, on the calling thread.
class PLATFORM_API ArchiveWriter {
public:
    /// The archive of `root`, whose class and every object it encodes must be Archivable.
    static Result<Data> archive(const Object& root, PropertyList::Format format = PropertyList::Format::binary);
    /// The archive of a value tree; objects inside it must be Archivable.
    static Result<Data> archive(const Value& root, PropertyList::Format format = PropertyList::Format::binary);

    // Called from Archivable::encode: each writes one key of the object being encoded. Numbers
    // and Booleans are stored in the object's own dictionary, everything else in the table.
    /// Stores a Boolean in the object's dictionary.
    void encodeBool(std::string_view key, bool value);
    /// Stores an integer in the object's dictionary.
    void encodeInt32(std::string_view key, std::int32_t value);
    /// Stores an integer in the object's dictionary.
    void encodeInt64(std::string_view key, std::int64_t value);
    /// Stores a real (as a double) in the object's dictionary.
    void encodeFloat(std::string_view key, float value);
    /// Stores a real in the object's dictionary.
    void encodeDouble(std::string_view key, double value);
    /// Refers to the string in the table; equal strings are stored once.
    void encodeString(std::string_view key, std::string_view value);
    /// Refers to the bytes in the table.
    void encodeData(std::string_view key, const Data& value);
    /// Refers to a date object in the table.
    void encodeDate(std::string_view key, Date value);
    /// Refers to the value's entry; none is stored as the archive's null reference.
    void encodeValue(std::string_view key, const Value& value);
    /// Null is stored as the archive's null reference; a cycle of objects fails the archive.
    void encodeObject(std::string_view key, const Object* object);
    /// Fails the whole archive with `error`; the first failure is the one reported.
    void fail(Error error);

    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;
    ~ArchiveWriter();

private:
    ArchiveWriter();
    Result<Data> finish(PropertyList::Format format);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
