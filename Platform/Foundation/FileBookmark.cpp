/*
 * Turns an absolute path into a small binary property list and back. make stores the path with the
 * file's device, inode and size under a version; read checks the form and version of such data
 * without touching the file system; resolve calls read and then looks for a file at the stored
 * path. The faults found here have their own codes: 1 for a path that is not absolute, 2 for
 * malformed data, 3 for a version out of range, 4 for nothing at the path and 5 for a folder.
 */
#include "Platform/Foundation/FileBookmark.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"

namespace platform {
namespace {

constexpr const char* kDomain = "FileBookmark";
constexpr const char* kVersionKey = "Version";
constexpr const char* kPathKey = "Path";
constexpr const char* kDeviceKey = "Device";
constexpr const char* kInodeKey = "Inode";
constexpr const char* kSizeKey = "Size";

/// An unsigned 64-bit number as the property list keeps it: int64, or uint64 above its range.
std::optional<std::uint64_t> unsignedEntry(const ValueDictionary& entries, const char* key)
{
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    const Value& value = found->second;
    if (value.kind() == ValueKind::uint64) return value.toUInt64();
    if (value.kind() != ValueKind::int64 && value.kind() != ValueKind::int32) return std::nullopt;
    const std::int64_t number = value.toInt64();
    // unsignedValue writes no negative numbers, so one counts as a missing entry instead of
    // wrapping to a huge value.
    if (number < 0) return std::nullopt;
    return static_cast<std::uint64_t>(number);
}

Value unsignedValue(std::uint64_t number)
{
    // INT64_MAX itself is still stored signed; 9223372036854775808, one more, is the first number
    // stored as uint64.
    return number > static_cast<std::uint64_t>(INT64_MAX) ? Value(number) : Value(static_cast<std::int64_t>(number));
}

}  // namespace

Result<Data> FileBookmark::make(const std::string& path)
{
    if (path.empty() || path.front() != '/') return Error(kDomain, 1, "'" + path + "' is not an absolute path");
    const Result<FileManager::Attributes> attributes = FileManager::attributes(path);
    if (!attributes) return attributes.error();
    return PropertyList::write(Value(ValueDictionary{{kVersionKey, Value(kVersion)},
                                                     {kPathKey, Value(path)},
                                                     {kDeviceKey, unsignedValue(attributes->device)},
                                                     {kInodeKey, unsignedValue(attributes->inode)},
                                                     {kSizeKey, unsignedValue(attributes->sizeInBytes)}}),
                               PropertyList::Format::binary);
}

Result<FileBookmark::Contents> FileBookmark::read(const Data& bookmark)
{
    const Result<Value> list = PropertyList::read(bookmark);
    if (!list || !list->isDictionary()) return Error(kDomain, 2, "the data is no file bookmark");
    const ValueDictionary& entries = list->asDictionary();
    const auto version = unsignedEntry(entries, kVersionKey);
    const auto pathEntry = entries.find(kPathKey);
    if (!version || pathEntry == entries.end() || !pathEntry->second.isString())
        return Error(kDomain, 2, "the data is no file bookmark");
    if (*version < 1 || *version > static_cast<std::uint64_t>(kVersion))
        return Error(kDomain, 3, "the file bookmark has version " + std::to_string(*version) + ", newer than this program reads");
    Contents contents;
    contents.path = pathEntry->second.asString();
    // Device, inode and size are optional: one that is missing or of the wrong kind reads as 0 and
    // the bookmark still counts.
    contents.device = unsignedEntry(entries, kDeviceKey).value_or(0);
    contents.inode = unsignedEntry(entries, kInodeKey).value_or(0);
    contents.sizeInBytes = unsignedEntry(entries, kSizeKey).value_or(0);
    // Checked here as well as in make, since the data may come from elsewhere.
    if (contents.path.empty() || contents.path.front() != '/')
        return Error(kDomain, 2, "the file bookmark holds no absolute path");
    return contents;
}

Result<std::string> FileBookmark::resolve(const Data& bookmark)
{
    const Result<Contents> contents = read(bookmark);
    if (!contents) return contents.error();
    // The stored device and inode are not compared, so a file that has replaced the original at
    // this path resolves too.
    const Result<FileManager::Attributes> attributes = FileManager::attributes(contents->path);
    if (!attributes) return Error(kDomain, 4, "no file at '" + contents->path + "'");
    if (attributes->isFolder) return Error(kDomain, 5, "'" + contents->path + "' is a folder, not a file");
    return contents->path;
}

}  // namespace platform
