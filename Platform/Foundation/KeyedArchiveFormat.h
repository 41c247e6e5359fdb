/*
 * Gathers the fixed strings of the archive format, and the small rules that go with them, in one
 * place so that both sides of the format agree on each name. The constants fall into three groups:
 * the format's own structure, the names of value classes, and the fields in which those classes
 * keep their contents. Three helpers build on them: one recognises a value class by name, one
 * keeps an object's own keys apart from the structural ones, and one makes the value that stands
 * for an index.
 */
#pragma once
#include "Platform/Foundation/Boxed.h"
#include "Platform/Foundation/PropertyListUID.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

/// The names of the platform's keyed-archive format, which stored files and peers rely on,
/// shared by ArchiveWriter and ArchiveReader.
namespace platform::archiveformat {

// Of the structural keys only "root" lacks a leading "$"; that prefix is what escapedKey relies on
// to keep them apart from an object's own keys.
inline constexpr std::string_view kArchiverKey = "$archiver";
inline constexpr std::string_view kArchiverName = "NSKeyedArchiver";
inline constexpr std::string_view kVersionKey = "$version";
inline constexpr std::int64_t kVersion = 100000;
inline constexpr std::string_view kTopKey = "$top";
inline constexpr std::string_view kRootKey = "root";
inline constexpr std::string_view kObjectsKey = "$objects";
inline constexpr std::string_view kNullEntry = "$null";
inline constexpr std::string_view kClassKey = "$class";
inline constexpr std::string_view kClassNameKey = "$classname";
inline constexpr std::string_view kClassChainKey = "$classes";
inline constexpr std::string_view kRootClassName = "NSObject";

// Each name in this group is also listed in isValueClass, so a class added here counts as a value
// class only once it is added there too.
inline constexpr std::string_view kArrayClass = "NSArray";
inline constexpr std::string_view kMutableArrayClass = "NSMutableArray";
inline constexpr std::string_view kDictionaryClass = "NSDictionary";
inline constexpr std::string_view kMutableDictionaryClass = "NSMutableDictionary";
inline constexpr std::string_view kStringClass = "NSString";
inline constexpr std::string_view kMutableStringClass = "NSMutableString";
inline constexpr std::string_view kDataClass = "NSData";
inline constexpr std::string_view kMutableDataClass = "NSMutableData";
inline constexpr std::string_view kDateClass = "NSDate";
inline constexpr std::string_view kURLClass = "NSURL";
inline constexpr std::string_view kNullClass = "NSNull";

inline constexpr std::string_view kObjectsField = "NS.objects";
inline constexpr std::string_view kKeysField = "NS.keys";
inline constexpr std::string_view kTimeField = "NS.time";
inline constexpr std::string_view kURLBaseField = "NS.base";
inline constexpr std::string_view kURLRelativeField = "NS.relative";
inline constexpr std::string_view kStringField = "NS.string";
inline constexpr std::string_view kDataField = "NS.data";

/// The value classes the reader always decodes itself.
inline bool isValueClass(std::string_view name)
{
    // The match is exact and case-sensitive; kRootClassName is not in the list and gives false.
    for (std::string_view valueClass : {kArrayClass, kMutableArrayClass, kDictionaryClass, kMutableDictionaryClass,
                                        kStringClass, kMutableStringClass, kDataClass, kMutableDataClass, kDateClass,
                                        kURLClass, kNullClass})
        if (name == valueClass) return true;
    return false;
}

/// An object's own keys that start with "$" get one more, so they never clash with the format's.
inline std::string escapedKey(std::string_view key)
{
    // "$class" becomes "$$class" and "$$x" becomes "$$$x", so removing one "$" restores the key
    // and different keys stay different. An empty key stays empty.
    return key.starts_with('$') ? "$" + std::string(key) : std::string(key);
}

// The index is wrapped in its own type, so a reference cannot be mistaken for a plain integer.
inline Value reference(std::uint64_t index) { return Value(Boxed::of(PropertyListUID{index})); }

}  // namespace platform::archiveformat
